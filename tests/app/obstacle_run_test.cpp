// The real program, headless, plays a level of tests/fixtures/obstacles from an input script: the rock
// smashes the wall, the scissors cut the rope and the paper slides through the slit, the forms switched with
// the Q, E and W keys in between. The trace holds each sequence's steps at their times, within one frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "tests/support/runtime_fixture.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Step {
    const char* name;
    double time; // after the sequence's start
};

const std::map<std::string, std::vector<Step>> kSteps = {
    {"WallInteractionHandler",
     {{"Start", 0},
      {"A: land", 0.25},
      {"B: rear up", 0.5},
      {"C: close-up", 0.75},
      {"D: impact", 1.05},
      {"E: recover", 1.75},
      {"F: face on", 1.85},
      {"G: settle", 1.85},
      {"H: release", 1.95},
      {"D2: clear pieces", 3.05}}},
    {"RopeInteractionHandler",
     {{"Start", 0},
      {"A: land", 0.25},
      {"B: rear up", 0.5},
      {"C: close-up", 0.75},
      {"D: cut", 1.05},
      {"E: recover", 1.75},
      {"F: face on", 1.85},
      {"G: settle", 1.85},
      {"H: release", 1.95}}},
    {"SlitInteractionHandler",
     {{"Start", 0},
      {"A: line up", 0.25},
      {"B: pass through", 0.5},
      {"C: come out", 1.0},
      {"D: settle", 1.1},
      {"E: release", 1.2}}},
};

TEST(ObstacleRunTest, RockScissorsAndPaperPassTheWallTheRopeAndTheSlitWithTheirStepsOnTime) {
    testsupport::TempDir dir;
    const auto report = dir.Path() / "r.json";
    const auto trace = dir.Path() / "t.json";
    const std::string cmd = std::string(FORMHAND_BIN_DIR) +
                            "/formhand --headless --assets tests/fixtures/obstacles --input "
                            "tests/fixtures/obstacles/pass_all.json --data-dir " +
                            dir.Path().string() + " --report " + report.string() + " --trace " +
                            trace.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const auto r = nlohmann::json::parse(std::ifstream(report));
    const auto t = nlohmann::json::parse(std::ifstream(trace));

    EXPECT_EQ(r["log"]["error"], 0);
    EXPECT_EQ(r["log"]["warning"], 0);
    std::vector<int> haptics;
    for (const auto& h : r["haptics"])
        haptics.push_back(h["kind"].get<int>());
    EXPECT_EQ(haptics, (std::vector<int>{5, 8, 8}));
    EXPECT_EQ(r["sequences"]["started"], 3);
    EXPECT_EQ(r["sequences"]["ended_early"], 0);
    EXPECT_GT(r["game"]["player"]["position"][2].get<double>(), 27.0) << "past the slit";

    // The order of what happened: each form chosen, then the obstacle it passes; never a knock-back.
    std::vector<std::string> story;
    std::map<std::string, std::map<std::string, double>> marks; // sequence -> step -> time
    for (const auto& e : t["traceEvents"]) {
        const std::string name = e.value("name", "");
        const double time = e.value("ts", 0.0) / 1e6;
        if (name == "knock-back")
            story.push_back(name);
        if (name == "form change") {
            const std::string form = e["args"]["form"];
            if (story.empty() || story.back() != form)
                story.push_back(form);
        }
        if (e.value("cat", "") == "sequence") {
            const std::string sequence = e["args"]["sequence"];
            const std::string step = e["args"]["step"];
            if (step == "Start")
                story.push_back(sequence);
            marks[sequence][step] = time;
        }
    }
    EXPECT_EQ(story, (std::vector<std::string>{"Rock", "WallInteractionHandler", "Scissors",
                                               "RopeInteractionHandler", "Paper", "SlitInteractionHandler"}));
    for (const auto& [sequence, steps] : kSteps) {
        ASSERT_EQ(marks[sequence].size(), steps.size()) << sequence;
        const double start = marks[sequence]["Start"];
        for (const Step& s : steps) {
            ASSERT_TRUE(marks[sequence].count(s.name)) << sequence << ": " << s.name;
            EXPECT_NEAR(marks[sequence][s.name] - start, s.time, kFrame + 1e-6) << sequence << ": " << s.name;
        }
    }
}

} // namespace
