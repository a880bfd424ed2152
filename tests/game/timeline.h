#pragma once
// Timelines of the game's tests: step a runtime whole frames, act at given moments, and record every change
// of a sampled value with the time it was first seen; compare with the expected changes within one frame.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "game/hands/player.h"
#include "tests/support/runtime_fixture.h"

namespace gametest {

template <class T>
struct Change {
    double time; // seconds since the recording began
    T value;
};

inline constexpr double kFrame = 1.0 / 60.0;

using Moments = std::vector<std::pair<double, std::function<void()>>>;

// Steps whole frames for `seconds`, calling `at` (when given) once the clock has passed each of its moments,
// and records every change of `sample`, the first value at time 0.
template <class T>
std::vector<Change<T>> Record(engine::Runtime& runtime, double seconds, const std::function<T()>& sample,
                              Moments at = {}) {
    const auto now = [&] { return runtime.GetTime().time; };
    const double start = now();
    std::vector<Change<T>> out;
    size_t next = 0;
    auto take = [&] {
        const T v = sample();
        if (out.empty() || !(out.back().value == v))
            out.push_back({now() - start, v});
    };
    while (next < at.size() && at[next].first <= 0)
        at[next++].second();
    take();
    while (now() - start < seconds) {
        runtime.Step();
        while (next < at.size() && now() - start >= at[next].first - 1e-9)
            at[next++].second();
        take();
    }
    return out;
}

// Steps whole frames until `done` holds; false once `seconds` went by without it.
inline bool StepUntil(engine::Runtime& runtime, const std::function<bool()>& done, double seconds) {
    const double end = runtime.GetTime().time + seconds;
    while (!done()) {
        if (runtime.GetTime().time > end)
            return false;
        runtime.Step();
    }
    return true;
}

template <class T>
void ExpectTimeline(const std::vector<Change<T>>& actual, const std::vector<Change<T>>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].time, expected[i].time, kFrame + 1e-6) << "change " << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << "change " << i;
    }
}

// A scene of a fixture area loaded at once on fresh static state, with its player's hand found.
class SceneTest : public testsupport::RuntimeTest {
protected:
    SceneTest(std::string area, std::string scene) : RuntimeTest(std::move(area)), _scene(std::move(scene)) {}
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->GetScenes().ReadBuildList();
        ASSERT_TRUE(runtime->GetScenes().LoadSceneNow(_scene)) << Errors();
        player = World().FindFirst<formhand::Player>();
        ASSERT_NE(player, nullptr);
    }
    std::string Errors() const {
        std::string out;
        for (const auto& line : log.Texts(engine::LogLevel::Error))
            out += line + "\n";
        return out;
    }
    template <class T>
    std::vector<Change<T>> Record(double seconds, const std::function<T()>& sample, Moments at = {}) {
        return gametest::Record<T>(*runtime, seconds, sample, std::move(at));
    }

    engine::LogCapture log;
    formhand::Player* player = nullptr;

private:
    std::string _scene;
};

} // namespace gametest
