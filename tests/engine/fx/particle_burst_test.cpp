/*
 * Tests a one-shot particle effect from its settings to its drawing. Bursts are started by Play or
 * by activating their object, then moved on either by whole runtime steps or by direct Advance
 * calls with chosen time steps. The tests read back the particles, the count of bursts played, the
 * draw list and the report. The last one feeds bad values through the scene loader and the
 * setters, which report them with different exception types.
 */
#include "engine/fx/particle_burst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/gfx/world_draw.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_loader.h"
#include "tests/support/runtime_fixture.h"

namespace engine {
namespace {

class ParticleBurstTest : public testsupport::RuntimeTest {
protected:
    void SetUp() override {
        // BurstsPlayed is a static count that tests compare with exact numbers, so static state is
        // reset before each test's runtime is set up.
        StaticState::ResetAll();
        RuntimeTest::SetUp();
    }
    // A burst that does not play by itself.
    ParticleBurst* Make(int count = 10, float lifetime = 0.5f) {
        SceneObject* o = World().CreateObject("Sparks");
        // The object is inactive while the component is added and play-on-enable is turned off;
        // otherwise the burst could start, and be counted, before the test has configured it.
        o->SetActive(false);
        auto* b = o->AddComponent<ParticleBurst>();
        b->SetPlayOnEnable(false);
        o->SetActive(true);
        b->SetCount(count);
        b->SetLifetime(lifetime);
        return b;
    }
    double Now() const { return runtime->GetTime().unscaledTime; }
};

TEST_F(ParticleBurstTest, EveryParticleLivesUntilTheLifetimeThenTheBurstEnds) {
    ParticleBurst* b = Make(10, 0.5f);
    runtime->Step();
    b->Play();
    const double start = Now();
    // (time since the burst, alive) whenever the count changes.
    std::vector<std::pair<double, int>> timeline{{0.0, b->AliveCount()}};
    // Only changes of the count are recorded, so a timeline of exactly two entries means that all
    // ten particles vanished in the same frame, with no gradual decline.
    for (int frame = 0; frame < 60; ++frame) {
        runtime->Step();
        if (b->AliveCount() != timeline.back().second)
            timeline.push_back({Now() - start, b->AliveCount()});
    }
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].second, 10);
    EXPECT_EQ(timeline[1].second, 0);
    EXPECT_NEAR(timeline[1].first, 0.5, Time::kDefaultFrameDelta);
    EXPECT_FALSE(b->IsPlaying());
}

TEST_F(ParticleBurstTest, GravityPullsTheParticlesDown) {
    ParticleBurst* b = Make(3, 2.0f);
    // With no starting speed, gravity alone moves the particles, whatever direction each was
    // given.
    b->SetSpeed(0.0f);
    b->SetGravity(10.0f);
    b->GetTransform().SetPosition({0, 5, 0});
    b->Play();
    // Two equal steps reveal the order of integration: updating velocity first gives 5 - 2.5 - 5 =
    // -2.5, while moving first would give 5 - 0 - 2.5 = 2.5.
    b->Advance(0.5f);
    b->Advance(0.5f);
    for (const auto& p : b->Particles()) {
        EXPECT_FLOAT_EQ(p.velocity.y, -10.0f);
        // Stepped each half second at 5, then 10 units per second of fall.
        EXPECT_FLOAT_EQ(p.position.y, 5.0f - 2.5f - 5.0f);
        EXPECT_FLOAT_EQ(p.position.x, 0.0f);
    }
}

TEST_F(ParticleBurstTest, DirectionsStayInsideTheConeAroundTheObjectsUp) {
    for (const float spread : {0.0f, 30.0f, 90.0f, 180.0f}) {
        ParticleBurst* b = Make(200, 1.0f);
        b->SetSpread(spread);
        b->SetSpeed(2.0f);
        b->GetTransform().SetEulerAngles({0, 0, 90}); // up now points along -x
        b->Play();
        const Vec3 axis = b->GetTransform().Up();
        float widest = 0.0f;
        for (const auto& p : b->Particles()) {
            EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // gives NaN, so it is clamped first.
            const float angle =
                glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(p.velocity), axis), -1.0f, 1.0f)));
            EXPECT_LE(angle, spread + 0.05f) << spread;
            widest = std::max(widest, angle);
        }
        // The upper bound alone would pass if all particles flew straight along the axis. For a
        // spread of 30 the widest of the 200 must reach at least 24 degrees.
        EXPECT_GE(widest, spread * 0.8f) << "the cone is filled out to its edge, spread " << spread;
    }
}

TEST_F(ParticleBurstTest, ColourRunsFromStartToEndOverTheLife) {
    ParticleBurst* b = Make(1, 1.0f);
    b->SetColors({1, 0, 0, 1}, {0, 0, 1, 0});
    EXPECT_EQ(b->ColorAt(0.0f), Color(1, 0, 0, 1));
    EXPECT_EQ(b->ColorAt(0.5f), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(b->ColorAt(1.0f), Color(0, 0, 1, 0));
    b->Play();
    // Two quarter-second steps bring the particle to age 0.5 of a life of 1.0. These values are
    // exact in binary, so the colours can be compared exactly.
    b->Advance(0.25f);
    b->Advance(0.25f);
    EXPECT_EQ(b->ColorOf(b->Particles().at(0)), Color(0.5f, 0, 0.5f, 0.5f));
}

TEST_F(ParticleBurstTest, ActivatingTheObjectPlaysTheBurstEachTime) {
    SceneObject* effect = World().CreateObject("Effect");
    effect->SetActive(false);
    auto* b = effect->AddComponent<ParticleBurst>();
    // Play-on-enable keeps its default here, unlike in Make, so activation alone must start the
    // burst.
    b->SetCount(12);
    runtime->Step();
    EXPECT_EQ(b->AliveCount(), 0);
    for (int time = 1; time <= 3; ++time) {
        effect->SetActive(true);
        // The particles exist as soon as SetActive returns, before any step has run.
        EXPECT_EQ(b->AliveCount(), 12) << time;
        EXPECT_EQ(ParticleBurst::BurstsPlayed(), time);
        runtime->Step();
        effect->SetActive(false);
        EXPECT_EQ(b->AliveCount(), 0) << "a deactivated effect's particles vanish";
    }
    b->SetPlayOnEnable(false);
    effect->SetActive(true);
    EXPECT_EQ(b->AliveCount(), 0);
    EXPECT_EQ(runtime->BuildReport()["particles"]["bursts_played"], 3);
}

TEST_F(ParticleBurstTest, BurstsRepeatExactlyAndEachPlayDiffers) {
    ParticleBurst* a = Make(5);
    ParticleBurst* b = Make(5);
    a->Play();
    b->Play();
    // This is a copy, because `a` plays again below and its first velocities are still needed for
    // comparison.
    const auto first = a->Particles();
    // Two bursts with equal settings start with the same velocities on their first play, while a
    // second play of the same burst gives others.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].velocity, b->Particles()[i].velocity);
    a->Play();
    EXPECT_NE(first[0].velocity, a->Particles()[0].velocity);
}

TEST_F(ParticleBurstTest, ALoopingBurstStartsAgainWhenItEnds) {
    ParticleBurst* b = Make(4, 0.25f);
    b->SetLoop(true);
    b->Play();
    // With a life of 0.25 and steps of 0.1, the burst passes its end on the third step at 0.3 and
    // starts again; the fourth step falls within the second burst.
    for (int i = 0; i < 4; ++i)
        b->Advance(0.1f);
    EXPECT_EQ(b->AliveCount(), 4);
    EXPECT_EQ(ParticleBurst::BurstsPlayed(), 2);
}

TEST_F(ParticleBurstTest, DrawListHoldsOneColouredDotPerParticle) {
    ParticleBurst* b = Make(7, 1.0f);
    b->SetSize(0.3f);
    b->SetColors({0, 1, 0, 1}, {0, 1, 0, 1});
    b->Play();
    World().CreateObject("Camera")->AddComponent<Camera>();
    gfx::WorldDrawer drawer;
    gfx::DrawList list;
    drawer.Fill(World(), runtime->GetAssets(), list);
    ASSERT_EQ(list.particles.size(), 7u);
    EXPECT_EQ(list.particles[0].color, Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(list.particles[0].size, 0.3f);
}

// One rejected input: the JSON object given as the component's fields, and text that the error
// message must contain.
struct BadField {
    const char* fields;
    const char* expected;
};

TEST_F(ParticleBurstTest, BadFieldsAreRejectedNamingTheField) {
    // Several values sit just outside their range, such as 1001 and 0 for the count. 1e300 is a
    // valid double but too large for a float, so it counts as not finite.
    const BadField cases[] = {
        {R"({"_count": 1001})", "fields._count: must be from 1 to 1000 particles"},
        {R"({"_count": 0})", "fields._count: must be from 1 to 1000 particles"},
        {R"({"_lifetime": 0})", "fields._lifetime: must be greater than 0 and at most 60 seconds"},
        {R"({"_lifetime": 100})", "fields._lifetime: must be greater than 0 and at most 60 seconds"},
        {R"({"_speed": -1})", "fields._speed: must not be negative"},
        {R"({"_spread": 181})", "fields._spread: must be from 0 to 180 degrees"},
        {R"({"_size": 0})", "fields._size: must be greater than 0 and at most 10 units"},
        {R"({"_gravity": 1e300})", "fields._gravity: expected a finite number"},
        {R"({"_startColor": [1, 0]})", "fields._startColor"},
    };
    for (const BadField& c : cases) {
        const std::string json =
            std::string(R"({"objects":[{"components":[{"type":"ParticleBurst","fields":)") + c.fields +
            "}]}]}";
        SceneLoader loader(World(), runtime->GetAssets());
        try {
            loader.LoadScene(Json::parse(json), "fx.json", World().AddScene("fx"));
            ADD_FAILURE() << "accepted " << c.fields;
        } catch (const DataError& e) {
            const std::string msg = e.what();
            // rfind with position 0 can match only at the very start, so the message must begin
            // with the file name.
            EXPECT_EQ(msg.rfind("fx.json: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        }
    }
    ParticleBurst* b = Make();
    // Setters called from code throw std::invalid_argument, where the loader throws DataError with
    // the file and field path.
    EXPECT_THROW(b->SetCount(5000), std::invalid_argument);
    try {
        b->SetSpread(-1.0f);
        ADD_FAILURE() << "a negative spread is accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ParticleBurst _spread: must be from 0 to 180 degrees");
    }
    // Make does not set the spread, so 45 is the component's default.
    EXPECT_EQ(b->Spread(), 45.0f) << "a rejected value leaves the old one";
}

} // namespace
} // namespace engine
