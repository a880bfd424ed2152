#pragma once
// A runtime over a fixture folder with a fresh data directory, and helpers to build user-interface objects
// and push input.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "tests/support/runtime_fixture.h"

namespace uitest {

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override { Start("tests/fixtures/ui"); }
    void TearDown() override { _runtime.reset(); }
    // A new runtime over `assets`, with the same data directory.
    void Start(const std::string& assets) {
        _runtime.reset();
        _runtime = std::make_unique<engine::StandardRuntime>(testsupport::ConfigFor(assets, _data));
    }
    engine::Runtime& Rt() { return *_runtime; }
    engine::World& W() { return _runtime->GetWorld(); }
    engine::InputSystem& In() { return *_runtime->GetSubsystem<engine::InputSystem>(); }

    engine::SceneObject* MakeCanvas(int sortOrder = 0) {
        engine::SceneObject* o = W().CreateObject("Canvas");
        o->AddComponent<engine::Canvas>()->SetSortOrder(sortOrder);
        return o;
    }
    // A UI object under `parent` covering [min, max] on the canvas (anchors at the parent's bottom left).
    engine::SceneObject* MakeRect(const std::string& name, engine::SceneObject* parent, engine::Vec2 min,
                                  engine::Vec2 max) {
        engine::SceneObject* o = W().CreateObject(name, parent);
        engine::LayoutRect& r = o->EnsureRect();
        r.anchorMin = r.anchorMax = engine::Vec2(0.0f);
        r.pivot = engine::Vec2(0.0f);
        r.sizeDelta = max - min;
        r.anchoredPosition = min;
        return o;
    }
    engine::SceneObject* MakeImage(const std::string& name, engine::SceneObject* parent, engine::Vec2 min,
                                   engine::Vec2 max) {
        engine::SceneObject* o = MakeRect(name, parent, min, max);
        o->AddComponent<engine::Image>();
        return o;
    }
    void Pointer(engine::InputEventKind kind, engine::Vec2 p, int id = 0) {
        engine::InputEvent e;
        e.kind = kind;
        e.position = p;
        e.pointerId = id;
        In().Push(e);
        Rt().Step();
    }
    void Key(engine::InputEventKind kind, const std::string& key) {
        engine::InputEvent e;
        e.kind = kind;
        e.key = key;
        In().Push(e);
    }

    const std::filesystem::path& DataDir() const { return _data.Path(); }

    testsupport::TempDir _data;
    std::unique_ptr<engine::Runtime> _runtime;
};

} // namespace uitest
