#pragma once
// The arena of tests/fixtures/duels (the game's own level kit and hands): the player's hand, one opponent
// of each form in a row at z 10 facing the player ("idle", "rock", "paper", "scissors"; rock and scissors
// are key opponents) and the three tutorial hands at z 20. Static state is reset before each case and the
// engine's clock is stepped frame by frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/input/input.h"
#include "game/duels/interaction_handler.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"
#include "tests/game/scene_test.h"
#include "tests/support/runtime_fixture.h"

namespace duelstest {

using engine::Vec3;
using formhand::HandStates;
using formhand::InteractionHandler;
using formhand::InteractionTypes;
using formhand::OpponentBehaviour;
using testsupport::Change;
using testsupport::kFrame;

class DuelsTest : public gametest::SceneTest {
protected:
    DuelsTest() : SceneTest("duels", "Arena") {}
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure())
            return;
        runtime->Step();
        ASSERT_EQ(Errors(), "");
    }

    double Now() const { return runtime->GetTime().time; }
    // Inactive objects too (the end screens are hidden until shown).
    engine::SceneObject& Object(const std::string& name) {
        engine::SceneObject* o = nullptr;
        World().ForEachObject(true, [&](engine::SceneObject& each) {
            if (each.Name() == name)
                o = &each;
            return o == nullptr;
        });
        if (!o)
            throw std::runtime_error("no object named " + name);
        return *o;
    }
    OpponentBehaviour& Opponent(const std::string& name) {
        return *Object(name).GetComponent<OpponentBehaviour>();
    }
    // The player's hand in that form, standing still at (x, 0, z) and facing +z.
    void PlacePlayer(HandStates form, float x, float z) {
        player->HandFormation->HandState = form;
        engine::Transform& t = player->GetTransform();
        t.SetPosition({x, 0, z});
        t.SetEulerAngles(Vec3(0.0f));
        player->PlayerRigidbody->SetVelocity(Vec3(0.0f));
    }
    // Holds the joystick along `direction` (x along world x, y along world z).
    void Steer(engine::Vec2 direction) {
        World().FindFirst<formhand::MovementJoystick>()->JoystickVector = direction;
    }
    void Key(const std::string& key, bool down) {
        engine::InputEvent e;
        e.kind = down ? engine::InputEventKind::KeyDown : engine::InputEventKind::KeyUp;
        e.key = key;
        runtime->GetSubsystem<engine::InputSystem>()->Push(e);
    }
    static float Distance(const Vec3& a, const Vec3& b) { return glm::distance(a, b); }
};

} // namespace duelstest
