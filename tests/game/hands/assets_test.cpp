// The hand assets of the game's own assets folder load as the scenes expect them.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator_controller.h"
#include "engine/runtime.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/health_system.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"
#include "tests/support/runtime_fixture.h"

namespace handstest {
namespace {

class HandAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<engine::Runtime>(testsupport::ConfigFor("assets", data));
    }
    engine::SceneObject& Template(const char* name) {
        auto* prefab = runtime->GetAssets().Load<engine::Prefab>(name);
        if (!prefab || !prefab->Root())
            throw std::runtime_error(std::string("no template ") + name);
        return *prefab->Root();
    }
    testsupport::TempDir data;
    std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(HandAssetsTest, TheHandControllerHasTheEightBoolParameters) {
    auto* controller = runtime->GetAssets().Load<engine::AnimatorController>("Hand");
    ASSERT_NE(controller, nullptr);
    std::set<std::string> names;
    for (const auto& p : controller->Parameters())
        names.insert(p.name);
    EXPECT_EQ(names, (std::set<std::string>{"idle", "rock", "paper", "scissors", "hoping", "attack",
                                            "paper_pass", "take_damage"}));
}

TEST_F(HandAssetsTest, ThePlayerHandIsTaggedWithItsModelFirstAndItsPartsWired) {
    engine::SceneObject& hand = Template("PlayerHand");
    EXPECT_EQ(hand.Tag(), "Player");
    EXPECT_EQ(hand.GetTransform().ChildObject(0).Name(), "Model");
    for (const char* bone : {"Model/Rig/Palm", "Model/Rig/Thumb", "Model/Rig/Index", "Model/Rig/Middle",
                             "Model/Rig/Ring", "Model/Rig/Little"})
        EXPECT_NE(hand.GetTransform().Find(bone), nullptr) << bone;
    auto* player = hand.GetComponent<formhand::Player>();
    ASSERT_NE(player, nullptr);
    auto* form = player->HandFormation.Get();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->AnimationHandler && form->ColorChanger);
    EXPECT_NE(hand.GetComponent<engine::Body>(), nullptr);
    EXPECT_NE(hand.GetComponent<engine::Bomb>(), nullptr);
}

TEST_F(HandAssetsTest, TheCrownJoystickAndHealthBarAreTemplates) {
    EXPECT_NO_THROW(Template("Crown"));
    EXPECT_NE(Template("Joystick").GetComponent<formhand::MovementJoystick>(), nullptr);
    EXPECT_NE(Template("HealthBar").GetComponent<formhand::HealthSystem>(), nullptr);
}

} // namespace
} // namespace handstest
