/*
 * Checks coroutine sequences against a running runtime. StartSequence checks the watched objects
 * and runs the body at once up to its first wait; later frames resume it when a tween, a real-time
 * delay or a group of branches ends. Steps go into the runtime's trace, from which StepFrames and
 * StepNames read back when and in what order they ran. Other tests destroy objects, kill tweens,
 * throw or shut the runtime down mid-wait, then count freed frames through FrameProbe and compare
 * the log with the single line expected, or none at shutdown.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/diag/log.h"
#include "engine/sequence/sequence.h"
#include "engine/standard/standard_runtime.h"
#include "engine/tween/tween.h"
#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"

namespace {

using engine::All;
using engine::Handle;
using engine::LogLevel;
using engine::RealDelay;
using engine::SceneObject;
using engine::Sequence;
using engine::Step;
using engine::Watch;

engine::TweenManager& Tweens() {
    return engine::Runtime::Current().GetTweens();
}
uint64_t Frame() {
    return engine::GameTime().frameCount;
}

// The frame of every step a sequence marked in the trace, by step name.
std::map<std::string, uint64_t> StepFrames(engine::Runtime& rt, const std::string& sequence) {
    // Keyed by step name, so a step marked twice keeps just its latest frame. The category is
    // tested first because the args fields are read from sequence events only.
    std::map<std::string, uint64_t> out;
    for (const auto& e : rt.GetTrace().Events())
        if (e.value("cat", "") == "sequence" && e["args"]["sequence"] == sequence)
            out[e["args"]["step"].get<std::string>()] = e["args"]["frame"].get<uint64_t>();
    return out;
}
std::vector<std::string> StepNames(engine::Runtime& rt, const std::string& sequence) {
    // Keeps trace order and repeated names, which the map in StepFrames loses; use it to check
    // order or to count steps.
    std::vector<std::string> out;
    for (const auto& e : rt.GetTrace().Events())
        if (e.value("cat", "") == "sequence" && e["args"]["sequence"] == sequence)
            out.push_back(e["args"]["step"].get<std::string>());
    return out;
}

// Counts its destruction: a sequence's working record is freed with its frame.
struct FrameProbe {
    // Borrowed from the test body, so the counter must still exist when the coroutine frame
    // holding the probe is freed.
    int* destroyed;
    ~FrameProbe() { ++*destroyed; }
};

using SequenceTest = testsupport::RuntimeTest;

// ---- Timeline
// ----------------------------------------------------------------------------------------------

Sequence AfterTween(engine::Tween tween, uint64_t* frame) {
    // A tween that has already ended does not suspend here, so the frame is then written during
    // StartSequence itself.
    co_await tween;
    *frame = Frame();
    co_await Step("after");
}

// Completion callback and sequence wait on the same tween. Each writes down the frame it ran in,
// and the two must be equal: a sequence resumed one step later would leave resumed at completed +
// 1.
TEST_F(SequenceTest, AStepAfterATweenRunsInTheFrameOfItsCompletion) {
    SceneObject* hand = World().CreateObject("Hand");
    uint64_t completed = 0, resumed = 0;
    std::vector<std::string> order;
    engine::Tween lift = runtime->GetTweens().MoveY(*hand, 0.5f, 0.25f).OnComplete([&] {
        completed = Frame();
        order.push_back("OnComplete");
    });
    engine::StartSequence("Lift", AfterTween(lift, &resumed));
    EXPECT_EQ(runtime->GetSequences().Count(), 1u);
    while (completed == 0 && Frame() < 100)
        runtime->Step();
    ASSERT_NE(completed, 0u);
    EXPECT_EQ(resumed, completed); // the same frame, right after the completion
    EXPECT_EQ(StepFrames(*runtime, "Lift").at("after"), completed);
    EXPECT_EQ(hand->GetTransform().Position().y, 0.5f);
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
}

Sequence AfterDelay(float seconds, std::vector<std::string>* order, uint64_t* frame) {
    co_await RealDelay{seconds};
    *frame = Frame();
    order->push_back("sequence");
}

// The same 1.5 s wait is made three times, the sequence's between two delayed calls. Nothing may
// have fired after 1.4 s and all three must have after 1.6 s; were the waits scaled by 0.25, they
// would take 6 s.
TEST_F(SequenceTest, ARealDelayLandsLikeADelayedCallOfTheSameLength) {
    runtime->GetTime().timeScale = 0.25f; // real time: the scale changes nothing
    std::vector<std::string> order;
    uint64_t called = 0, resumed = 0;
    runtime->GetTweens().DelayedCall(1.5f, [&] {
        called = Frame();
        order.push_back("delayed call");
    });
    // The body runs to its delay inside this call, which gives its wait a place between the
    // delayed calls made before and after it.
    engine::StartSequence("Wait", AfterDelay(1.5f, &order, &resumed));
    runtime->GetTweens().DelayedCall(1.5f, [&] { order.push_back("later delayed call"); });
    runtime->RunSeconds(1.4);
    EXPECT_EQ(called, 0u);
    EXPECT_EQ(resumed, 0u);
    runtime->RunSeconds(0.2);
    ASSERT_NE(called, 0u);
    EXPECT_EQ(resumed, called);
    EXPECT_NEAR(runtime->GetTime().unscaledTime, 1.6, 0.02);
    // Among calls due in the same frame, in the order they were made.
    EXPECT_EQ(order, (std::vector<std::string>{"delayed call", "sequence", "later delayed call"}));
}

// The brick-wall chain of the game twice: once as chained completions and delayed calls, once as a
// sequence. Every step lands in the same frame.
struct Chain {
    std::map<std::string, uint64_t> frames;
    void Mark(const std::string& step) { frames[step] = Frame(); }
};

// Starts the jump and returns; the rest happens in callbacks that hold references, so the hand,
// the model and the record must outlive the run. Two chains leave A. Counted from A, one marks B
// at 0.25 s, C at 0.5, D at 0.8 and D2 at 2.8; the other marks E at 1.5, F and G at 1.6 and H at
// 1.7.
void ChainedWall(SceneObject& hand, SceneObject& model, Chain& c) {
    auto& tw = Tweens();
    c.Mark("start");
    tw.LocalJump(hand, {0, 0, 3}, 0.5f, 1, 0.25f).OnComplete([&] {
        c.Mark("A");
        tw.MoveY(model, 0.5f, 0.25f).OnComplete([&] {
            c.Mark("B");
            tw.LocalRotate(model, {80, 0, 0}, 0.25f).OnComplete([&] {
                c.Mark("C");
                tw.DelayedCall(0.3f, [&] {
                    c.Mark("D");
                    tw.LocalMove(hand, {0, 0, 4}, 0.25f);
                    tw.DelayedCall(2.0f, [&] { c.Mark("D2"); });
                });
            });
        });
        tw.DelayedCall(1.5f, [&] {
            c.Mark("E");
            tw.LocalRotate(model, {0, 0, 0}, 0.1f).OnComplete([&] { c.Mark("F"); });
            tw.MoveY(model, 0.0f, 0.1f).OnComplete([&] {
                c.Mark("G");
                tw.DelayedCall(0.1f, [&] { c.Mark("H"); });
            });
        });
    });
}

// The first chain from A, written straight down. The handles are copied into the coroutine frame
// and, unlike plain references, can tell after a wait that their object is gone.
Sequence Impact(Handle<SceneObject> hand, Handle<SceneObject> model) {
    auto& tw = Tweens();
    co_await tw.MoveY(*model, 0.5f, 0.25f);
    co_await Step("B");
    co_await tw.LocalRotate(*model, {80, 0, 0}, 0.25f);
    co_await Step("C");
    co_await RealDelay{0.3f};
    co_await Step("D");
    // Not awaited: the move runs alongside the 2 s delay, as in ChainedWall, so D2 comes 2 s after
    // D and not 2.25 s.
    tw.LocalMove(*hand, {0, 0, 4}, 0.25f);
    co_await RealDelay{2.0f};
    co_await Step("D2");
}
Sequence FaceOn(Handle<SceneObject> model) {
    co_await Tweens().LocalRotate(*model, {0, 0, 0}, 0.1f);
    co_await Step("F");
}
Sequence Settle(Handle<SceneObject> model) {
    co_await Tweens().MoveY(*model, 0.0f, 0.1f);
    co_await Step("G");
    co_await RealDelay{0.1f};
    co_await Step("H");
}
// The second chain from A. All starts both closing branches in the frame of E, as the callback
// does with its two tweens.
Sequence Recover(Handle<SceneObject> model) {
    co_await RealDelay{1.5f};
    co_await Step("E");
    co_await All(FaceOn(model), Settle(model));
}
Sequence SequencedWall(Handle<SceneObject> hand, Handle<SceneObject> model) {
    co_await Step("start");
    co_await Tweens().LocalJump(*hand, {0, 0, 3}, 0.5f, 1, 0.25f);
    co_await Step("A");
    // Both branches start in the frame of A and wait on their own; Impact is the longer, 2.8 s
    // against 1.7 s, so it decides when the sequence goes on.
    co_await All(Impact(hand, model), Recover(model));
    co_await Step("end");
}

TEST_F(SequenceTest, ASequenceKeepsTheFramesOfChainedCompletionsAndDelayedCalls) {
    SceneObject* hand1 = World().CreateObject("Hand 1");
    SceneObject* model1 = World().CreateObject("Model 1", hand1);
    SceneObject* hand2 = World().CreateObject("Hand 2");
    SceneObject* model2 = World().CreateObject("Model 2", hand2);
    Chain chained;
    ChainedWall(*hand1, *model1, chained);
    engine::StartSequence("Wall", Watch(hand2, model2), SequencedWall(hand2, model2));
    runtime->RunSeconds(3.5);
    std::map<std::string, uint64_t> sequenced = StepFrames(*runtime, "Wall");
    ASSERT_EQ(sequenced.size(), 11u);
    EXPECT_EQ(sequenced.at("end"), sequenced.at("D2")); // the later branch ends last
    sequenced.erase("end");
    EXPECT_EQ(sequenced, chained.frames);
    EXPECT_EQ(chained.frames.at("F"), chained.frames.at("G"));
    EXPECT_EQ(hand1->GetTransform().LocalPosition(), hand2->GetTransform().LocalPosition());
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    EXPECT_EQ(runtime->GetSequences().EndedEarly(), 0u);
}

// ---- Parallel branches
// -------------------------------------------------------------------------------------

Sequence Branch(std::string name, float tweenSeconds, float delaySeconds, Handle<SceneObject> o) {
    // A length of zero skips its wait altogether, so a branch given two zeros marks its step and
    // ends without suspending. The name is held by value, so the coroutine frame owns it across
    // the waits.
    if (tweenSeconds > 0.0f)
        co_await Tweens().MoveY(*o, 1.0f, tweenSeconds);
    if (delaySeconds > 0.0f)
        co_await RealDelay{delaySeconds};
    co_await Step(name);
}
Sequence TwoBranches(Handle<SceneObject> a, Handle<SceneObject> b) {
    co_await All(Branch("quick", 0.1f, 0.0f, a), Branch("slow", 0.0f, 0.5f, b));
    co_await Step("both");
    co_await All(Branch("at once 1", 0.0f, 0.0f, a), Branch("at once 2", 0.0f, 0.0f, b));
    co_await Step("then");
}

TEST_F(SequenceTest, AllRunsBranchesSideBySideAndGoesOnWhenTheLastEnds) {
    Handle<SceneObject> a = World().CreateObject("A");
    Handle<SceneObject> b = World().CreateObject("B");
    engine::StartSequence("Branches", Watch(a, b), TwoBranches(a, b));
    runtime->RunSeconds(1.0);
    const auto frames = StepFrames(*runtime, "Branches");
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_LT(frames.at("quick"), frames.at("slow"));
    EXPECT_EQ(frames.at("both"), frames.at("slow"));
    // Branches that never wait end at once, and the sequence goes on in the same frame.
    EXPECT_EQ(frames.at("then"), frames.at("slow"));
    // Five of the six steps share a frame, so it takes the trace order to show that the branches
    // run in argument order and before what follows them.
    EXPECT_EQ(StepNames(*runtime, "Branches"),
              (std::vector<std::string>{"quick", "slow", "both", "at once 1", "at once 2", "then"}));
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
}

// ---- Ending quietly
// ----------------------------------------------------------------------------------------

Sequence Duel(Handle<SceneObject> player, Handle<SceneObject> opponent, int* destroyed, bool* lastStepRan) {
    // Made when the body first runs and destroyed with the coroutine frame, whether the body ends
    // or is dropped at a wait. A sequence that never begins adds nothing to the count.
    FrameProbe probe{destroyed};
    co_await Tweens().MoveY(*player, 0.5f, 0.25f);
    co_await Step("rise");
    // With the rise at 0.25 s, the strike is due at about 1.25 s, so a test that destroys
    // something at 0.5 s does so during this wait.
    co_await RealDelay{1.0f};
    co_await Step("strike");
    opponent->GetTransform().SetLocalScale(engine::Vec3(0.4f));
    *lastStepRan = true;
}

TEST_F(SequenceTest, ASequenceWhoseHandIsDestroyedMidWayEndsWithOneLine) {
    Handle<SceneObject> player = World().CreateObject("Player_hand");
    Handle<SceneObject> opponent = World().CreateObject("Opponent_hand");
    int destroyed = 0;
    bool lastStepRan = false;
    engine::LogCapture log;
    const engine::SequenceId id = engine::StartSequence("PlayerWinInteraction", Watch(player, opponent),
                                                        Duel(player, opponent, &destroyed, &lastStepRan));
    EXPECT_TRUE(runtime->GetSequences().IsRunning(id));
    runtime->RunSeconds(0.5); // risen, waiting for the strike
    EXPECT_EQ(StepNames(*runtime, "PlayerWinInteraction"), std::vector<std::string>{"rise"});
    World().Destroy(opponent.Get()); // at the end of this frame
    runtime->Step();
    // This step checked the watch while the object still lived and destroyed it at its end, so
    // nothing is reported yet.
    EXPECT_EQ(log.Lines().size(), 0u);
    runtime->Step(); // the next frame's watch check
    EXPECT_FALSE(runtime->GetSequences().IsRunning(id));
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    EXPECT_EQ(destroyed, 1); // the working record went with the frame
    // Runs past 1.25 s, when the strike was due, to show that the dropped delay wakes nothing and
    // no second line is logged.
    runtime->RunSeconds(2.0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Message);
    EXPECT_EQ(log.Lines()[0].text,
              "Sequence \"PlayerWinInteraction\" ended: Opponent_hand (SceneObject) is gone");
    EXPECT_FALSE(lastStepRan);
    EXPECT_EQ(StepNames(*runtime, "PlayerWinInteraction"), std::vector<std::string>{"rise"});
    EXPECT_EQ(runtime->GetSequences().EndedEarly(), 1u);
}

// The wake-up itself must check the watch: a check at the start of the frame would still find the
// opponent alive, since it dies in a completion callback of the same tween phase.
TEST_F(SequenceTest, AHandDestroyedInTheFrameOfAWakeUpIsSeenBeforeTheStepRuns) {
    Handle<SceneObject> player = World().CreateObject("Player_hand");
    Handle<SceneObject> opponent = World().CreateObject("Opponent_hand");
    int destroyed = 0;
    bool lastStepRan = false;
    engine::LogCapture log;
    // Made first, so its completion runs just before the sequence's tween, of the same length, wakes it.
    runtime->GetTweens().MoveY(*opponent, 0.2f, 0.25f).OnComplete([&] {
        World().DestroyImmediate(opponent.Get());
    });
    engine::StartSequence("PlayerWinInteraction", Watch(player, opponent),
                          Duel(player, opponent, &destroyed, &lastStepRan));
    runtime->RunSeconds(2.0);
    EXPECT_TRUE(opponent.IsEmpty());
    EXPECT_TRUE(StepNames(*runtime, "PlayerWinInteraction").empty()); // not even "rise"
    EXPECT_FALSE(lastStepRan);
    EXPECT_EQ(log.CountExact("Sequence \"PlayerWinInteraction\" ended: Opponent_hand (SceneObject) is gone"),
              1u);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(destroyed, 1);
}

Sequence LevelDuel(Handle<SceneObject> player, int* destroyed, bool* lastStepRan) {
    FrameProbe probe{destroyed};
    co_await Tweens().MoveY(*player, 0.5f, 0.25f);
    co_await Step("rise");
    co_await RealDelay{1.0f};
    co_await Step("strike");
    // Found by name: without the watch this would reach the next level's object.
    engine::TheWorld().FindObject("Level thing")->GetTransform().SetLocalScale(engine::Vec3(0.4f));
    *lastStepRan = true;
}

// Unloading and loading happen between two steps, so a new object with the same name already
// stands there when the sequence is next checked. The watch on the old component is what tells the
// two apart.
TEST_F(SequenceTest, ASequenceWhoseSceneIsUnloadedMidWayEndsWithOneLineAndSparesTheNextLevel) {
    runtime->GetScenes().ReadBuildList();
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Level"));
    SceneObject* thing = World().FindObject("Level thing");
    ASSERT_NE(thing, nullptr);
    Handle<coretest::Probe> opponent = thing->GetComponent<coretest::Probe>();
    ASSERT_TRUE(opponent);
    Handle<SceneObject> player = World().CreateObject("Player_hand");
    // Keeps the player through the unload, so the loss of the opponent alone ends the sequence.
    World().MarkPersistent(player.Get());
    int destroyed = 0;
    bool lastStepRan = false;
    engine::LogCapture log;
    engine::StartSequence("PlayerWinInteraction", Watch(player, opponent),
                          LevelDuel(player, &destroyed, &lastStepRan));
    runtime->RunSeconds(0.5);
    ASSERT_TRUE(runtime->GetScenes().UnloadScene("Level"));
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Level")); // the next level, in the same frame
    SceneObject* next = World().FindObject("Level thing");
    ASSERT_NE(next, nullptr);
    runtime->RunSeconds(2.0);
    EXPECT_FALSE(lastStepRan);
    EXPECT_EQ(next->GetTransform().LocalScale(), engine::Vec3(1.0f));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Message);
    EXPECT_EQ(log.Lines()[0].text,
              "Sequence \"PlayerWinInteraction\" ended: Level thing (Formhand.Tests.Probe) is gone");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
}

Sequence Shrink(Handle<SceneObject> model, bool* after) {
    co_await Tweens().Scale(*model, 0.4f, 0.5f);
    co_await Step("shrunk");
    *after = true;
}

// The model is not watched; its hand is, and that stays alive. The end has to come from the tween,
// which loses its target 0.2 s into its 0.5 s.
TEST_F(SequenceTest, ASequenceWhoseTweenTargetDiesEndsWithOneLine) {
    SceneObject* hand = World().CreateObject("Opponent_hand");
    Handle<SceneObject> model = World().CreateObject("Opponent_model", hand);
    bool after = false;
    engine::LogCapture log;
    engine::StartSequence("PaperWrap", Watch(hand), Shrink(model, &after)); // the model itself is not watched
    runtime->RunSeconds(0.2);
    World().DestroyImmediate(model.Get());
    runtime->Step();
    EXPECT_EQ(runtime->GetSequences().Count(), 0u); // ended by the tween phase, not left waiting
    runtime->RunSeconds(1.0);
    EXPECT_FALSE(after);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Message);
    EXPECT_EQ(
        log.Lines()[0].text,
        "Sequence \"PaperWrap\" ended: Opponent_model (SceneObject), the target of the tween it waited on, "
        "is gone");
    EXPECT_TRUE(StepNames(*runtime, "PaperWrap").empty());
}

TEST_F(SequenceTest, ASequenceWhoseTweenIsKilledEndsWithOneLine) {
    Handle<SceneObject> model = World().CreateObject("Model");
    bool after = false;
    engine::LogCapture log;
    engine::StartSequence("Shrink", Watch(model), Shrink(model, &after));
    runtime->RunSeconds(0.2);
    // The model lives on, so the watch has nothing to report and the line gives the kill as the
    // reason.
    runtime->GetTweens().KillAll(*model);
    runtime->RunSeconds(1.0);
    EXPECT_FALSE(after);
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Sequence \"Shrink\" ended: the tween it waited on was killed");
}

Sequence Stale(Handle<SceneObject> gone, bool* after) {
    // Waiting first moves the throw out of StartSequence and into a later step of the runtime.
    co_await RealDelay{0.1f};
    gone->SetName("x"); // throws MissingReference
    *after = true;
}

TEST_F(SequenceTest, AnExceptionEndsTheSequenceWithOneErrorLine) {
    Handle<SceneObject> gone = World().CreateObject("Gone");
    World().DestroyImmediate(gone.Get());
    bool after = false;
    engine::LogCapture log;
    engine::StartSequence("Stale", Stale(gone, &after)); // not watched: nothing stops it before the throw
    runtime->RunSeconds(0.5);
    EXPECT_FALSE(after);
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text,
              "Exception in sequence \"Stale\": a reference to an object that no longer exists was used");
}

Sequence Forever(std::string name, int* destroyed, Handle<SceneObject> o) {
    FrameProbe probe{destroyed};
    // Never leaves the loop by itself, so a test has to end it from outside. One round takes about
    // 0.3 s, a 0.2 s delay and a 0.1 s tween.
    for (int i = 0;; ++i) {
        co_await RealDelay{0.2f};
        co_await Tweens().MoveY(*o, static_cast<float>(i), 0.1f);
        co_await Step(name);
    }
}
Sequence TwoForevers(int* destroyed, Handle<SceneObject> a, Handle<SceneObject> b) {
    FrameProbe probe{destroyed};
    co_await All(Forever("a", destroyed, a), Forever("b", destroyed, b));
}

TEST_F(SequenceTest, ABranchThatLosesItsObjectEndsTheWholeSequence) {
    Handle<SceneObject> a = World().CreateObject("A");
    Handle<SceneObject> b = World().CreateObject("B");
    int destroyed = 0;
    engine::LogCapture log;
    engine::StartSequence("Pair", Watch(a, b), TwoForevers(&destroyed, a, b));
    runtime->RunSeconds(1.0);
    const size_t before = StepNames(*runtime, "Pair").size();
    // Three rounds of 0.3 s fit in 1 s, so the two branches mark about six steps; the bound leaves
    // room for waits rounded up to whole frames.
    EXPECT_GT(before, 4u);
    World().DestroyImmediate(b.Get());
    runtime->RunSeconds(1.0);
    EXPECT_EQ(StepNames(*runtime, "Pair").size(), before); // branch "a" stopped too
    EXPECT_EQ(destroyed, 3);                               // the body's frame and both branches'
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
}

Sequence DestroysItsOwn(Handle<SceneObject> player, Handle<SceneObject> opponent, bool* after) {
    // Must come before the destruction: with the opponent still watched, the sequence would end at
    // the next check instead of reaching its step.
    co_await engine::Unwatch(opponent);
    engine::TheWorld().DestroyImmediate(opponent.Get());
    co_await RealDelay{0.1f};
    co_await Step("after");
    SceneObject* late = engine::TheWorld().CreateObject("Late");
    // Watching after the start puts the new object under the same rule; destroying it ends the
    // sequence during the next delay.
    co_await Watch(late);
    engine::TheWorld().DestroyImmediate(late);
    co_await RealDelay{0.1f};
    *after = true; // not reached: "Late" is watched and gone
    (void)player;
}

TEST_F(SequenceTest, WatchedObjectsCanBeAddedAndLetGoOnTheWay) {
    Handle<SceneObject> player = World().CreateObject("P");
    Handle<SceneObject> opponent = World().CreateObject("O");
    bool after = false;
    engine::LogCapture log;
    engine::StartSequence("Own", Watch(player, opponent), DestroysItsOwn(player, opponent, &after));
    runtime->RunSeconds(0.5);
    EXPECT_EQ(StepNames(*runtime, "Own"), std::vector<std::string>{"after"});
    EXPECT_FALSE(after);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Sequence \"Own\" ended: Late (SceneObject) is gone");
}

// A body does not start by being called: StartSequence receives it suspended, checks the watch and
// frees it unrun.
TEST_F(SequenceTest, ASequenceWatchingAnObjectAlreadyGoneNeverRuns) {
    Handle<SceneObject> player = World().CreateObject("P");
    Handle<SceneObject> gone = World().CreateObject("Gone");
    World().DestroyImmediate(gone.Get());
    int destroyed = 0;
    bool lastStepRan = false;
    engine::LogCapture log;
    const engine::SequenceId id =
        engine::StartSequence("Late", Watch(player, gone), Duel(player, gone, &destroyed, &lastStepRan));
    EXPECT_NE(id, 0u);
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    EXPECT_EQ(destroyed, 0); // the body never began
    EXPECT_EQ(runtime->GetTweens().ActiveTweens(), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Sequence \"Late\" ended: an object already gone when it was watched");
}

// ---- The runtime's end
// -------------------------------------------------------------------------------------

TEST_F(SequenceTest, ShutdownDropsPendingSequencesWithoutALine) {
    Handle<SceneObject> a = World().CreateObject("A");
    Handle<SceneObject> b = World().CreateObject("B");
    int destroyed = 0;
    bool lastStepRan = false;
    engine::StartSequence("Duel", Watch(a, b), Duel(a, b, &destroyed, &lastStepRan));
    engine::StartSequence("Pair", Watch(a, b), TwoForevers(&destroyed, a, b));
    runtime->RunSeconds(0.5);
    EXPECT_EQ(runtime->GetSequences().Count(), 2u);
    engine::LogCapture log;
    runtime->Shutdown();
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
    // One probe from Duel and three from TwoForevers.
    EXPECT_EQ(destroyed, 4);
    // Their tweens and delayed calls may still come due: they wake nothing.
    runtime->RunSeconds(2.0);
    EXPECT_FALSE(lastStepRan);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(runtime->BuildReport()["sequences"]["started"], 2);
    EXPECT_EQ(runtime->BuildReport()["sequences"]["live"], 0);
}

TEST_F(SequenceTest, ARuntimeDestroyedWithPendingSequencesFreesThem) {
    Handle<SceneObject> a = World().CreateObject("A");
    Handle<SceneObject> b = World().CreateObject("B");
    int destroyed = 0;
    engine::StartSequence("Pair", Watch(a, b), TwoForevers(&destroyed, a, b));
    runtime->RunSeconds(0.3);
    engine::LogCapture log;
    runtime.reset();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(log.Lines().size(), 0u);
}

// ---- Ids with a generation
// ---------------------------------------------------------------------------------

TEST_F(SequenceTest, ATweenKeptAcrossRuntimesNeverNamesAnotherRuntimesTween) {
    // The first tween this test makes in this runtime, as fresh is in the next: a bare counter
    // would give both the same id.
    engine::Tween kept = runtime->GetTweens().MoveY(*World().CreateObject("Old"), 1.0f, 1.0f);
    EXPECT_TRUE(kept.IsActive());
    // Ends the old runtime before the new one is built; assignment alone would construct the
    // second while the first still lived.
    runtime.reset();
    runtime = std::make_unique<engine::StandardRuntime>(testsupport::ConfigFor("tests/fixtures/core", data));
    engine::Tween fresh = runtime->GetTweens().MoveY(*World().CreateObject("New"), 1.0f, 1.0f);
    EXPECT_NE(kept.Id(), fresh.Id());
    EXPECT_FALSE(kept.IsActive());
    // Both calls must do nothing. Had the delay reached the new tween, 5 s of waiting would keep
    // it from y = 1 within the 1.1 s run below.
    kept.Kill();
    kept.SetDelay(5.0f);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(runtime->GetTweens().WhenEnded(kept, [](engine::TweenEnd) {}));
    runtime->RunSeconds(1.1);
    EXPECT_EQ(World().FindObject("New")->GetTransform().Position().y, 1.0f); // not delayed by the stale id
}

TEST_F(SequenceTest, AStaleTweenIsNotWaitedFor) {
    SceneObject* o = World().CreateObject("O");
    engine::Tween done = runtime->GetTweens().MoveY(*o, 1.0f, 0.1f);
    runtime->RunSeconds(0.2);
    ASSERT_FALSE(done.IsActive());
    uint64_t resumed = 0;
    engine::StartSequence("Done", AfterTween(done, &resumed));
    EXPECT_EQ(resumed, Frame()); // went on at once
    EXPECT_EQ(runtime->GetSequences().Count(), 0u);
}

// ---- Many at once
// ------------------------------------------------------------------------------------------

Sequence Wander(Handle<SceneObject> hand, Handle<SceneObject> other, int seed, int* finished) {
    // The seed varies targets, lengths and order. Even seed + i takes two branches, odd a delay:
    // seed 7 starts with a delay of 0.01 * (7 % 7) = 0 s, seed 4 with a right branch whose 0.03 *
    // 0 s delay is skipped. Tweens last 0.05 to 0.09 s, so three rounds come to less than half a
    // second.
    auto& tw = Tweens();
    for (int i = 0; i < 3; ++i) {
        co_await tw.MoveY(*hand, static_cast<float>((seed + i) % 3),
                          0.05f + 0.01f * static_cast<float>(seed % 5));
        co_await Step("moved");
        if ((seed + i) % 2 == 0)
            co_await All(Branch("left", 0.05f, 0.02f, hand), Branch("right", 0.0f, 0.03f * i, other));
        else
            co_await RealDelay{0.01f * static_cast<float>(seed % 7)};
    }
    ++*finished;
}

TEST_F(SequenceTest, ManySequencesSurviveTheirObjectsDyingAtRandomMoments) {
    std::vector<Handle<SceneObject>> hands;
    for (int i = 0; i < 40; ++i)
        hands.emplace_back(World().CreateObject("Hand " + std::to_string(i)));
    int finished = 0;
    engine::LogCapture log;
    // Each sequence watches its own hand and the one seven further round the ring, so number 35
    // also watches hand 2, and one death can end two sequences.
    for (int i = 0; i < 40; ++i)
        engine::StartSequence("Wander", Watch(hands[i], hands[(i + 7) % 40]),
                              Wander(hands[i], hands[(i + 7) % 40], i, &finished));
    // A fixed start and wrapping unsigned arithmetic give the same series in each run, so a
    // failure can be repeated.
    uint32_t x = 12345;
    for (int frame = 0; frame < 90; ++frame) {
        x = x * 1664525u + 1013904223u;
        if (frame % 3 == 0) {
            // Bits above the lowest eight pick the hand; Get gives null for one already gone,
            // which is then passed over. The lowest bit picks how it dies: odd factor and odd
            // increment flip it each frame, so the tries, three frames apart, alternate between
            // the end of the frame and at once.
            SceneObject* victim = hands[(x >> 8) % 40].Get();
            if (victim && (x & 1))
                World().DestroyImmediate(victim);
            else if (victim)
                World().Destroy(victim);
        }
        runtime->Step();
    }
    const auto& seqs = runtime->GetSequences();
    EXPECT_EQ(seqs.Started(), 40u);
    EXPECT_EQ(seqs.Count(), 0u);
    EXPECT_EQ(static_cast<size_t>(finished) + seqs.EndedEarly(), 40u);
    EXPECT_GT(seqs.EndedEarly(), 0u);
    EXPECT_GT(finished, 0);
    EXPECT_EQ(log.CountOf(LogLevel::Message), seqs.EndedEarly());
    EXPECT_EQ(log.CountOf(LogLevel::Error), 0u);
}

} // namespace
