#pragma once
// What the two duel sequences share: a hand's model (its first child, which they lift, tilt and put back),
// the half unit they lift it by, the tilt of a strike, the sound of a strike and the tweens of the running
// program.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/platform/audio.h"
#include "engine/tween/tween.h"
#include "game/hands/abstract_hand.h"

namespace formhand::duel {

inline constexpr float kRise = 0.5f;
inline const engine::Vec3 kTilt{80.0f, 0.0f, 0.0f};

inline engine::TweenManager& Tweens() {
    return engine::TweenManager::Current();
}

inline engine::SceneObject& Model(const engine::Component& hand) {
    return hand.GetTransform().ChildObject(0);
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

inline float LocalHeight(const engine::SceneObject& o) {
    return o.GetTransform().LocalPosition().y;
}

} // namespace formhand::duel
