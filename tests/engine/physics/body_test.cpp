#include <cmath>

#include "engine/core/math.h"
#include "engine/diag/log.h"
#include "tests/engine/physics/physics_test_support.h"

using engine::Body;
using engine::Vec3;
using physics_test::PhysicsTest;

namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, ImpulseGivesMomentumOverMass) {
    struct Case {
        float mass;
        float yaw;
        float speed;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 10.0f}, {1.0f, 90.0f, 10.0f}, {2.0f, 45.0f, 5.0f}, {0.5f, 270.0f, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mass " + std::to_string(c.mass) + ", yaw " + std::to_string(c.yaw));
        Body* body = MakeBody("Hand", {0, 0, 0});
        body->SetMass(c.mass);
        body->GetTransform().SetEulerAngles({0, c.yaw, 0});
        const Vec3 forward = body->GetTransform().Forward();
        body->AddImpulse(-10.0f * forward);
        RunSteps(1);
        EXPECT_LT(engine::math::MaxDiff(body->Velocity(), -c.speed * forward), 1e-4f);
        const Vec3 before = body->GetTransform().Position();
        RunSteps(50);
        // A second later the hand has slid that speed's distance back along its facing.
        EXPECT_LT(engine::math::MaxDiff(body->GetTransform().Position() - before, -c.speed * forward), 1e-2f);
        World().DestroyImmediate(&body->Owner());
    }
}

TEST_F(BodyTest, DragSlowsTheBodyEachStep) {
    const float drags[] = {0.0f, 1.0f, 5.0f};
    for (float drag : drags) {
        SCOPED_TRACE("drag " + std::to_string(drag));
        Body* body = MakeBody("Hand", {0, 0, 0});
        body->SetDrag(drag);
        body->SetVelocity({10, 0, 0});
        RunSteps(50);
        const float expected = 10.0f * std::pow(1.0f / (1.0f + drag * 0.02f), 50.0f);
        EXPECT_NEAR(body->Velocity().x, expected, expected * 0.01f + 1e-4f);
        World().DestroyImmediate(&body->Owner());
    }
}

TEST_F(BodyTest, KinematicStopsTheBodyAndFollowsItsTransform) {
    Body* body = MakeBody("Hand", {0, 0, 0}, true);
    body->SetVelocity({10, 0, 0});
    RunSteps(5);
    body->SetKinematic(true);
    const Vec3 held = body->GetTransform().Position();
    body->AddImpulse({0, 10, 0});
    body->SetVelocity({5, 0, 0});
    RunSteps(20);
    EXPECT_EQ(body->GetTransform().Position(), held);
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));

    body->GetTransform().SetPosition({3, 0, 0}); // a tween moves it
    RunSteps(1);
    EXPECT_EQ(body->GetTransform().Position(), Vec3(3, 0, 0));

    // Back to dynamic: it starts from rest and falls.
    body->SetKinematic(false);
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
    RunSteps(10);
    EXPECT_NEAR(body->GetTransform().Position().x, 3.0f, 1e-4f);
    EXPECT_LT(body->GetTransform().Position().y, -0.1f);
}

TEST_F(BodyTest, FrozenAxesHoldUnderGravityImpulseAndContact) {
    MakeGround();
    Body* body = MakeBody<engine::BoxCollider>("Hand", {0, 2, 0}, true);
    body->SetFrozenPosition({false, true, false});
    body->SetFrozenRotation({true, false, true});
    body->AddImpulse({3, 4, 0});
    body->SetAngularVelocity({5, 0, 5});
    RunSteps(50);
    EXPECT_FLOAT_EQ(body->GetTransform().Position().y, 2.0f);
    EXPECT_NEAR(body->GetTransform().Position().x, 3.0f, 1e-3f);
    const Vec3 euler = body->GetTransform().EulerAngles();
    EXPECT_NEAR(std::min(euler.x, 360.0f - euler.x), 0.0f, 1e-3f);
    EXPECT_NEAR(std::min(euler.z, 360.0f - euler.z), 0.0f, 1e-3f);
}

TEST_F(BodyTest, DynamicBodyMovedByCodeKeepsItsVelocity) {
    Body* body = MakeBody("Hand", {0, 0, 0});
    body->SetVelocity({0, 0, 5});
    RunSteps(10);
    body->GetTransform().SetPosition({10, 1, 0});
    RunSteps(10);
    EXPECT_NEAR(body->GetTransform().Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(body->GetTransform().Position().z, 1.0f, 1e-3f);
    EXPECT_NEAR(body->Velocity().z, 5.0f, 1e-4f);
}

TEST_F(BodyTest, ChildBodyPoseIsWrittenInItsParentsSpace) {
    engine::SceneObject* parent = Make("Model", {5, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    Body* body = MakeBody("Piece", {0, 0, 0});
    body->Owner().GetTransform().SetParent(parent, true);
    body->SetVelocity({0, 0, 2});
    RunSteps(50);
    EXPECT_LT(engine::math::MaxDiff(body->GetTransform().Position(), Vec3(0, 0, 2)), 1e-3f);
}

TEST_F(BodyTest, BodyRestsOnTheGroundAndSleeps) {
    MakeGround();
    Body* body = MakeBody<engine::BoxCollider>("Brick", {0, 3, 0}, true);
    RunSteps(250);
    EXPECT_NEAR(body->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(body->Velocity()), 0.05f);
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(BodyTest, ABodySleepsHalfASecondAfterItCameToRest) {
    MakeGround();
    Body* body = MakeBody<engine::BoxCollider>("Brick", {0, 3, 0}, true);
    int restingSince = -1, asleepAt = -1;
    for (int step = 1; step <= 250 && asleepAt < 0; ++step) {
        RunSteps(1);
        const bool resting =
            glm::length(body->Velocity()) < 0.8f && glm::length(body->AngularVelocity()) < 1.0f;
        if (!resting)
            restingSince = -1;
        else if (restingSince < 0)
            restingSince = step;
        if (body->IsSleeping())
            asleepAt = step;
    }
    ASSERT_GT(restingSince, 0);
    ASSERT_GT(asleepAt, 0);
    // Asleep after the rest plus the step that notices it.
    EXPECT_NEAR((asleepAt - restingSince) * 0.02f, engine::PhysicsWorld::kSleepSeconds, 0.041f);
}

TEST_F(BodyTest, ABodyWithoutASolidColliderMovesAsOneWithIt) {
    // The same throw, one body with a sphere far from everything and one with no collider at all.
    Body* shaped = MakeBody("Shaped", {0, 0, 0}, true);
    engine::SceneObject* bare = Make("Bare", {50, 0, 0});
    Body* alone = bare->AddComponent<Body>();
    for (Body* b : {shaped, alone}) {
        b->SetDrag(0.5f);
        b->SetAngularDrag(0.2f);
        b->SetVelocity({1, 4, 2});
        b->SetAngularVelocity({0, 3, 1});
        b->AddForce({0, 0, 30});
    }
    RunSteps(60);
    const engine::Transform& a = alone->GetTransform();
    const engine::Transform& s = shaped->GetTransform();
    EXPECT_LT(engine::math::MaxDiff(a.Position() - Vec3(50, 0, 0), s.Position()), 1e-4f);
    EXPECT_LT(engine::math::MaxDiff(a.EulerAngles(), s.EulerAngles()), 1e-2f);
    EXPECT_LT(engine::math::MaxDiff(alone->Velocity(), shaped->Velocity()), 1e-4f);
    EXPECT_LT(engine::math::MaxDiff(alone->AngularVelocity(), shaped->AngularVelocity()), 1e-4f);
    EXPECT_LT(a.Position().y, -2.0f); // it fell
}

TEST_F(BodyTest, ABodyWithoutASolidColliderSleepsWakesAndMeetsTheGroundOnceItHasOne) {
    MakeGround();
    engine::SceneObject* o = Make("Brick", {0, 3, 0});
    Body* body = o->AddComponent<Body>();
    body->SetUseGravity(false);
    RunSteps(static_cast<int>(engine::PhysicsWorld::kSleepSeconds / 0.02f) + 3);
    EXPECT_TRUE(body->IsSleeping()); // at rest, alone
    body->SetUseGravity(true);
    body->SetVelocity({0, -0.1f, 0});
    RunSteps(1);
    EXPECT_FALSE(body->IsSleeping());
    engine::BoxCollider* box = o->AddComponent<engine::BoxCollider>();
    RunSteps(150);
    EXPECT_NEAR(o->GetTransform().Position().y, 0.5f, 0.02f); // landed on the ground
    box->SetEnabled(false);
    RunSteps(25);
    EXPECT_LT(o->GetTransform().Position().y, -0.2f); // and falls through it without its collider
}

TEST_F(BodyTest, ABodyAsleepOnSceneryFallsWhenTheSceneryMovesAwayOrGoes) {
    engine::SceneObject* ground = MakeGround();
    Body* body = MakeBody<engine::BoxCollider>("Brick", {0, 0.5f, 0}, true);
    RunSteps(150);
    ASSERT_TRUE(body->IsSleeping());
    ground->GetTransform().SetPosition({0, -3.5f, 0});
    RunSteps(50);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_NEAR(body->GetTransform().Position().y, -2.5f, 0.05f);
    RunSteps(150);
    ASSERT_TRUE(body->IsSleeping());
    World().DestroyImmediate(ground); // and when it goes away
    RunSteps(10);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_LT(body->GetTransform().Position().y, -2.6f); // falling
}

TEST_F(BodyTest, ValuesFromCodeThatWouldBreakTheSimulationAreRefused) {
    Body* body = MakeBody("Hand", {0, 0, 0});
    engine::LogCapture log;
    for (float mass : {0.0f, -1.0f, std::nanf(""), INFINITY})
        body->SetMass(mass);
    for (float drag : {-1.0f, std::nanf(""), INFINITY})
        body->SetDrag(drag);
    EXPECT_EQ(body->Mass(), 1.0f);
    EXPECT_EQ(body->Drag(), 0.0f);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 7u);
    body->AddImpulse({1, 0, 0});
    RunSteps(1);
    EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-5f);
}

} // namespace

// A hand-like capsule (standing on its object's origin, so that its body's shape is a compound) thrown at
// 300 units a second (6 units a step) at a wall 0.5 thick: only a continuous body stops.
TEST_F(BodyTest, AContinuousBodyStopsAtAThinWallThatAFastOneOtherwiseCrosses) {
    engine::SceneObject* wall = Make("Wall", {0, 0.75f, 10});
    wall->AddComponent<engine::BoxCollider>()->SetSize({12, 1.5f, 0.5f});
    for (const bool continuous : {false, true}) {
        Body* body = MakeBody<engine::CapsuleCollider>(continuous ? "Continuous" : "Fast", {0, 0, 0});
        auto* capsule = body->Owner().GetComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.2f);
        capsule->SetCenter({0, 0.66f, 0});
        body->SetFrozenPosition({false, true, false});
        body->SetContinuous(continuous);
        body->AddImpulse({0, 0, 300});
        RunSteps(10);
        if (continuous)
            EXPECT_LT(body->GetTransform().Position().z, 10.0f);
        else
            EXPECT_GT(body->GetTransform().Position().z, 10.0f);
        World().DestroyImmediate(&body->Owner());
    }
}
