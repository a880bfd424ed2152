/*
 * Runs a few frames and inspects the spans the trace recorded: their order, nesting depth, times
 * and frame numbers. Frame spans sit at depth 0 with their parts below them, and a part is matched
 * to its frame by comparing time ranges. The tests also cover scene loads inside and outside a
 * frame, the exported JSON and a trace that is switched off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/diag/trace.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Span = engine::Trace::SpanRecord;

class TraceSpanTest : public testsupport::RuntimeTest {
protected:
    std::vector<Span> Frames() const {
        std::vector<Span> frames;
        for (const Span& s : runtime->GetTrace().Spans())
            if (std::string(s.name) == "frame")
                frames.push_back(s);
        return frames;
    }
    // The frame span that holds `s` whole, or null.
    const Span* Holder(const Span& s) const {
        // Both ends are inclusive: a frame from 1000 lasting 500 holds a span from 1200 lasting
        // 300, as both end at 1500.
        for (const Span& f : runtime->GetTrace().Spans())
            if (std::string(f.name) == "frame" && f.startMicros <= s.startMicros &&
                s.startMicros + s.durationMicros <= f.startMicros + f.durationMicros)
                return &f;
        return nullptr;
    }
};

TEST_F(TraceSpanTest, EachFrameIsOneSpanWithItsPartsNestedInsideInOrder) {
    ASSERT_TRUE(runtime->LoadMainScene());
    runtime->RunFrames(5);

    const std::vector<Span> frames = Frames();
    ASSERT_EQ(frames.size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frame numbers start at 1, so index 0 holds frame 1.
        EXPECT_EQ(frames[i].frame, static_cast<int64_t>(i + 1));
        EXPECT_EQ(frames[i].depth, 0);
        EXPECT_GE(frames[i].durationMicros, 0.0);
        // A frame starts no earlier than its time on the run's clock, and after the frame before.
        EXPECT_GE(frames[i].startMicros, (i + 1) * runtime->Config().frameDelta * 1e6 - 1.0);
        if (i > 0) {
            EXPECT_GE(frames[i].startMicros, frames[i - 1].startMicros + frames[i - 1].durationMicros);
        }
    }

    const std::vector<std::string> parts = {
        "first-frame calls",        "frame start", "physics",     "per-frame calls", "routines", "sequences",
        "tweens and delayed calls", "late calls",  "destruction", "drawing"};
    // Names are gathered per frame in recorded order, so the comparison at the end catches a part
    // that is missing, repeated or out of place.
    std::vector<std::vector<std::string>> partsByFrame(frames.size());
    int physicsSteps = 0;
    for (const Span& s : runtime->GetTrace().Spans()) {
        const std::string name = s.name;
        if (name == "frame")
            continue;
        if (name == "scene load" && s.depth == 0)
            continue; // the main scene loads before the first frame
        const Span* holder = Holder(s);
        ASSERT_NE(holder, nullptr) << name << " lies outside every frame";
        EXPECT_GE(s.depth, 1) << name;
        // Physics steps lie one level deeper than the parts and are counted over the whole run
        // instead of being listed per frame.
        if (name == "physics step") {
            EXPECT_EQ(s.depth, 2);
            ++physicsSteps;
        } else if (s.depth == 1) {
            partsByFrame[static_cast<size_t>(holder->frame - 1)].push_back(name);
        }
    }
    for (const auto& got : partsByFrame)
        EXPECT_EQ(got, parts);
    // One span for each physics step taken.
    const auto& time = runtime->GetTime();
    EXPECT_GT(physicsSteps, 0);
    // Adding 0.5 before the cast rounds to the nearest whole number; a quotient such as 3.9999
    // would otherwise be cut to 3.
    EXPECT_EQ(physicsSteps, static_cast<int>(time.fixedTime / time.fixedDeltaTime + 0.5));
}

TEST_F(TraceSpanTest, ASceneLoadIsASpanNamingItsSceneInsideTheFrameThatLoadsIt) {
    ASSERT_TRUE(runtime->LoadMainScene());
    // The load is requested before any frame runs and is carried out during frame 1, which is why
    // its span has depth 1 while the main scene's has depth 0.
    ASSERT_TRUE(runtime->GetScenes().LoadSceneAsync("Level"));
    runtime->RunFrames(2);

    std::vector<Span> loads;
    for (const Span& s : runtime->GetTrace().Spans())
        if (std::string(s.name) == "scene load")
            loads.push_back(s);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].scene, "Main");
    EXPECT_EQ(loads[0].depth, 0);
    EXPECT_EQ(loads[1].scene, "Level");
    EXPECT_EQ(loads[1].depth, 1);
    const Span* holder = Holder(loads[1]);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->frame, 1);
    // The main scene's load comes before the first frame and does not overlap it.
    EXPECT_LE(loads[0].startMicros + loads[0].durationMicros, Frames().front().startMicros);

    // Written as complete events that a viewer nests.
    int written = 0;
    const auto file = runtime->GetTrace().ToJson();
    // In the trace event format "X" marks a complete event, which carries its start and duration
    // in one record.
    for (const auto& e : file["traceEvents"])
        if (e["ph"] == "X" && e["name"] == "scene load") {
            ++written;
            EXPECT_TRUE(e["args"].contains("scene"));
        }
    EXPECT_EQ(written, 2);
}

TEST_F(TraceSpanTest, ADisabledTraceKeepsNoSpans) {
    // Tracing is switched off before the main scene loads, because that load would itself leave a
    // span.
    runtime->GetTrace().SetEnabled(false);
    ASSERT_TRUE(runtime->LoadMainScene());
    runtime->RunFrames(3);
    EXPECT_TRUE(runtime->GetTrace().Spans().empty());
}

} // namespace
