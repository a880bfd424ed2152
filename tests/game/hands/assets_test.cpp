// The hand assets of the game's own assets folder load as the scenes expect them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "engine/anim/animator_controller.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "game/hands/color_changer.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/health_system.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"
#include "tests/support/runtime_fixture.h"

namespace handstest {
namespace {

class HandAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<engine::StandardRuntime>(testsupport::ConfigFor("assets", data));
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

// The player's hand and every opponent and tutorial hand carry each bone the controller poses, and the form
// colour reaches every segment of every finger.
TEST_F(HandAssetsTest, EveryHandHasTheJointedRigTheControllerPosesAndTintsEverySegment) {
    auto* controller = runtime->GetAssets().Load<engine::AnimatorController>("Hand");
    ASSERT_NE(controller, nullptr);
    for (const char* name : {"PlayerHand", "OpponentIdle", "OpponentRock", "OpponentPaper",
                             "OpponentScissors", "TutorialRock", "TutorialPaper", "TutorialScissors"}) {
        SCOPED_TRACE(name);
        engine::SceneObject& root = Template(name);
        auto* colors = root.GetComponentInChildren<formhand::ColorChanger>(true);
        ASSERT_NE(colors, nullptr);
        const engine::Transform& hand = colors->GetTransform();
        for (const std::string& bone : controller->Bones())
            EXPECT_NE(hand.Find(bone), nullptr) << bone;
        for (const char* finger : {"Index", "Middle", "Ring", "Little"})
            EXPECT_NE(hand.Find(std::string("Model/Rig/") + finger + "/Mid/Tip"), nullptr) << finger;
        EXPECT_NE(hand.Find("Model/Rig/Thumb/Tip"), nullptr);
        colors->ChangeColorToScissors();
        const engine::Color tint = colors->CurrentColor();
        for (const char* finger : {"Thumb", "Index", "Middle", "Ring", "Little"})
            for (const engine::MeshRenderer* segment : hand.Find(std::string("Model/Rig/") + finger)
                                                           ->Owner()
                                                           .GetComponentsInChildren<engine::MeshRenderer>())
                EXPECT_EQ(segment->GetColor(), tint) << finger << "/" << segment->Owner().Name();
        // Opponents wear a sleeve in a colour of its own; the player's hand is bare.
        const engine::Transform* sleeve = hand.Find("Model/Rig/Sleeve");
        EXPECT_EQ(sleeve != nullptr, std::string(name) != "PlayerHand");
        if (sleeve) {
            EXPECT_NE(sleeve->Owner().GetComponent<engine::MeshRenderer>()->GetColor(), tint);
        }
    }
}

// A beaten opponent breaks into the parts of its own hand: one piece for the palm, the wrist and each segment
// of each finger, each of the same mesh and size as that part.
TEST_F(HandAssetsTest, AnOpponentBreaksIntoThePartsOfItsHand) {
    for (const char* name : {"OpponentIdle", "OpponentRock", "OpponentPaper", "OpponentScissors"}) {
        SCOPED_TRACE(name);
        engine::SceneObject& root = Template(name);
        auto* opponent = root.GetComponent<formhand::OpponentBehaviour>();
        ASSERT_NE(opponent, nullptr);
        std::multiset<std::string> skin, pieces;
        auto describe = [](const engine::MeshRenderer& r) {
            const engine::Vec3 s = r.GetTransform().LocalScale();
            char size[64];
            std::snprintf(size, sizeof size, " %.3f %.3f %.3f", s.x, s.y, s.z);
            return r.MeshName() + size;
        };
        for (const char* part : {"Model/Rig/Palm", "Model/Rig/Wrist", "Model/Rig/Thumb", "Model/Rig/Index",
                                 "Model/Rig/Middle", "Model/Rig/Ring", "Model/Rig/Little"}) {
            const engine::Transform* bone = root.GetTransform().Find(part);
            ASSERT_NE(bone, nullptr) << part;
            for (const engine::MeshRenderer* r :
                 bone->Owner().GetComponentsInChildren<engine::MeshRenderer>(true))
                skin.insert(describe(*r));
        }
        for (const engine::SceneObject* piece : opponent->DestractableModel->GetTransform().Children())
            pieces.insert(describe(*piece->GetComponent<engine::MeshRenderer>()));
        EXPECT_EQ(skin.size(), 16u);
        EXPECT_EQ(pieces, skin);
    }
}

// Each form is a pose of the hand that reads at a glance, held once its blend is over: the rock a fist with
// the thumb laid across the folded fingers, the paper flat with the fingers straight and together, the
// scissors a V of the index and middle fingers over the folded others. Points are taken in the rig's frame:
// x across the palm (the thumb on -x), y up the fingers, z out of the palm, the way the fingers fold.
TEST_F(HandAssetsTest, EachFormIsAPoseThatReadsAtAGlance) {
    for (const char* name : {"OpponentRock", "OpponentPaper", "OpponentScissors"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* hand = runtime->GetWorld().Instantiate(Template(name));
        ASSERT_NE(hand, nullptr);
        runtime->RunSeconds(0.5);
        const engine::Transform& rig = *hand->GetTransform().Find("Model/Rig");
        auto at = [&](const std::string& part) {
            const engine::Transform* t = rig.Find(part);
            EXPECT_NE(t, nullptr) << part;
            return t ? rig.InverseTransformPoint(t->Position()) : engine::Vec3(0.0f);
        };
        // A finger is straight when its tip stands well above its knuckle, folded when the tip is no higher.
        auto straight = [&](const char* finger) {
            return at(std::string(finger) + "/Mid/Tip/Mesh").y - at(finger).y > 0.2f;
        };
        auto folded = [&](const char* finger) {
            const engine::Vec3 tip = at(std::string(finger) + "/Mid/Tip/Mesh");
            return tip.y <= at(finger).y && tip.z > 0.0f;
        };
        const engine::Vec3 thumbBase = at("Thumb"), thumbTip = at("Thumb/Tip/Mesh");
        const bool thumbAcross = thumbTip.x - thumbBase.x > 0.08f && thumbTip.z > 0.15f;
        const float indexTip = at("Index/Mid/Tip/Mesh").x, middleTip = at("Middle/Mid/Tip/Mesh").x;
        const float ringTip = at("Ring/Mid/Tip/Mesh").x, littleTip = at("Little/Mid/Tip/Mesh").x;
        const std::string form = name;
        if (form == "OpponentRock") {
            for (const char* finger : {"Index", "Middle", "Ring", "Little"})
                EXPECT_TRUE(folded(finger)) << finger;
            EXPECT_TRUE(thumbAcross) << "the thumb lies across the fist";
        } else if (form == "OpponentPaper") {
            for (const char* finger : {"Index", "Middle", "Ring", "Little"})
                EXPECT_TRUE(straight(finger)) << finger;
            EXPECT_LT(middleTip - indexTip, 0.15f) << "the fingers together";
            EXPECT_LT(ringTip - middleTip, 0.15f) << "the fingers together";
            EXPECT_LT(littleTip - ringTip, 0.15f) << "the fingers together";
            EXPECT_FALSE(thumbAcross);
        } else {
            EXPECT_TRUE(straight("Index") && straight("Middle"));
            EXPECT_GT(middleTip - indexTip, 0.22f) << "the index and middle fingers spread in a V";
            EXPECT_TRUE(folded("Ring") && folded("Little"));
        }
        runtime->GetWorld().Destroy(hand);
        runtime->Step();
    }
}

TEST_F(HandAssetsTest, TheCrownJoystickAndHealthBarAreTemplates) {
    EXPECT_NO_THROW(Template("Crown"));
    EXPECT_NE(Template("Joystick").GetComponent<formhand::MovementJoystick>(), nullptr);
    EXPECT_NE(Template("HealthBar").GetComponent<formhand::HealthSystem>(), nullptr);
}

} // namespace
} // namespace handstest
