#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/virtual_camera.h"
#include "game/cameras/camera_controller.h"
#include "game/cameras/play_area.h"
#include "tests/support/runtime_fixture.h"

namespace {

using formhand::CameraController;

class CamerasTest : public testsupport::RuntimeTest {
protected:
    CamerasTest() : RuntimeTest("cameras") {}
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->GetScenes().ReadBuildList();
        ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Cameras"));
        hand = World().FindObject("Hand");
        target = World().FindObject("CameraTarget");
        running = World().FindObject("RunningCamera")->GetComponent<engine::VirtualCamera>();
        closeUp = World().FindObject("InteractionCamera")->GetComponent<engine::VirtualCamera>();
        brain = World().FindFirst<engine::CameraBrain>();
    }
    std::pair<int, int> Priorities() const { return {running->Priority(), closeUp->Priority()}; }
    std::string Live() const {
        auto* live = brain->LiveCamera().Get();
        return live ? live->Name() : "";
    }

    engine::SceneObject* hand = nullptr;
    engine::SceneObject* target = nullptr;
    engine::VirtualCamera* running = nullptr;
    engine::VirtualCamera* closeUp = nullptr;
    engine::CameraBrain* brain = nullptr;
};

TEST_F(CamerasTest, TheSwitchesSwapThePrioritiesAndTheBrainFollows) {
    runtime->Step();
    EXPECT_EQ(Live(), "RunningCamera");
    CameraController::SetInteractionCamera();
    EXPECT_EQ(Priorities(), std::make_pair(5, 10));
    CameraController::SetInteractionCamera();
    EXPECT_EQ(Priorities(), std::make_pair(5, 10));
    runtime->Step();
    EXPECT_EQ(Live(), "InteractionCamera");
    CameraController::SetMainCamera();
    EXPECT_EQ(Priorities(), std::make_pair(10, 5));
    runtime->Step();
    EXPECT_EQ(Live(), "RunningCamera");
}

TEST_F(CamerasTest, TheSwitchesWriteBothPrioritiesEveryTime) {
    running->SetPriority(1);
    closeUp->SetPriority(1);
    CameraController::SetMainCamera();
    EXPECT_EQ(Priorities(), std::make_pair(10, 5));
}

TEST_F(CamerasTest, TheCamerasAreForgottenBetweenCases) {
    EXPECT_TRUE(CameraController::mainCamera);
    engine::StaticState::ResetAll();
    EXPECT_FALSE(CameraController::mainCamera);
    EXPECT_FALSE(CameraController::interactionCamera);
    CameraController::SetInteractionCamera(); // nothing to switch: no effect
    EXPECT_EQ(Priorities(), std::make_pair(10, 5));
}

// Each corner of each box taken through the whole view, projection and box matrices, one after another.
bool CornerByCorner(const engine::CameraPose& pose, const std::vector<formhand::DrawnBox>& boxes,
                    engine::CanvasRect& out, float nearClip = 0.3f) {
    const engine::Mat4 view =
        glm::inverse(glm::translate(engine::Mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation));
    const engine::Mat4 toView =
        glm::perspectiveLH_NO(glm::radians(pose.fieldOfView), engine::Camera::Aspect(), nearClip, 1000.0f) *
        view;
    out = {engine::Vec2(1e30f), engine::Vec2(-1e30f)};
    for (const formhand::DrawnBox& box : boxes)
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 h = box.halfExtents;
            const engine::Vec4 clip = toView * box.localToWorld *
                                      engine::Vec4((corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y,
                                                   (corner & 4) ? h.z : -h.z, 1.0f);
            if (clip.w < nearClip)
                return false;
            const engine::Vec2 canvas = (engine::Vec2(clip) / clip.w * 0.5f + 0.5f) *
                                        engine::Vec2(engine::kCanvasWidth, engine::kCanvasHeight);
            out.min = glm::min(out.min, canvas);
            out.max = glm::max(out.max, canvas);
        }
    return !boxes.empty();
}

// The hand's boxes gathered once give, from every pose, the very rectangle that projecting the hand itself
// gives; they leave out what is not drawn, and there are none when nothing is.
// Every corner lands where taking it through the whole matrices puts it, to the last bit.
TEST_F(CamerasTest, TheGatheredBoxesProjectAsTheHandItself) {
    engine::SceneObject* palm = World().CreateObject("Palm");
    palm->GetTransform().SetParent(hand, false);
    palm->GetTransform().SetLocalPosition({0.2f, 0.5f, 0.1f});
    palm->AddComponent<engine::MeshRenderer>()->SetMesh("box");
    engine::SceneObject* finger = World().CreateObject("Finger");
    finger->GetTransform().SetParent(palm, false);
    finger->GetTransform().SetLocalPosition({0.0f, 0.8f, 0.3f});
    finger->GetTransform().SetEulerAngles({20, 30, 0});
    auto* fingerMesh = finger->AddComponent<engine::MeshRenderer>();
    fingerMesh->SetMesh("capsule");
    hand->GetTransform().SetPosition({1, 0.5f, 4});
    const struct {
        engine::CameraPose pose;
        bool seen;
    } poses[] = {
        {{{0, 6, -6}, engine::math::LookRotation(engine::Vec3(1, -5.5f, 10)), 60.0f}, true},
        {{{3, 2, 0}, engine::math::LookRotation(engine::Vec3(-2, -1.5f, 4)), 35.0f}, true},
        {{{1, 1, 3.5f}, engine::Quat(1, 0, 0, 0), 60.0f}, false}, // the hand reaches behind the near clip
    };
    for (bool fingerShown : {true, false}) {
        fingerMesh->SetEnabled(fingerShown);
        const std::vector<formhand::DrawnBox> boxes = formhand::DrawnBoxes(*hand);
        EXPECT_EQ(boxes.size(), fingerShown ? 2u : 1u);
        for (const auto& [pose, seen] : poses) {
            engine::CanvasRect fromHand, fromBoxes;
            ASSERT_EQ(formhand::ProjectedBounds(pose, *hand, fromHand), seen);
            ASSERT_EQ(formhand::ProjectedBounds(pose, boxes, fromBoxes), seen);
            engine::CanvasRect reference;
            ASSERT_EQ(CornerByCorner(pose, boxes, reference), seen);
            if (seen) {
                EXPECT_EQ(fromBoxes.min, fromHand.min);
                EXPECT_EQ(fromBoxes.max, fromHand.max);
                EXPECT_EQ(fromBoxes.min, reference.min);
                EXPECT_EQ(fromBoxes.max, reference.max);
            }
        }
    }
    palm->SetActive(false);
    EXPECT_TRUE(formhand::DrawnBoxes(*hand).empty());
    EXPECT_FALSE(formhand::IsDrawn(*hand));
}

// The hand inside an area or not, as its projected rectangle says, to the last bit: from poses all around a
// turned and scaled hand, against areas well inside and outside it and against its very rectangle, exactly
// and one float step smaller on each side in turn.
TEST_F(CamerasTest, FittingInsideIsWhatTheProjectedRectangleSays) {
    engine::SceneObject* palm = World().CreateObject("Palm", hand);
    palm->GetTransform().SetLocalPosition({0.2f, 0.5f, 0.1f});
    palm->GetTransform().SetLocalScale({0.6f, 0.7f, 0.25f});
    palm->AddComponent<engine::MeshRenderer>()->SetMesh("box");
    engine::SceneObject* finger = World().CreateObject("Finger", palm);
    finger->GetTransform().SetLocalPosition({0.0f, 0.8f, 0.3f});
    finger->GetTransform().SetEulerAngles({20, 30, 0});
    finger->AddComponent<engine::MeshRenderer>()->SetMesh("capsule");
    hand->GetTransform().SetPosition({1, 0.5f, 4});
    const std::vector<formhand::DrawnBox> boxes = formhand::DrawnBoxes(*hand);
    int inside = 0, outside = 0;
    for (int i = 0; i < 400; ++i) {
        const float turn = static_cast<float>(i) * 0.37f, rise = 0.5f + static_cast<float>(i % 7);
        const float away = 2.0f + static_cast<float>(i % 11);
        const engine::Vec3 eye =
            engine::Vec3(1, 0.5f, 4) + engine::Vec3(std::sin(turn) * away, rise, std::cos(turn) * away);
        const engine::Vec3 aim = engine::Vec3(1 + std::sin(turn * 3.0f), 0.5f, 4) - eye;
        const engine::CameraPose pose{eye, engine::math::LookRotation(aim),
                                      30.0f + static_cast<float>(i % 5) * 10.0f};
        engine::CanvasRect bounds;
        const bool seen = formhand::ProjectedBounds(pose, boxes, bounds);
        std::vector<engine::CanvasRect> areas = {{{0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}},
                                                 {{300, 500}, {700, 1400}}};
        if (seen) {
            areas.push_back(bounds);
            for (int side = 0; side < 4; ++side) {
                engine::CanvasRect tight = bounds;
                float& edge = side == 0   ? tight.min.x
                              : side == 1 ? tight.max.x
                              : side == 2 ? tight.min.y
                                          : tight.max.y;
                edge = std::nextafter(edge, side % 2 == 0 ? 1e30f : -1e30f);
                areas.push_back(tight);
            }
        }
        for (const engine::CanvasRect& area : areas) {
            const bool expected = seen && formhand::Inside(bounds, area);
            ASSERT_EQ(formhand::FitsInside(pose, boxes, area), expected) << "pose " << i;
            ++(expected ? inside : outside);
        }
    }
    EXPECT_GT(inside, 400);
    EXPECT_GT(outside, 400);
}

// Asked every frame, the gatherer gives the boxes DrawnBoxes gives, after whatever changed in the tree.
TEST_F(CamerasTest, TheGathererKeepsUpWithTheHandsTree) {
    engine::SceneObject* palm = World().CreateObject("Palm", hand);
    palm->AddComponent<engine::MeshRenderer>()->SetMesh("box");
    engine::SceneObject* finger = World().CreateObject("Finger", palm);
    finger->GetTransform().SetLocalPosition({0.0f, 0.8f, 0.3f});
    auto* fingerMesh = finger->AddComponent<engine::MeshRenderer>();
    engine::SceneObject* stray = World().CreateObject("Stray");
    stray->AddComponent<engine::MeshRenderer>()->SetMesh("cylinder");
    engine::SceneObject* other = World().CreateObject("Other");
    other->AddComponent<engine::MeshRenderer>();
    formhand::DrawnBoxGatherer gatherer;
    engine::SceneObject* asked = hand;
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"the hand moved",
         [&] {
             hand->GetTransform().SetPosition({1, 0.5f, 4});
         }},
        {"a finger turned",
         [&] {
             finger->GetTransform().SetEulerAngles({20, 30, 0});
         }},
        {"a renderer switched off", [&] { fingerMesh->SetEnabled(false); }},
        {"and on again", [&] { fingerMesh->SetEnabled(true); }},
        {"a mesh of another shape", [&] { fingerMesh->SetMesh("capsule"); }},
        {"a part hidden", [&] { palm->SetActive(false); }},
        {"and shown again", [&] { palm->SetActive(true); }},
        {"a renderer added",
         [&] { World().CreateObject("Nail", finger)->AddComponent<engine::MeshRenderer>(); }},
        {"an object taken in", [&] { stray->GetTransform().SetParent(finger, false); }},
        {"a part given away", [&] { finger->GetTransform().SetParent(other); }},
        {"a renderer on its way out", [&] { World().Destroy(palm->GetComponent<engine::MeshRenderer>()); }},
        {"gone", [&] { runtime->Step(); }},
        {"another object asked for", [&] { asked = other; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        const std::vector<formhand::DrawnBox> expected = formhand::DrawnBoxes(*asked);
        const std::vector<formhand::DrawnBox>& boxes = gatherer.Of(*asked);
        ASSERT_EQ(boxes.size(), expected.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].localToWorld, expected[i].localToWorld);
            EXPECT_EQ(boxes[i].halfExtents, expected[i].halfExtents);
        }
    }
}

struct FollowCase {
    const char* name;
    float frameSeconds;
    int frames;
    engine::Vec3 handAt;
    engine::Vec3 expected; // the target after the frames, starting from the origin
};

class CameraTargetFollow : public CamerasTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(CameraTargetFollow, ClosesTheFractionOfTheGapToTheGroundUnderTheHand) {
    const FollowCase& c = GetParam();
    // The smoothing alone: the first frame (which starts the target under the hand) has passed, and the
    // running camera follows another object, so that no framing of the hand adds to the smoothing.
    runtime->Step();
    running->SetFollow(nullptr);
    running->SetLookAt(nullptr);
    hand->GetTransform().SetPosition(c.handAt);
    hand->GetTransform().SetEulerAngles({0, 90, 0});
    for (int i = 0; i < c.frames; ++i)
        runtime->Step(c.frameSeconds);
    const engine::Vec3 p = target->GetTransform().Position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-3);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
    EXPECT_NEAR(p.z, c.expected.z, 2e-3);
    const engine::Quat q = target->GetTransform().Rotation();
    const engine::Quat h = hand->GetTransform().Rotation();
    EXPECT_NEAR(std::abs(glm::dot(q, h)), 1.0f, 1e-6) << "the rotation is copied, not smoothed";
}

// One 60th of a second at speed 2 closes 1/30 of the gap; 2.3 s leaves about 1%.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraTargetFollow,
    ::testing::Values(
        FollowCase{"OneFrame", 1.0f / 60, 1, {0, 0, 30}, {0, 0, 1}},
        FollowCase{"TwoFrames", 1.0f / 60, 2, {0, 0, 30}, {0, 0, 30 - 30 * (29.0f / 30) * (29.0f / 30)}},
        FollowCase{"AFrameLongerThanOneOverTheSpeedLandsOnTheGroundPoint", 0.75f, 1, {3, 2, 8}, {3, 0, 8}},
        FollowCase{"AHandAtHeightTwoLeavesTheTargetOnTheGround", 1.0f / 60, 600, {4, 2, 0}, {4, 0, 0}},
        FollowCase{"AboutOnePercentIsLeftAfter2Point3Seconds",
                   1.0f / 60,
                   138,
                   {0, 0, 100},
                   {0, 0, 100 - 100 * std::pow(29.0f / 30, 138)}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
