#pragma once
// The moves that the encounter sequences, duels and obstacles alike, make with a hand: its model root (the
// first child, which they lift, tilt and put back), the half unit they lift it by, the tilt of a strike,
// the hop of a jump, the bomb's delay, the pause between the close-up and the blow, and the sound of a
// strike. Every sequence reaches the tweens through Tweens() and names these values rather than writing
// them out.
//
// A hand's model root (and, for the player, the model root's own first child) is checked when the hand is
// created: a hand without one is a loud error at load. A sequence watches its hands and their model roots,
// so one that goes away meanwhile (the level unloaded) ends the sequence quietly with one message line.
//
//     const Vec3 target{0, LocalHeight(ModelRoot(*player)) + kRise, 0};
//     co_await Tweens().LocalRotate(ModelRoot(*player), kTilt, 0.25f);

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/platform/audio.h"
#include "engine/sequence/sequence.h"
#include "engine/tween/tween.h"
#include "game/hands/abstract_hand.h"

namespace formhand::moves {

// A model root is lifted by half a unit, and lowered by as much.
inline constexpr float kRise = 0.5f;
// The strike's tilt of a model root: 80 degrees about its x axis.
inline const engine::Vec3 kTilt{80.0f, 0.0f, 0.0f};
// A model root (or its child) back upright: local Euler angles zero.
inline const engine::Vec3 kUpright{0.0f};
// Every jump of a sequence is one hop this high.
inline constexpr float kJumpPower = 0.5f;
// The destruction bomb goes off this long after the strike sets it.
inline constexpr float kBombDelay = 0.2f;
// From the close-up and the attack animation to the blow.
inline constexpr float kCloseUpToBlow = 0.3f;

inline engine::TweenManager& Tweens() {
    return engine::TweenManager::Current();
}

// The hand's first child, present since the hand was created.
inline engine::SceneObject& ModelRoot(const engine::SceneObject& hand) {
    return hand.GetTransform().ChildObject(0);
}
inline engine::SceneObject& ModelRoot(const engine::Component& hand) {
    return ModelRoot(hand.Owner());
}

inline engine::SceneObject& FirstChild(const engine::SceneObject& o) {
    return o.GetTransform().ChildObject(0);
}

inline float LocalHeight(const engine::SceneObject& o) {
    return o.GetTransform().LocalPosition().y;
}

inline HandAnimationHandler& Animation(const AbstractHand& hand) {
    return *hand.HandFormation->AnimationHandler;
}

// Turns the hand so that its forward axis points at `point`, world up staying up.
inline void Face(const engine::Component& hand, const engine::Vec3& point) {
    hand.GetTransform().LookAt(point, engine::math::Up);
}

// The hands (components or their objects) a sequence works on and their model roots, for StartSequence.
template <class... Hands>
engine::WatchList WatchHands(const Hands&... hands) {
    engine::WatchList list;
    ((list.Add(hands), list.Add(ModelRoot(hands))), ...);
    return list;
}

// The sound of the hand's strike in its present form: "rock_strike", "paper_strike" (the grab) or
// "scissors_strike"; an idle hand makes none.
inline void PlayStrikeSound(const AbstractHand& hand) {
    switch (hand.HandFormation->HandState) {
    case HandStates::Rock:
        engine::Audio::Play("rock_strike");
        break;
    case HandStates::Paper:
        engine::Audio::Play("paper_strike");
        break;
    case HandStates::Scissors:
        engine::Audio::Play("scissors_strike");
        break;
    case HandStates::Idle:
        break;
    }
}

} // namespace formhand::moves
