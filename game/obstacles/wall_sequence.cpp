#include "game/obstacles/wall_sequence.h"

#include "engine/fx/screen_effects.h"
#include "engine/platform/audio.h"
#include "framework/core/extensions/random_source.h"
#include "game/flow/game_manager.h"
#include "game/hands/hand_moves.h"
#include "game/hands/player.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/obstacle_steps.h"

namespace formhand {

namespace {

using engine::Handle;
using engine::RealDelay;
using engine::SceneObject;
using engine::Sequence;
using engine::Step;
using namespace moves;
using namespace obstacle_steps;
using Random = TovrinTools::Core::Extensions::RandomSource;

constexpr float kTiltSeconds = 0.25f;
constexpr float kBombLeast = 0.1f, kBombMost = 0.2f;
constexpr float kClearAfter = 2.0f;

// The working record: the hand, its rotation at the start, the far point (wallStartPosition), the wall.
struct Record : StrikeRecord {
    Handle<BrickWall> wall;
    BrickWall& Obstacle() const { return *wall; }
};

// The hand lands 1.5 units in front of the wall.
const Approach kApproach{InteractionTypes::Wall, 1.5f, false, false};

// B: rear up, C: close-up, D: impact, D2: clear pieces.
Sequence Strike(Record record, engine::Tween lift) {
    co_await lift;
    co_await Step("B: rear up");
    co_await Tweens().LocalRotate(ModelRoot(*record.player), kTilt, kTiltSeconds);
    co_await CloseUpAndLunge(record.player, "D: impact");
    Player& player = *record.player;
    player.ExplodeBomb(Random::Range(kBombLeast, kBombMost), kBombDelay);
    player.PlayAttackVFX();
    record.wall->PlayVFX();
    engine::Audio::Play("wall_break");
    GameManager::Haptic(HapticKinds::MediumImpact);
    engine::ScreenEffects::Hit(engine::Color(1.0f, 0.95f, 0.85f, 0.4f), 0.12f); // where screen effects are on
    co_await RealDelay{kClearAfter};
    co_await Step("D2: clear pieces");
    record.wall->DestroyTheBricks();
}

} // namespace

void WallInteractionHandler::InteractWall(Player& player, BrickWall& wall) {
    engine::WatchList watched = WatchHands(player.Owner());
    watched.Add(wall.Owner());
    Record record;
    record.player = Handle<Player>(&player);
    record.wall = Handle<BrickWall>(&wall);
    engine::StartSequence(kName, std::move(watched), JumpIn(record, kApproach, Strike));
}

} // namespace formhand
