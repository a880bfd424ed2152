// The wall, rope and slit sequences as timelines: each step's trace mark, the hand's place and facing at
// the steps, the haptics, the camera, and the quiet stop when the level goes away.

#include <algorithm>

#include "engine/physics/destruction.h"
#include "engine/physics/rope.h"
#include "engine/platform/audio.h"
#include "engine/render/virtual_camera.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/rope_wall.h"
#include "game/obstacles/slit_wall.h"
#include "tests/game/obstacles/obstacles_fixture.h"

namespace obstaclestest {
namespace {

using engine::Vec3;
using formhand::CameraController;
using formhand::HandStates;
using formhand::InteractionHandler;
using formhand::InteractionTypes;

// A moment of a sequence: the frame in which its step `step` was marked, or the first frame at least
// `time` seconds after the start.
struct When {
    // Both constructors are implicit, so a list of checks can mix step names such as "D: impact"
    // with plain seconds such as 3.0.
    When(const char* stepName) : step(stepName) {}
    // The step stays empty here, and Pass takes an empty step to mean that the moment is a time.
    When(double seconds) : time(seconds) {}
    std::string step;
    double time = 0;
};

class SequencesTest : public ObstaclesTest {
protected:
    // Runs the hand in `form` until `sequence` starts; then steps `seconds`, calling each check once, right
    // after the frame of its moment.
    void Pass(HandStates form, const std::string& sequence, double seconds,
              std::vector<std::pair<When, std::function<void()>>> at, Vec3 direction = {0, 0, 1}) {
        // Run takes a direction on the ground, so only x and z are handed over.
        Run(form, {direction.x, direction.z});
        ASSERT_TRUE(StepUntil([&] { return !Marks(sequence + ": Start", sequence).empty(); }));
        const double begin = Now(); // the frame of the start
        // One flag per check, so that a check runs once although its moment stays due in the
        // frames that follow.
        std::vector<bool> done(at.size(), false);
        // Reads the marks afresh on each call and runs the checks that have become due. Checks due
        // in the same frame run in list order, which matters for steps marked together, such as F
        // and G of the wall at 1.85 s.
        const auto check = [&] {
            const auto marks = Marks(sequence + ": Start", sequence);
            for (size_t i = 0; i < at.size(); ++i) {
                const When& w = at[i].first;
                // The 1e-9 absorbs rounding in the clock difference; without it, a moment that
                // falls exactly on a frame could slip to the next one.
                const bool due = w.step.empty() ? Now() - begin >= w.time - 1e-9
                                                : std::any_of(marks.begin(), marks.end(), [&](const Mark& m) {
                                                      // Marks carry the sequence name in front, so "D:
                                                      // impact" is compared as "WallInteractionHandler: D:
                                                      // impact".
                                                      return m.value == sequence + ": " + w.step;
                                                  });
                if (!done[i] && due) {
                    done[i] = true;
                    at[i].second();
                }
            }
        };
        // The frame of the start has already been stepped, so checks for "Start" or 0.0 have to
        // run here, before the next frame moves the hand.
        check();
        StepFor(seconds, [&](double) { check(); });
        // A check that did not run would otherwise pass unnoticed, for instance when a step was
        // renamed or the seconds given are too few to reach it.
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_TRUE(done[i]) << "never reached " << at[i].first.step << at[i].first.time;
    }
};

TEST_F(SequencesTest, TheRockJumpsBeforeTheWallPunchesThroughAndIsFreeAt195WhileThePiecesGoAt505) {
    Load("Wall");
    auto* wall = World().FindFirst<formhand::BrickWall>();
    // Forward points towards the incoming hand, so this point lies two units behind the wall. The
    // hand lands at z 3.5, which is 1.5 before the wall; that puts the wall at z 5 and this point
    // at z 7.
    const Vec3 far = wall->GetTransform().Position() - 2.0f * wall->GetTransform().Forward();
    // The wall deletes itself near the end of the timeline, so its object is watched through a
    // handle and the wall pointer is not used after that.
    engine::Handle<engine::SceneObject> wallObject(&wall->Owner());
    std::vector<engine::Handle<engine::SceneObject>> bricks;
    std::vector<Vec3> brickStarts;
    // The visible model is a child with a rotation of its own, which has to be back to none by the
    // release, separately from the facing of the hand.
    engine::SceneObject& model = player->GetTransform().ChildObject(0);
    Pass(
        HandStates::Rock, "WallInteractionHandler", 5.2,
        {{"A: land",
          [&] {
              ExpectNear(player->GetTransform().Position(), {0, 0, 3.5f}, 0.05f, "1.5 units before the wall");
              EXPECT_LT(FacingError(far), 1.0);
              // The pieces are collected at the landing, 0.8 s before the impact at 1.05, so the
              // stored positions are those of the unbroken wall.
              for (auto* b : World().FindFirst<engine::Breakable>()->Pieces()) {
                  bricks.emplace_back(b);
                  brickStarts.push_back(b->GetTransform().Position());
              }
          }},
         {"C: close-up", [&] { EXPECT_EQ(CameraController::interactionCamera->Priority(), 10); }},
         {1.0, [&] { EXPECT_EQ(Haptics(), std::vector<int>{}); }},
         {"D: impact", [&] { EXPECT_EQ(Haptics(), std::vector<int>{5}); }},
         {1.28, // the lunge of 0.25 s from the impact has ended
          [&] {
              ExpectNear(player->GetTransform().Position(), {0, 0, 4.5f}, 0.05f, "one unit ahead");
          }},
         {"H: release",
          [&] {
              // The hand is free at 1.95, while the wall's own clean-up runs on: the colliders go
              // at 3.05 and the object at 5.05, which is 2 and 4 seconds after the impact.
              EXPECT_FALSE(InteractionHandler::InInteraction);
              EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::None);
              EXPECT_LT(FacingError(far), 1.0);
              EXPECT_NEAR(glm::angle(model.GetTransform().LocalRotation()), 0.0f, 1e-4f);
              EXPECT_EQ(CameraController::mainCamera->Priority(), 10);
              int scattered = 0;
              // Each comparison adds 1 or 0, giving the number of pieces that moved more than 0.3
              // units. More than half must have; with 9 pieces, at least 5.
              for (size_t i = 0; i < bricks.size(); ++i)
                  scattered += glm::distance(bricks[i]->GetTransform().Position(), brickStarts[i]) > 0.3f;
              EXPECT_GT(scattered, int(bricks.size()) / 2) << "the pieces broke and scattered";
          }},
         {3.0, [&] { EXPECT_TRUE(bricks[0]->GetComponent<engine::BoxCollider>()->Enabled()); }},
         {"D2: clear pieces",
          [&] {
              // The colliders were still enabled in the check at 3.0, so they are switched off by
              // this step at 3.05 and not by the break itself.
              for (auto& b : bricks)
                  EXPECT_FALSE(b->GetComponent<engine::BoxCollider>()->Enabled());
          }},
         {5.0, [&] { EXPECT_FALSE(wallObject.IsEmpty()); }},
         {5.05 + kFrame, [&] { EXPECT_TRUE(wallObject.IsEmpty()); }}});
    // F and G share 1.85 because no time passes between them. D2 is listed last because it comes
    // after the release, when the hand has already moved on.
    ExpectMarks(Marks("WallInteractionHandler: Start", "WallInteractionHandler"),
                {{0, "WallInteractionHandler: Start"},
                 {0.25, "WallInteractionHandler: A: land"},
                 {0.5, "WallInteractionHandler: B: rear up"},
                 {0.75, "WallInteractionHandler: C: close-up"},
                 {1.05, "WallInteractionHandler: D: impact"},
                 {1.75, "WallInteractionHandler: E: recover"},
                 {1.85, "WallInteractionHandler: F: face on"},
                 {1.85, "WallInteractionHandler: G: settle"},
                 {1.95, "WallInteractionHandler: H: release"},
                 {3.05, "WallInteractionHandler: D2: clear pieces"}});
    EXPECT_EQ(Errors(), "");
}

// Torn is the index of the middle element, elements / 2 in whole numbers: 8 gives 4 and 7 gives 3.
// The two scenes cover an even and an odd count.
struct TearCase {
    const char* scene;
    int elements;
    int torn;
};

class RopeTear : public SequencesTest, public ::testing::WithParamInterface<TearCase> {};

TEST_P(RopeTear, TheScissorsCutTheMiddleElementAt105AndTheHalvesHangFromTheirPosts) {
    const TearCase& c = GetParam();
    Load(c.scene);
    auto* ropeWall = World().FindFirst<formhand::RopeWall>();
    engine::Rope& rope = *ropeWall->Rope;
    // Fatal, because the torn index is later used to address the elements directly.
    ASSERT_EQ(rope.ElementCount(), c.elements);
    const Vec3 far = ropeWall->GetTransform().Position() - 2.0f * ropeWall->GetTransform().Forward();
    // The hand comes in at a slant, so facing the far point is a turn.
    Pass(HandStates::Scissors, "RopeInteractionHandler", 3.0,
         {{0.0,
           [&] {
               // The jump has carried it one frame already; running on it would be some 30 degrees off.
               EXPECT_LT(FacingError(far), 3.0) << "faces the far point before the jump";
           }},
          {1.0, [&] { EXPECT_FALSE(rope.IsTorn()); }},
          {"D: cut",
           [&] {
               // Comparing each element's state with its index checks both sides at once: the
               // middle one is torn and its neighbours are still whole.
               for (const auto& e : rope.Elements())
                   EXPECT_EQ(e.torn, e.index == c.torn) << "element " << e.index;
               EXPECT_EQ(Haptics(), std::vector<int>{8});
           }},
          {"G: settle", [&] { EXPECT_TRUE(InteractionHandler::InInteraction); }},
          {"H: release", [&] { EXPECT_FALSE(InteractionHandler::InInteraction); }}},
         glm::normalize(Vec3(0.3f, 0, 1)));
    // Read when Pass has finished, 3 seconds after the start and almost 2 after the cut, so the
    // halves have had time to fall.
    const auto nodes = rope.NodePositions();
    // The start and end nodes of the torn element now belong to different halves and are their
    // loose ends, so their distance shows the gap and their heights show the hang.
    const auto& cut = rope.Elements()[c.torn];
    EXPECT_GT(glm::distance(nodes[cut.startNode], nodes[cut.endNode]), 0.5f) << "torn in two";
    EXPECT_LT(nodes[cut.startNode].y, rope.StartPosition().y - 0.3f) << "the start half hangs";
    EXPECT_LT(nodes[cut.endNode].y, rope.EndPosition().y - 0.3f) << "the end half hangs";
    // The times match those of the wall up to the release, but no clearing step follows.
    ExpectMarks(Marks("RopeInteractionHandler: Start", "RopeInteractionHandler"),
                {{0, "RopeInteractionHandler: Start"},
                 {0.25, "RopeInteractionHandler: A: land"},
                 {0.5, "RopeInteractionHandler: B: rear up"},
                 {0.75, "RopeInteractionHandler: C: close-up"},
                 {1.05, "RopeInteractionHandler: D: cut"},
                 {1.75, "RopeInteractionHandler: E: recover"},
                 {1.85, "RopeInteractionHandler: F: face on"},
                 {1.85, "RopeInteractionHandler: G: settle"},
                 {1.95, "RopeInteractionHandler: H: release"}});
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Obstacles, RopeTear,
                         ::testing::Values(TearCase{"Rope", 8, 4}, TearCase{"Rope7", 7, 3}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Each obstacle sounds once, at its moment: the wall breaks at the impact, the rope snaps at the cut, the
// slit sounds as the hand turns flat to pass.
struct SoundCase {
    const char* scene;
    HandStates form;
    const char* sequence;
    const char* step;
    const char* sound;
};

class ObstacleSound : public SequencesTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ObstacleSound, PlaysOnceAtItsStep) {
    const SoundCase& c = GetParam();
    Load(c.scene);
    const auto* audio = runtime->GetSubsystem<engine::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // Counts the matching entries in the audio record at the moment of the call, so the same
    // lambda gives the number before, at and after the step.
    const auto plays = [&] {
        return std::count_if(audio->Played().begin(), audio->Played().end(),
                             [&](const engine::Json& line) { return line["name"] == c.sound; });
    };
    Pass(c.form, c.sequence, 3.0,
         {{"Start", [&] { EXPECT_EQ(plays(), 0); }}, {c.step, [&] { EXPECT_EQ(plays(), 1); }}});
    // Counted again once the 3 seconds are over, to catch a sound repeated later in the sequence.
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ObstacleSound,
                         ::testing::Values(SoundCase{"Wall", HandStates::Rock, "WallInteractionHandler",
                                                     "D: impact", "wall_break"},
                                           SoundCase{"Rope", HandStates::Scissors, "RopeInteractionHandler",
                                                     "D: cut", "rope_snap"},
                                           SoundCase{"Slit", HandStates::Paper, "SlitInteractionHandler",
                                                     "A: line up", "slit_pass"}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(SequencesTest, ThePaperSlidesThroughTheSlitSideOnAndTheCameraNeverChanges) {
    Load("Slit");
    auto* slit = World().FindFirst<formhand::SlitWall>();
    // Opening and forward are read before the run and serve as fixed references: the hand enters
    // one unit in front of the opening and comes out one unit behind it.
    const Vec3 opening = slit->Opening().GetTransform().Position();
    const Vec3 forward = slit->Opening().GetTransform().Forward();
    Pass(
        HandStates::Paper, "SlitInteractionHandler", 1.5,
        {{"A: line up",
          [&] {
              ExpectNear(player->GetTransform().Position(), opening + forward, 0.05f, "the entry point");
              // Facing is measured to the slit wall's own position here, not to the far point that
              // the wall and rope cases use.
              EXPECT_LT(FacingError(slit->GetTransform().Position()), 1.0);
          }},
         {"B: pass through",
          [&] {
              // Wrapping the difference makes equal angles agree whichever way they are written: a
              // yaw of -90 gives -360, which wraps to 0 just as 270 does.
              EXPECT_NEAR(engine::math::WrapDegrees(player->GetTransform().EulerAngles().y - 270.0f), 0.0f,
                          1.0f);
              EXPECT_EQ(Haptics(), std::vector<int>{8});
          }},
         {"C: come out",
          [&] { ExpectNear(player->GetTransform().Position(), opening - forward, 0.05f, "the exit point"); }},
         {"D: settle", [&] { EXPECT_TRUE(InteractionHandler::InInteraction); }},
         {"E: release", [&] {
              EXPECT_FALSE(InteractionHandler::InInteraction);
              EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::None);
          }}});
    ExpectMarks(Marks("SlitInteractionHandler: Start", "SlitInteractionHandler"),
                {{0, "SlitInteractionHandler: Start"},
                 {0.25, "SlitInteractionHandler: A: line up"},
                 {0.5, "SlitInteractionHandler: B: pass through"},
                 {1.0, "SlitInteractionHandler: C: come out"},
                 {1.1, "SlitInteractionHandler: D: settle"},
                 {1.2, "SlitInteractionHandler: E: release"}});
    // The absence of camera marks shows that no switch took place; the priority alone would also
    // hold after a switch there and back.
    EXPECT_TRUE(Marks("SlitInteractionHandler: Start", "camera").empty()) << "no camera switch";
    EXPECT_EQ(CameraController::mainCamera->Priority(), 10);
    EXPECT_EQ(Errors(), "");
}

TEST_F(SequencesTest, ALevelUnloadedMidSequenceEndsItQuietlyAndTheNextLevelIsUntouched) {
    Load("Wall");
    // Stops at 0.6 s, between "B: rear up" at 0.5 and "C: close-up" at 0.75, so the level is
    // unloaded with steps still pending.
    Pass(HandStates::Rock, "WallInteractionHandler", 0.6, {});
    ASSERT_TRUE(runtime->GetScenes().UnloadScene("Wall"));
    // The same scene is loaded again, so a leftover step would meet a wall and a hand just like
    // its own and show up as a change to them.
    Load("Wall");
    auto* wall = World().FindFirst<formhand::BrickWall>();
    // The old sequence would have reached 5.6 s by then, beyond its last moment at 5.05, so any
    // surviving step would have had time to run.
    StepFor(5.0);
    EXPECT_TRUE(wall->IsActive);
    EXPECT_EQ(wall->GetTransform().ChildObject(0).Name(), "Wall");
    EXPECT_EQ(player->CurremtInteraction.Value(), InteractionTypes::None);
    // The first level's sequence had reached its lift; nothing of it ran after the unload.
    const auto marks = Marks("WallInteractionHandler: Start", "WallInteractionHandler");
    // Start, A and B are the first level's marks. A fourth would mean that the old sequence went
    // on or that the new level started one.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks.back().value, "WallInteractionHandler: B: rear up");
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(Errors(), "");
}

} // namespace
} // namespace obstaclestest
