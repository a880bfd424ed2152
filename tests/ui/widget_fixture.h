#pragma once
// The widgets fixture scene (one perspective button on a canvas) in a runtime with a fresh data directory,
// and pointer input through the event system.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/input/input.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/runtime_fixture.h"
#include "ui/widgets/perspective_button.h"

namespace uitest {

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { Start(engine::Time::kDefaultFrameDelta); }
    void TearDown() override { runtime.reset(); }
    // The scene loaded; its components created, no frame run yet.
    void Start(float frameDelta) {
        engine::StaticState::ResetAll();
        runtime.reset();
        engine::RuntimeConfig cfg = testsupport::ConfigFor("tests/fixtures/widgets", data);
        cfg.frameDelta = frameDelta;
        runtime = std::make_unique<engine::StandardRuntime>(cfg);
        ASSERT_TRUE(runtime->LoadMainScene());
        const auto buttons = runtime->GetWorld().FindAll<formhand::ui::PerspectiveButton>();
        ASSERT_EQ(buttons.size(), 1u);
        button = buttons[0];
    }
    void Pointer(engine::InputEventKind kind, engine::Vec2 at) {
        engine::InputEvent e;
        e.kind = kind;
        e.position = at;
        runtime->GetSubsystem<engine::InputSystem>()->Push(e);
        runtime->Step();
    }
    float FaceY() const { return button->body->GetTransform().LocalPosition().y; }

    // On the face, and well off the button.
    static constexpr engine::Vec2 kOnButton{300.0f, 960.0f};
    static constexpr engine::Vec2 kOffButton{540.0f, 300.0f};

    testsupport::TempDir data;
    std::unique_ptr<engine::Runtime> runtime;
    formhand::ui::PerspectiveButton* button = nullptr;
};

} // namespace uitest
