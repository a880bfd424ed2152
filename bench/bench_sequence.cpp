// 100 sequences of three chained 0.1 s tweens, started and run to their end through the frames, against the
// same chains written as OnComplete callbacks, the two in turns (goal: the sequences cost at most twice the
// callbacks).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "app/registration.h"
#include "bench/in_turns.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/sequence/sequence.h"
#include "engine/standard/standard_runtime.h"

namespace {

constexpr int kSequences = 100;

engine::RuntimeConfig BenchConfig() {
    static const bool registered = (app::RegisterAllTypes(), engine::Log::SetQuiet(true), true);
    (void)registered;
    engine::RuntimeConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand-bench";
    return cfg;
}

std::vector<engine::Handle<engine::SceneObject>> Hands(engine::Runtime& runtime) {
    std::vector<engine::Handle<engine::SceneObject>> hands;
    for (int i = 0; i < kSequences; ++i)
        hands.emplace_back(runtime.GetWorld().CreateObject("Hand " + std::to_string(i)));
    return hands;
}

engine::Sequence ThreeTweens(engine::Handle<engine::SceneObject> hand) {
    engine::TweenManager& tweens = engine::Runtime::Current().GetTweens();
    co_await tweens.MoveY(*hand, 0.5f, 0.1f);
    co_await engine::Step("risen");
    co_await tweens.LocalRotate(*hand, {80, 0, 0}, 0.1f);
    co_await engine::Step("tilted");
    co_await tweens.MoveY(*hand, 0.0f, 0.1f);
}

// Both in one runtime, in turns, each by the thread's CPU time, with the same hands: a turn starts the 100
// chains and steps the frames until the last has ended.
void BM_SequencesAgainstCallbacks100x3Tweens(benchmark::State& state) {
    engine::StandardRuntime runtime(BenchConfig());
    runtime.GetTrace().SetEnabled(false); // as in a run without --trace
    const auto hands = Hands(runtime);
    engine::TweenManager& tweens = runtime.GetTweens();
    int sequenceFrames = 0, callbackFrames = 0;
    bench::MeasureInTurns(
        state,
        {"sequences", 1,
         [&](int) {
             for (const auto& hand : hands)
                 engine::StartSequence("Bench", engine::Watch(hand), ThreeTweens(hand));
             while (runtime.GetSequences().Count() > 0) {
                 runtime.Step();
                 ++sequenceFrames;
             }
         }},
        {"callbacks", 1, [&](int) {
             int done = 0;
             for (const auto& hand : hands) {
                 engine::SceneObject* h = hand.Get();
                 tweens.MoveY(*h, 0.5f, 0.1f).OnComplete([&tweens, h, &done] {
                     tweens.LocalRotate(*h, {80, 0, 0}, 0.1f).OnComplete([&tweens, h, &done] {
                         tweens.MoveY(*h, 0.0f, 0.1f).OnComplete([&done] { ++done; });
                     });
                 });
             }
             while (done < kSequences) {
                 runtime.Step();
                 ++callbackFrames;
             }
         }});
    const double turns = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["sequence_frames"] = sequenceFrames / turns;
    state.counters["callback_frames"] = callbackFrames / turns;
}
BENCHMARK(BM_SequencesAgainstCallbacks100x3Tweens)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
