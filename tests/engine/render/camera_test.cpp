/*
 * Checks how a camera projects world points to canvas pixels, and how the camera brain drives it
 * from virtual cameras. The brain sits on the real camera's object. As frames run, it takes the
 * enabled virtual camera of highest priority as the live one and brings the real transform to its
 * pose, by a cut or a timed blend. The tests change priorities, targets or blend settings between
 * frames, then read the live camera, the blend weight and the real transform. One second of blend
 * is 60 frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Vec3;

class CameraTest : public RuntimeFixture {};

TEST_F(CameraTest, WorldPointsProjectToCanvasPixels) {
    engine::SceneObject* o = W().CreateObject("Camera");
    auto* camera = o->AddComponent<engine::Camera>();
    // The camera keeps its default view angle, which these numbers take as 60 degrees from bottom
    // to top: tan 30° times 10 is about 5.77.
    const float up = std::tan(glm::radians(30.0f)) * 10.0f; // half the view's height at 10 units
    // The view's width follows the canvas's shape: 5.77 * 1080 / 1920 is about 3.25 units to the
    // right edge.
    const float side = up * engine::kCanvasWidth / engine::kCanvasHeight;
    struct Case {
        const char* name;
        Vec3 eulers, world, screen;
    };
    // Screen y counts up from the bottom and z is the distance along the view. Half way to the
    // left and bottom edges gives 540 - 270 = 270 and 960 - 480 = 480. A yaw of 90 degrees turns
    // the view from +z to +x. The point behind also lands on the centre, so its negative z is what
    // tells it from one ahead.
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 10}, {540, 960, 10}},
        {"top edge", {0, 0, 0}, {0, up, 10}, {540, 1920, 10}},
        {"right edge", {0, 0, 0}, {side, 0, 10}, {1080, 960, 10}},
        {"halfway down the left", {0, 0, 0}, {-side / 2, -up / 2, 10}, {270, 480, 10}},
        {"turned right", {0, 90, 0}, {10, 0, 0}, {540, 960, 10}},
        {"behind", {0, 0, 0}, {0, 0, -5}, {540, 960, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o->GetTransform().SetEulerAngles(c.eulers);
        const Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.05f);
        EXPECT_NEAR(s.y, c.screen.y, 0.05f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
    }
}

// With no camera Main is null, with an untagged one it falls back on that, and a tagged camera
// takes over although it was made later.
TEST_F(CameraTest, TheMainCameraIsTheTaggedOne) {
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto* first = W().CreateObject("Overlay")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), first);
    engine::SceneObject* main = W().CreateObject("Main Camera");
    main->SetTag("MainCamera");
    auto* tagged = main->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), tagged);
}

class VirtualCameraTest : public RuntimeFixture {
protected:
    // The base set-up comes first, since W() is used right after it. Running starts as the live
    // camera, 10 against 5, and the two stand 10 units apart in x alone, so the real camera's x
    // shows how far a linear blend has come.
    void SetUp() override {
        RuntimeFixture::SetUp();
        real = W().CreateObject("Main Camera");
        real->AddComponent<engine::Camera>();
        brain = real->AddComponent<engine::CameraBrain>();
        brain->SetBlend(1.0f, "Linear");
        running = MakeCam("Running", 10, {0, 5, -10});
        closeUp = MakeCam("CloseUp", 5, {10, 5, -10});
    }
    engine::VirtualCamera* MakeCam(const std::string& name, int priority, Vec3 at) {
        engine::SceneObject* o = W().CreateObject(name);
        o->GetTransform().SetPosition(at);
        auto* v = o->AddComponent<engine::VirtualCamera>();
        v->SetPriority(priority);
        return v;
    }
    // A hand at (2, 0, 3) that `camera` follows at `offset` and looks at.
    engine::SceneObject* Hand(engine::VirtualCamera& camera, Vec3 offset) {
        // Looked up by name, so that a second call gives the other camera the same hand, left
        // where it stands.
        engine::SceneObject* hand = W().FindObject("Hand");
        if (!hand) {
            hand = W().CreateObject("Hand");
            hand->GetTransform().SetPosition({2, 0, 3});
        }
        camera.SetFollow(hand);
        camera.SetLookAt(hand);
        camera.SetFollowOffset(offset);
        return hand;
    }
    std::string Live() const {
        auto live = brain->LiveCamera();
        return live ? live->Name() : "none";
    }
    engine::SceneObject* real = nullptr;
    engine::CameraBrain* brain = nullptr;
    engine::VirtualCamera* running = nullptr;
    engine::VirtualCamera* closeUp = nullptr;
};

// The first camera to go live is taken at once, with no blend from the real camera's own pose.
TEST_F(VirtualCameraTest, TheHighestPriorityIsLiveAndTheCameraBlendsToIt) {
    Rt().Step();
    EXPECT_EQ(Live(), "Running");
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(real->GetTransform().Position(), Vec3(0, 5, -10));

    closeUp->SetPriority(20);
    // Frames after the switch, the blend weight and where the camera stands (linear, 1 s).
    struct Case {
        int frame;
        float weight;
        bool blending;
    };
    const Case cases[] = {{0, 0.0f, true},        {15, 0.25f, true}, {30, 0.5f, true},
                          {59, 59.0f / 60, true}, {60, 1.0f, false}, {90, 1.0f, false}};
    // Starts at -1 so that the first case runs one frame, the one that sees the switch and still
    // has weight 0. Later cases run the difference: 15 - 0 frames bring the weight to 15/60 =
    // 0.25.
    int at = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        Rt().RunFrames(c.frame - at);
        at = c.frame;
        EXPECT_EQ(Live(), "CloseUp");
        EXPECT_EQ(brain->IsBlending(), c.blending);
        EXPECT_NEAR(brain->BlendWeight(), c.weight, 1e-4f);
        EXPECT_NEAR(real->GetTransform().Position().x, 10.0f * c.weight, 1e-3f);
    }
    // The first camera going live counts as a switch too, hence two.
    EXPECT_EQ(Rt().BuildReport()["camera_switches"].size(), 2u);
}

TEST_F(VirtualCameraTest, EasesAndCutsShapeTheBlend) {
    struct Case {
        const char* ease;
        float seconds;
        float weightAtHalf; // after half the blend time (or one frame for a cut)
    };
    const Case cases[] = {{"InOutQuad", 1.0f, 0.5f},
                          {"InQuad", 1.0f, 0.25f},
                          {"OutQuad", 1.0f, 0.75f},
                          {"Cut", 1.0f, 1.0f},
                          {"Linear", 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease);
        running->SetPriority(10);
        closeUp->SetPriority(5);
        // Each case starts settled on Running: the cut must be set before this step, or the way
        // back would itself be a blend.
        brain->SetBlend(0.0f, "Cut");
        Rt().Step();
        brain->SetBlend(c.seconds, c.ease);
        closeUp->SetPriority(20);
        // One frame for the switch at weight 0, then 30 of the 60: at half time InQuad gives 0.5 *
        // 0.5 = 0.25 and OutQuad 1 - 0.25 = 0.75.
        Rt().RunFrames(31);
        EXPECT_NEAR(brain->BlendWeight(), c.weightAtHalf, 1e-4f);
    }
    // A blend time set to 0 in the middle of a blend ends it on the next frame.
    closeUp->SetPriority(5);
    brain->SetBlend(1.0f, "Linear");
    // Ten frames reach a weight of 9/60, well inside the blend.
    Rt().RunFrames(10);
    ASSERT_TRUE(brain->IsBlending());
    brain->SetBlend(0.0f, "Linear");
    Rt().Step();
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(real->GetTransform().Position(), Vec3(0, 5, -10));
}

// CloseUp was made after Running, so it wins the first tie. Switching Running off and on makes it
// the later one, and an inactive owner takes its camera out of the choice.
TEST_F(VirtualCameraTest, EqualPrioritiesGoToTheCameraEnabledLast) {
    closeUp->SetPriority(10);
    Rt().Step();
    EXPECT_EQ(Live(), "CloseUp");
    running->SetEnabled(false);
    running->SetEnabled(true);
    Rt().Step();
    EXPECT_EQ(Live(), "Running");
    running->Owner().SetActive(false);
    Rt().Step();
    EXPECT_EQ(Live(), "CloseUp");
    // The outgoing camera is destroyed mid-blend: the blend goes on from the pose it last showed.
    running->Owner().SetActive(true);
    running->SetPriority(30);
    Rt().RunFrames(10);
    W().DestroyImmediate(&running->Owner());
    // More than the 60 frames a blend takes, so CloseUp's exact pose is reached.
    Rt().RunFrames(100);
    EXPECT_EQ(Live(), "CloseUp");
    EXPECT_EQ(real->GetTransform().Position(), Vec3(10, 5, -10));
}

TEST_F(VirtualCameraTest, AVirtualCameraFollowsWithAnOffsetAndLooksAtItsTarget) {
    engine::SceneObject* hand = Hand(*running, {0, 6, -8});
    Rt().Step();
    // The hand at (2, 0, 3) plus the offset (0, 6, -8), reached in a single step with no lag.
    EXPECT_EQ(real->GetTransform().Position(), Vec3(2, 6, -5));
    const Vec3 forward = real->GetTransform().Forward();
    EXPECT_LT(engine::math::MaxDiff(forward, glm::normalize(Vec3(0, -6, 8))), 1e-4f);
    hand->GetTransform().SetPosition({4, 0, 3});
    Rt().Step();
    EXPECT_EQ(running->GetTransform().Position(), Vec3(4, 6, -5));
}

// Two cameras looking at one hand from far apart: all through the blend, the hand stays at the middle of the
// picture.
TEST_F(VirtualCameraTest, ABlendBetweenCamerasThatLookAtTargetsLooksAtTheBlendedTarget) {
    engine::SceneObject* hand = Hand(*running, {0, 6, -7});
    Hand(*closeUp, {2.5f, 2.5f, -3.5f});
    Rt().Step();
    closeUp->SetPriority(20);
    auto* camera = real->GetComponent<engine::Camera>();
    // The ten checks fall on blend frames 5 to 59, so none comes after the blend's end. Turning
    // from one view to the other without regard to the moving position would let the hand drift
    // off the centre.
    for (int frame = 0; frame < 60; frame += 6) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Rt().RunFrames(6);
        const Vec3 s = camera->WorldToScreenPoint(hand->GetTransform().Position());
        EXPECT_NEAR(s.x, 540.0f, 0.5f);
        EXPECT_NEAR(s.y, 960.0f, 0.5f);
    }
}

// A new scene's cameras: the next change of the live camera is a cut, and a blend under way ends.
TEST_F(VirtualCameraTest, CutToNextMakesTheNextChangeACut) {
    Rt().Step();
    brain->CutToNext();
    closeUp->SetPriority(20);
    Rt().Step();
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(real->GetTransform().Position(), Vec3(10, 5, -10));
    // The cut was used up by the change before, so this one blends again.
    closeUp->SetPriority(5);
    Rt().RunFrames(10);
    ASSERT_TRUE(brain->IsBlending());
    // No change of live camera follows here: the cut ends the running blend by itself.
    brain->CutToNext();
    Rt().Step();
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(real->GetTransform().Position(), Vec3(0, 5, -10));
}

} // namespace
} // namespace uitest
