/*
 * These tests drive an animator whose controller has two layers: one poses a finger from the idle,
 * rock and paper parameters, the other moves the model through a hop. The fixture builds a small
 * hand from inline scene data, and the tests set parameters, run frames at 60 a second and read
 * the bones back. They check blend timing, the taking back of bones moved by code, and how much
 * work a resting animator does. The last test needs no runtime: it reads malformed controllers and
 * compares each error with the full expected text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/anim/animator.h"
#include "engine/diag/log.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Animator;
using engine::Vec3;

// The pointers held here are borrowed from the loaded scene. They stay usable only while their
// objects exist, so a test that destroys one must not read it afterwards.
class AnimatorTest : public RuntimeFixture {
protected:
    void SetUp() override {
        Start("tests/fixtures/anim");
        engine::SceneLoader loader(W(), Rt().GetAssets());
        // Hand carries the Animator, and its bones are found by path below it. The names Model and
        // Finger must therefore match the path "Model/Finger" that the controller's poses use.
        const engine::Json doc = {
            {"objects",
             {{{"name", "Hand"},
               {"components", {{{"type", "Animator"}, {"fields", {{"_controller", "Hand"}}}}}},
               {"children", {{{"name", "Model"}, {"children", {{{"name", "Finger"}}}}}}}}}}};
        hand = loader.LoadScene(doc, "hand.json", W().ActiveScene()).front();
        animator = hand->GetComponent<Animator>();
        finger = &hand->GetTransform().Find("Model/Finger")->Owner();
        model = &hand->GetTransform().Find("Model")->Owner();
    }
    // Reads the local angle, so turning or moving a parent does not change the result. The tests
    // rely on this when they turn the model.
    float FingerPitch() const { return finger->GetTransform().LocalEulerAngles().x; }
    // Writes all three parameters in one call, so exactly one is true when `on` names one of them.
    // Setting only the new one would leave the old form's condition true as well. The change shows
    // once the animator next runs.
    void Form(const char* on) {
        for (const char* p : {"idle", "rock", "paper"})
            animator->SetBool(p, std::string(p) == on);
    }
    engine::SceneObject* hand = nullptr;
    engine::SceneObject* model = nullptr;
    engine::SceneObject* finger = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParameterHashesAreStableAndDistinct) {
    // The literal pins the hash itself: a different algorithm could still give distinct ids and
    // pass the check below, but not this one.
    EXPECT_EQ(Animator::StringToHash("rock"), 974867124);
    std::set<int> ids;
    for (const char* name :
         {"idle", "rock", "paper", "scissors", "hoping", "attack", "paper_pass", "take_damage"})
        ids.insert(Animator::StringToHash(name));
    // A set drops duplicates, so two names sharing an id would leave fewer than eight entries.
    EXPECT_EQ(ids.size(), 8u);
    // Nothing has called Form yet, so the true value comes from the loaded controller. The lookup
    // also goes through the id instead of the name.
    EXPECT_TRUE(animator->GetBool(Animator::StringToHash("idle")));
    engine::LogCapture log;
    animator->SetBool("jump", true);
    // The second identical call must add no second message, since the same text is counted below
    // and expected once.
    animator->SetBool("jump", true);
    EXPECT_FALSE(animator->GetBool("jump"));
    EXPECT_EQ(log.CountExact("Animator on \"Hand\": no parameter with the id " +
                             std::to_string(Animator::StringToHash("jump"))),
              1u);
}

TEST_F(AnimatorTest, ConditionsChooseTheStateAndTheBlendRunsItsTime) {
    // One frame is run before any parameter changes, so the blend measured below starts from Idle
    // and not from the animator's first frame.
    Rt().Step();
    EXPECT_EQ(animator->CurrentState(0), "Idle");
    EXPECT_EQ(animator->CurrentState(1), "Still");
    Form("rock");
    // 0.2 s at 60 frames a second: twelve frames.
    struct Case {
        int frames;
        float weight;
        float pitch;
    };
    // Rock bends the finger to 90 degrees from 0, so the pitch is 90 times the weight: 6 of 12
    // frames give 0.5 and 45 degrees, 11 give 82.5.
    const Case cases[] = {{1, 1.0f / 12, 7.5f}, {6, 0.5f, 45.0f}, {11, 11.0f / 12, 82.5f}, {12, 1.0f, 90.0f}};
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The case counts are totals since the change, so only the difference is run: 1, 5, 5 and
        // 1 frames, 12 together.
        Rt().RunFrames(c.frames - done);
        done = c.frames;
        // The state being entered counts as current from the first frame of the blend, not from
        // its end.
        EXPECT_EQ(animator->CurrentState(0), "Rock");
        EXPECT_NEAR(animator->TransitionWeight(0), c.weight, 1e-4f);
        EXPECT_NEAR(FingerPitch(), c.pitch, 0.01f);
    }
    // At the twelfth frame the weight is 1 and the transition has already ended; there is no extra
    // frame at full weight.
    EXPECT_FALSE(animator->IsInTransition(0));

    // No blend time: the pose is there in the same frame.
    Form("paper");
    Rt().Step();
    EXPECT_EQ(animator->CurrentState(0), "Paper");
    EXPECT_NEAR(FingerPitch(), 0.0f, 0.01f);
    EXPECT_EQ(finger->GetTransform().LocalPosition(), Vec3(0, 0, 1));
}

TEST_F(AnimatorTest, AStillPoseTakesBackABoneThatCodeMovedInTheNextFrame) {
    Form("rock");
    Rt().RunFrames(20); // blended in, and held
    ASSERT_NEAR(FingerPitch(), 90.0f, 0.01f);
    // An angle far from the pose, so a bone left alone would read 10 and not 90.
    finger->GetTransform().SetLocalEulerAngles({10, 0, 0});
    Rt().Step();
    EXPECT_NEAR(FingerPitch(), 90.0f, 0.01f);
    model->GetTransform().SetLocalEulerAngles({0, 40, 0}); // a bone's parent moving is no change to it
    Rt().RunFrames(3);
    EXPECT_NEAR(FingerPitch(), 90.0f, 0.01f);
}

// A held still pose looks at its bones only when something in the animator's tree changed; a bone that
// left the tree is still its bone, and is looked at every frame.
TEST_F(AnimatorTest, AStillPoseTakesBackABoneMovedOutsideTheAnimatorsTree) {
    Form("rock");
    Rt().RunFrames(20);
    engine::SceneObject* elsewhere = W().CreateObject("Elsewhere");
    finger->GetTransform().SetParent(elsewhere, false);
    // This frame uses up the change made by leaving the tree. The rounds below then test the
    // bone's own movement, not a late effect of the new parent.
    Rt().Step();
    // Three rounds, because a bone looked at just once after the move would pass the first and
    // fail the second.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        finger->GetTransform().SetLocalEulerAngles({10, 0, 0});
        Rt().Step();
        EXPECT_NEAR(FingerPitch(), 90.0f, 0.01f);
    }
}

// A held still pose costs nothing per frame: the animator does no work until something could change a bone.
TEST_F(AnimatorTest, ASettledAnimatorWorksOnlyWhenSomethingWakesIt) {
    engine::SceneObject* stage = W().CreateObject("Stage");
    // The animator's object gets a parent of its own, so that one case can move something above
    // the animator without touching anything inside its tree.
    hand->GetTransform().SetParent(stage, false);
    struct Case {
        const char* what;
        std::function<void()> act;
        int minWork, maxWork; // evaluations over the 30 frames after it
        bool settled;         // at the end
    };
    const Case cases[] = {
        {"nothing", [] {}, 0, 0, true},
        {"a parameter set to the value it has", [&] { animator->SetBool("idle", true); }, 0, 0, true},
        {"a parameter of no transition from here", [&] { animator->SetBool("hoping", false); }, 0, 0, true},
        {"the object above the animator moving",
         [&] {
             stage->GetTransform().SetPosition({3, 0, 0});
         },
         0, 0, true},
        // Posed again in the next frame, then at rest.
        {"a bone moved by code",
         [&] {
             finger->GetTransform().SetLocalEulerAngles({10, 0, 0});
         },
         1, 1, true},
        // The blend of 0.2 s (12 frames), the pose applied whole, then at rest.
        {"a parameter that starts a transition", [&] { Form("rock"); }, 12, 14, true},
        {"a moving clip", [&] { animator->SetBool("hoping", true); }, 30, 30, false},
    };
    // The cases share one animator, so each first returns to Idle with no hop. Forty frames
    // outlast the 12 of a rock blend, and the asserts stop the test if the rest was not reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form("idle");
        animator->SetBool("hoping", false);
        Rt().RunFrames(40);
        ASSERT_TRUE(animator->IsSettled());
        ASSERT_EQ(animator->CurrentState(0), "Idle");
        // The counter keeps growing from case to case, so only the difference over the 30 frames
        // belongs to this one.
        const uint64_t before = animator->Evaluations();
        c.act();
        Rt().RunFrames(30);
        const uint64_t work = animator->Evaluations() - before;
        EXPECT_GE(work, static_cast<uint64_t>(c.minWork));
        EXPECT_LE(work, static_cast<uint64_t>(c.maxWork));
        // Tells a finished burst of work from lasting work: the rock blend ends within the 30
        // frames, while the hop clip is still running and must stay awake.
        EXPECT_EQ(animator->IsSettled(), c.settled);
    }
    // The bone moved by code was taken back, and the transition ran to its pose.
    Form("rock");
    // The last case leaves the hop running, and a moving clip would keep the animator from resting
    // before the bone is moved.
    animator->SetBool("hoping", false);
    Rt().RunFrames(40);
    finger->GetTransform().SetLocalEulerAngles({10, 0, 0});
    Rt().Step();
    EXPECT_NEAR(FingerPitch(), 90.0f, 0.01f);
}

// A transition that waits for its time in the state keeps the animator awake until the time has passed,
// and one that starts while it rests starts as it would have without the rest.
TEST_F(AnimatorTest, ATransitionWaitingForItsTimeKeepsTheAnimatorAwake) {
    const engine::Json still = {{"pose", {{"Model/Finger", {{"rotation", {0, 0, 0}}}}}}};
    const engine::Json bent = {{"pose", {{"Model/Finger", {{"rotation", {90, 0, 0}}}}}}};
    // The transition gives no blend time, so B's pose is expected in the very frame that enters B.
    // "after" is the time that must pass in A, even when "go" is already true.
    const engine::Json doc = {
        {"type", "AnimatorController"},
        {"parameters", {{"go", false}}},
        {"layers",
         {{{"default", "A"},
           {"states", {{"A", still}, {"B", bent}}},
           {"transitions", {{{"from", "A"}, {"to", "B"}, {"when", {{"go", true}}}, {"after", 0.5}}}}}}}};
    engine::AnimatorController controller;
    engine::LoadContext ctx;
    ctx.file = "wait.json";
    controller.Read(doc, ctx);
    struct Case {
        int framesBefore; // frames in A before "go"
        bool settledBefore;
        int framesToB; // frames after "go" until B is the state
    };
    // 60 frames a second; the first frame enters A and starts its time: the wait of 0.5 s is over after 30
    // frames, and the transition starts in the next.
    const Case cases[] = {{12, false, 19}, {29, false, 2}, {90, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesBefore);
        // Setting the controller again starts each case afresh in A with "go" false. Otherwise the
        // second case would begin in B and count no frames.
        animator->SetController(&controller);
        Rt().RunFrames(c.framesBefore);
        EXPECT_EQ(animator->IsSettled(), c.settledBefore);
        animator->SetBool("go", true);
        int frames = 0;
        // The limit of 60 keeps a transition that never starts from hanging the test; the count
        // then fails the check below.
        while (animator->CurrentState(0) != "B" && frames < 60) {
            Rt().Step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToB);
        EXPECT_NEAR(FingerPitch(), 90.0f, 0.01f);
    }
}

TEST_F(AnimatorTest, AClipLoopsOverItsLengthAcrossTheSeam) {
    animator->SetEnabled(false); // driven by hand below
    // A step of zero length runs the animator once before the parameter changes, without adding
    // time to what follows.
    animator->Evaluate(0.0f);
    animator->SetBool("hoping", true);
    struct Case {
        float dt, height;
    };
    // The times add up to 0.125, 0.25, 0.375, 0.625 and 0.75 s. The clip repeats every 0.5 s, so
    // 0.625 reads like 0.125 (height 0.5) and 0.75 like 0.25 (height 1). The 0.25 step is the one
    // that crosses the seam.
    const Case steps[] = {{0.125f, 0.5f}, {0.125f, 1.0f}, {0.125f, 0.5f}, {0.25f, 0.5f}, {0.125f, 1.0f}};
    for (const Case& s : steps) {
        animator->Evaluate(s.dt);
        EXPECT_EQ(animator->CurrentState(1), "Hop");
        EXPECT_NEAR(model->GetTransform().LocalPosition().y, s.height, 1e-4f);
    }
    // Leaving waits for the state's minimum time.
    animator->SetBool("hoping", false);
    // Hop has run for 0.75 s by now, long enough to leave at once. The second visit lasts only
    // 0.05 + 0.02 s, so Hop must still be current there.
    animator->Evaluate(0.05f);
    EXPECT_EQ(animator->CurrentState(1), "Still");
    EXPECT_EQ(model->GetTransform().LocalPosition(), Vec3(0.0f));
    animator->SetBool("hoping", true);
    animator->Evaluate(0.05f);
    animator->SetBool("hoping", false);
    animator->Evaluate(0.02f);
    EXPECT_EQ(animator->CurrentState(1), "Hop");
}

TEST_F(AnimatorTest, ADisabledAnimatorFreezesThePose) {
    Rt().Step();
    Form("rock");
    // Six of the twelve blend frames, so the pose is frozen halfway. A blend that went on would
    // finish within the 30 frames below and change the pitch.
    Rt().RunFrames(6);
    const float frozen = FingerPitch();
    animator->SetEnabled(false);
    // The parameters still take the new form while the animator is off, which is why the first
    // frame after enabling goes to Paper.
    Form("paper");
    Rt().RunFrames(30);
    EXPECT_FLOAT_EQ(FingerPitch(), frozen);
    EXPECT_EQ(animator->CurrentState(0), "Rock");
    animator->SetEnabled(true);
    Rt().Step();
    EXPECT_EQ(animator->CurrentState(0), "Paper");
}

TEST_F(AnimatorTest, AMissingBoneIsReportedOnceAndTheRestStillMoves) {
    // `finger` no longer points to an object after this, so the rest of the test reads only the
    // model.
    W().DestroyImmediate(finger);
    engine::LogCapture log;
    Form("rock");
    Rt().RunFrames(5);
    EXPECT_EQ(log.CountExact("Animator on \"Hand\": no bone \"Model/Finger\" below it"), 1u);
    animator->SetBool("hoping", true);
    Rt().RunFrames(8);
    // The finger and the model's hop are on different layers; the missing bone of one must not
    // stop the other.
    EXPECT_GT(model->GetTransform().LocalPosition().y, 0.0f);
}

TEST(AnimatorController, MalformedControllersNameTheFileAndThePlace) {
    using engine::Json;
    const Json pose = {{"pose", {{"A", {{"rotation", {0, 0, 0}}}}}}};
    // Builds a valid controller with one layer, then lets `extra` replace whole entries by key: a
    // given "states" discards the default S and does not merge with it. Each case thus differs
    // from a valid document in the one thing its message names.
    auto layer = [&](Json extra) {
        Json l = {{"states", {{"S", pose}}}};
        if (extra.is_object())
            l.update(extra);
        return Json{{"type", "AnimatorController"}, {"parameters", {{"on", false}}}, {"layers", {l}}};
    };
    struct Case {
        Json doc;
        std::string message;
    };
    const Case cases[] = {
        {{{"type", "AnimatorController"}}, "c.json: layers: expected a list of at least one layer"},
        {{{"type", "AnimatorController"},
          {"parameters", {{"on", 1}}},
          {"layers", {layer(Json::object())["layers"][0]}}},
         "c.json: parameters.on: expected true or false (every parameter is a bool)"},
        {layer({{"default", "T"}}), "c.json: layers[0].default: no state \"T\" in this layer"},
        {layer({{"transitions", {{{"to", "S"}, {"when", {{"off", true}}}}}}}),
         "c.json: layers[0].transitions[0].when.off: no parameter \"off\""},
        {layer({{"transitions", {{{"to", "S"}, {"blend", -1}}}}}),
         "c.json: layers[0].transitions[0].blend: must not be negative"},
        {layer({{"states", {{"S", {{"pose", Json::object()}, {"clip", Json::object()}}}}}}),
         "c.json: layers[0].states.S: a state is either a \"pose\" or a \"clip\""},
        {layer({{"states",
                 {{"S", {{"clip", {{"length", 1}, {"keys", {{{"time", 2}, {"pose", pose["pose"]}}}}}}}}}}}),
         "c.json: layers[0].states.S.clip.keys[0].time: key times run from 0 to the clip's length, never "
         "decreasing"},
        {layer({{"states", {{"S", {{"pose", {{"A", {{"scale", {1, 1, 1}}}}}}}}}}}),
         "c.json: layers[0].states.S.pose.A: expected a \"rotation\" and/or a \"position\""},
        // Lists that the animator walks every frame stay short.
        {layer({{"transitions", Json(std::vector<Json>(1001, Json{{"to", "S"}}))}}),
         "c.json: layers[0].transitions: more than 1000 transitions in one layer"},
        {layer({{"states", {{"S", {{"pose", [] {
                                       Json bones = Json::object();
                                       // The bound is inclusive, so this makes 257 bones, B0 to
                                       // B256. The last is the first one over the limit and the
                                       // one the message must name.
                                       for (int i = 0; i <= 256; ++i)
                                           bones["B" + std::to_string(i)] = {{"position", {0, 0, 0}}};
                                       return bones;
                                   }()}}}}}}),
         "c.json: layers[0].states.S.pose.B256: more than 256 bones in one controller"},
        {Json::array({1, 2}), "c.json: (top level): expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new controller and context for each document, so nothing read from one can affect the
        // next.
        engine::AnimatorController controller;
        engine::LoadContext ctx;
        ctx.file = "c.json";
        try {
            controller.Read(c.doc, ctx);
            // Reached only if Read returns normally, since a document that is accepted throws
            // nothing for the handler to check.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace uitest
