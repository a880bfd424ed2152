/*
 * Hits the hand through TakeADamage and checks what follows: the bar's fill and visibility over
 * time, the lose screen, the trace and the bar's place on screen. Bar joins visibility and fill in
 * one value, Read samples it from the scene, and the parameterized test compares the recorded
 * changes with an expected list. The scene must be loaded and stepped once beforehand, which the
 * fixture's SetUp does.
 */
#include "engine/diag/trace.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "tests/game/hands/hands_fixture.h"

namespace handstest {
namespace {

struct Bar {
    bool shown;
    float fill;
    // Fills less than 1e-4 apart count as equal, which absorbs the float rounding of fills reached
    // in steps of 0.1.
    bool operator==(const Bar& o) const { return shown == o.shown && std::abs(fill - o.fill) < 1e-4f; }
};
std::ostream& operator<<(std::ostream& out, const Bar& b) {
    return out << (b.shown ? "shown " : "hidden ") << b.fill;
}

class HealthTest : public HandsTest {
protected:
    Bar Read() {
        auto* fill = Object("Fill").GetComponent<engine::Image>();
        // The fill is read even while the bar is hidden, so the entry for hiding keeps the last
        // amount, such as 0.75 after one hit.
        return {health->IsShown() && fill->Enabled(), fill->FillAmount()};
    }
};

TEST_F(HealthTest, TheBarStartsHidden) {
    EXPECT_FALSE(health->IsShown());
    for (const char* image : {"Back", "Mask", "Fill"})
        EXPECT_FALSE(Object(image).GetComponent<engine::Image>()->Enabled()) << image;
    EXPECT_EQ(health->CurrentHP(), 1.0f);
}

struct HitCase {
    const char* name;
    std::vector<double> hits;
    std::vector<Change<Bar>> expected;
};

class HealthBarTimeline : public HealthTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HealthBarTimeline, DipsInThreeStepsSettlesAndHidesASecondAfterTheLastHit) {
    const HitCase& c = GetParam();
    std::vector<std::pair<double, std::function<void()>>> at;
    for (double t : c.hits)
        at.push_back({t, [&] { health->TakeADamage(); }});
    ExpectTimeline(Record<Bar>(
                       3.0, [&] { return Read(); }, at),
                   c.expected);
}

// One hit costs a quarter: the fill drops by 0.1 a frame from 1.0 to 0.7, below its target, then
// settles at 1.0 - 0.25 = 0.75. The second until hiding counts from the settling frame, three
// frames after the hit.
INSTANTIATE_TEST_SUITE_P(
    Hands, HealthBarTimeline,
    ::testing::Values(HitCase{"OneHit",
                              {0.0},
                              {{0.0, {true, 0.9f}},
                               {kFrame, {true, 0.8f}},
                               {2 * kFrame, {true, 0.7f}},
                               {3 * kFrame, {true, 0.75f}},
                               {3 * kFrame + 1.0, {false, 0.75f}}}},
                      // The second hit snaps the fill to 0.5 and dips from there; no hiding in between.
                      HitCase{"TwoHitsHalfASecondApart",
                              {0.0, 0.5},
                              {{0.0, {true, 0.9f}},
                               {kFrame, {true, 0.8f}},
                               {2 * kFrame, {true, 0.7f}},
                               {3 * kFrame, {true, 0.75f}},
                               {0.5, {true, 0.4f}},
                               {0.5 + kFrame, {true, 0.3f}},
                               {0.5 + 2 * kFrame, {true, 0.2f}},
                               {0.5 + 3 * kFrame, {true, 0.5f}},
                               {0.5 + 3 * kFrame + 1.0, {false, 0.5f}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, TheFourthHitLosesAndEveryHitIsTraced) {
    runtime->GetTrace().SetEnabled(true);
    for (int hit = 1; hit <= 3; ++hit) {
        health->TakeADamage();
        // Half a second lets the dip end before the next hit but is too short for the bar to hide.
        runtime->RunSeconds(0.5);
        EXPECT_FALSE(Shown("lose")) << "hit " << hit;
    }
    // Three hits have left 0.25, so this one brings the health to exactly 0.
    health->TakeADamage();
    EXPECT_EQ(health->CurrentHP(), 0.0f);
    EXPECT_TRUE(Shown("lose"));
    runtime->RunSeconds(1.1);
    EXPECT_FALSE(health->IsShown()); // the bar still dips and hides
    EXPECT_EQ(Read().fill, 0.0f);
    size_t hits = 0, failures = 0;
    for (const auto& e : runtime->GetTrace().Events()) {
        hits += e.value("name", "") == "hit";
        // The name is tested first, so args is read on haptic events alone; kind 3 is the pulse of
        // a lost level.
        failures += e.value("name", "") == "haptic" && e["args"]["kind"] == 3;
    }
    EXPECT_EQ(hits, 4u);
    EXPECT_EQ(failures, 1u);
}

TEST_F(HealthTest, TheBarFloatsAboveTheHandOnlyWhileShown) {
    engine::SceneObject& bar = health->Owner();
    const engine::Vec3 parked = bar.GetTransform().Position();
    player->GetTransform().SetPosition({1, 0, 2});
    runtime->Step();
    EXPECT_EQ(bar.GetTransform().Position(), parked);
    health->TakeADamage();
    runtime->Step();
    const engine::Vec3 s = engine::Camera::Main()->WorldToScreenPoint({1, 0, 2});
    const engine::Vec3 p = bar.GetTransform().Position();
    EXPECT_NEAR(p.x, s.x, 1e-2f);
    EXPECT_NEAR(p.y, s.y + 300.0f, 1e-2f);
}

} // namespace
} // namespace handstest
