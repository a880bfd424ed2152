#include "game/obstacles/rope_sequence.h"

#include "engine/platform/audio.h"
#include "framework/core/extensions/random_source.h"
#include "game/flow/game_manager.h"
#include "game/hands/hand_moves.h"
#include "game/hands/player.h"
#include "game/obstacles/obstacle_steps.h"
#include "game/obstacles/rope_wall.h"

namespace formhand {

namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Sequence;
using engine::Step;
using namespace moves;
using namespace obstacle_steps;
using Random = TovrinTools::Core::Extensions::RandomSource;

constexpr float kTiltSeconds = 0.25f;
// B's twist of the model root's first child: 60 degrees about the vertical axis.
const engine::Vec3 kTwist{0.0f, -60.0f, 0.0f};
constexpr float kBombLeast = 0.05f, kBombMost = 0.2f;

// The working record: the hand, its rotation at the start, the far point (ropeStartPosition), the rope.
struct Record : StrikeRecord {
    Handle<RopeWall> rope;
    RopeWall& Obstacle() const { return *rope; }
};

// The hand faces the far point before it jumps, lands 1 unit in front of the rope, and untwists in E.
const Approach kApproach{InteractionTypes::Rope, 1.0f, true, true};

// B: rear up, C: close-up, D: cut.
Sequence Strike(Record record, engine::Tween lift) {
    co_await lift;
    co_await Step("B: rear up");
    Face(*record.player, record.farPoint);
    SceneObject& model = ModelRoot(*record.player);
    Tweens().LocalRotate(FirstChild(model), kTwist, kTiltSeconds);
    co_await Tweens().LocalRotate(model, kTilt, kTiltSeconds);
    co_await CloseUpAndLunge(record.player, "D: cut");
    record.rope->TearTheRope();
    engine::Audio::Play("rope_snap");
    Player& player = *record.player;
    player.ExplodeBomb(Random::Range(kBombLeast, kBombMost), kBombDelay);
    player.PlayAttackVFX();
    GameManager::Haptic(HapticKinds::SoftImpact);
}

} // namespace

void RopeInteractionHandler::InteractRope(Player& player, RopeWall& rope) {
    engine::WatchList watched = WatchHands(player.Owner());
    watched.Add(rope.Owner());
    Record record;
    record.player = Handle<Player>(&player);
    record.rope = Handle<RopeWall>(&rope);
    engine::StartSequence(kName, std::move(watched), JumpIn(record, kApproach, Strike));
}

} // namespace formhand
