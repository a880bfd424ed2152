#pragma once
// A runtime over a fixture folder with a fresh data directory, and helpers to build user-interface objects.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace uitest {

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override { Start("tests/fixtures/ui"); }
    void TearDown() override {
        _runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    void Start(const std::string& assets) {
        static std::atomic<int> serial{0};
        _dataDir = std::filesystem::temp_directory_path() /
                   ("formhand_ui_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(_dataDir);
        engine::RuntimeConfig cfg;
        cfg.assetsDir = assets;
        cfg.dataDir = _dataDir;
        _runtime.reset();
        _runtime = std::make_unique<engine::Runtime>(cfg);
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

    std::filesystem::path _dataDir;
    std::unique_ptr<engine::Runtime> _runtime;
};

} // namespace uitest
