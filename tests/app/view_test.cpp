// The player's hand stays in view: the running camera keeps its drawn bounds inside the play area (below
// the level label, above the form buttons and the joystick at rest, inside the screen) through a
// knock-back and from the first frame of each level on, and the report counts the frames that show it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/game_report.h"
#include "engine/physics/body.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/singleton_startup.h"
#include "game/flow/game_manager.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/player.h"
#include "tests/support/run_program.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::Vec3;

// The duel levels of tests/fixtures/duels played from their main scene, as the program plays them.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime =
            std::make_unique<engine::StandardRuntime>(testsupport::ConfigFor("tests/fixtures/duels", data));
        TovrinTools::Core::DesignPatterns::AddSingletonStartupPasses(*runtime);
        ASSERT_TRUE(runtime->LoadMainScene());
        ASSERT_TRUE(StepUntilAPlayer());
    }
    formhand::Player* Player() { return runtime->GetWorld().FindFirst<formhand::Player>(); }
    bool StepUntilAPlayer() {
        for (int frame = 0; frame < 120 && !Player(); ++frame)
            runtime->Step();
        return Player() != nullptr;
    }
    void Place(formhand::HandStates form, const Vec3& at) {
        formhand::Player* p = Player();
        p->HandFormation->HandState = form;
        p->GetTransform().SetPosition(at);
        p->GetTransform().SetEulerAngles(Vec3(0.0f));
    }
    void Steer(engine::Vec2 direction) {
        runtime->GetWorld().FindFirst<formhand::MovementJoystick>()->JoystickVector = direction;
    }
    // Steps `seconds` of frames; fails at the first frame whose picture shows the hand outside the area.
    ::testing::AssertionResult InViewFor(double seconds, const std::function<void()>& eachFrame = {}) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            runtime->Step();
            if (eachFrame)
                eachFrame();
            if (!app::GameReport::HandInView())
                return ::testing::AssertionFailure()
                       << "the hand is drawn outside the play area at " << runtime->GetTime().time << " s";
        }
        return ::testing::AssertionSuccess();
    }

    testsupport::TempDir data;
    std::unique_ptr<engine::Runtime> runtime;
};

// A rock hand, the camera settled on it, walks into the idle opponent's draw zone and is thrown back six
// units a second.
TEST_F(ViewTest, AKnockBackKeepsTheHandInView) {
    Place(formhand::HandStates::Rock, {4, 0, 4});
    for (int frame = 0; frame < 180; ++frame)
        runtime->Step();
    Steer({0, 1});
    bool thrown = false;
    EXPECT_TRUE(InViewFor(3.0, [&] {
        thrown |= Player()->PlayerRigidbody->Velocity().z < -2.0f;
        if (thrown)
            Steer({0, 0});
    }));
    EXPECT_TRUE(thrown);
}

struct LevelStartCase {
    const char* name;
    std::function<void()> start;
};

class LevelStart : public ViewTest, public ::testing::WithParamInterface<LevelStartCase> {};

// The camera has followed the hand 60 units on; the next level starts with its hand at the origin.
TEST_P(LevelStart, TheNewLevelIsFramedFromItsFirstFrame) {
    Place(formhand::HandStates::Idle, {0, 0, 60});
    for (int frame = 0; frame < 240; ++frame)
        runtime->Step();
    GetParam().start();
    runtime->Step();
    ASSERT_TRUE(StepUntilAPlayer());
    EXPECT_TRUE(InViewFor(1.0));
}

INSTANTIATE_TEST_SUITE_P(View, LevelStart,
                         ::testing::Values(LevelStartCase{"Reloaded",
                                                          [] { formhand::GameManager::ReloadLevel(); }},
                                           LevelStartCase{"NextLevel",
                                                          [] {
                                                              formhand::GameManager::UnloadLevel();
                                                              formhand::GameManager::LoadLevel(true);
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Four lost duels, each ending in a knock-back, then the lose screen's button starts the level again.
TEST(ViewReportTest, TheReportCountsTheFramesThatShowTheHandOutsideThePlayArea) {
    testsupport::TempDir dir;
    const auto report = dir.Path() / "r.json";
    const auto r = testsupport::RunFormhand("--headless --assets tests/fixtures/duels --input "
                                            "tests/fixtures/duels/lose_four.json --data-dir " +
                                            dir.Path().string() + " --report " + report.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const nlohmann::json view = nlohmann::json::parse(std::ifstream(report))["view"];
    EXPECT_GT(view["frames"].get<int>(), 600);
    EXPECT_EQ(view["hand_outside"].get<int>(), 0);
}

} // namespace
