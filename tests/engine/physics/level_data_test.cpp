#include "engine/diag/log.h"
#include "engine/physics/destruction.h"
#include "engine/physics/rope.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/test_registration.h"

using engine::Body;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

namespace {

class LevelDataTest : public PhysicsTest {};

TEST_F(LevelDataTest, BadValuesAreRejectedWhenTheSceneLoadsNamingFileAndField) {
    struct Case {
        const char* scene;
        const char* field;
    };
    const Case cases[] = {
        {"bad_body_mass_zero", "_mass"},           {"bad_body_mass_negative", "_mass"},
        {"bad_body_mass_huge", "_mass"},           {"bad_box_size_zero", "_size"},
        {"bad_sphere_radius_negative", "_radius"}, {"bad_rope_elements_zero", "_elements"},
        {"bad_bomb_range_zero", "_range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        engine::LogCapture log;
        EXPECT_FALSE(rt->GetScenes().LoadSceneNow(c.scene));
        const auto errors = log.Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::string("scenes/") + c.scene + ".json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::string(".") + c.field + ":"), std::string::npos) << errors[0];
        EXPECT_EQ(World().FindObject("Thing"), nullptr);
        EXPECT_EQ(Physics().BodyCount(), 0u);
    }
}

class TagRecorder : public engine::Component {
public:
    std::vector<std::string> tags;
    void OnTriggerEntered(engine::Collider& other) override { tags.push_back(other.Tag()); }
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<TagRecorder, engine::Component>("Formhand.Tests.Physics.TagRecorder", "Formhand.Tests");
});

TEST_F(LevelDataTest, ALevelFromDataPlays) {
    ASSERT_TRUE(rt->GetScenes().LoadSceneNow("level"));
    SceneObject* player = World().FindObject("Player");
    Body* body = player->GetComponent<Body>();
    EXPECT_EQ(body->Mass(), 2.0f);
    EXPECT_EQ(body->Drag(), 3.0f);
    EXPECT_EQ(body->FrozenPosition(), glm::bvec3(false, true, false));
    auto* wall = World().FindObject("Wall")->AddComponent<TagRecorder>();

    // The player is knocked back from where it faces, then walks into the wall's trigger.
    body->AddImpulse(-10.0f * player->GetTransform().Forward());
    RunSteps(1);
    EXPECT_NEAR(body->Velocity().z, -5.0f * (1.0f / (1.0f + 3.0f * 0.02f)), 1e-3f);
    RunSteps(50);
    for (int step = 0; step < 100; ++step) { // the player's movement sets its speed every step
        body->SetVelocity({0, 0, 3});
        RunSteps(1);
    }
    ASSERT_EQ(wall->tags, std::vector<std::string>{"Player"});
    EXPECT_FLOAT_EQ(player->GetTransform().Position().y, 0.5f);

    auto* bricks = World().FindObject("Bricks")->GetComponent<engine::Breakable>();
    auto* bomb = player->GetComponent<engine::Bomb>();
    bomb->SetStrength(0.15f);
    bomb->Explode(0.2f);
    RunSteps(11);
    EXPECT_TRUE(bricks->IsBroken());

    auto* rope = World().FindObject("Rope")->GetComponent<engine::Rope>();
    const int middle = rope->ElementCount() / 2;
    EXPECT_EQ(middle, 3);
    EXPECT_TRUE(rope->TearAt(middle));
    rope->RebuildConstraints();
    RunSteps(100);
    const auto nodes = rope->NodePositions();
    EXPECT_GT(glm::length(nodes[4] - nodes[3]), 1.0f);
}

} // namespace
