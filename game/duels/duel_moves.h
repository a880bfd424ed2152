#pragma once
// What the two duel sequences share: a hand's model (its first child, which they lift, tilt and put back),
// the half unit they lift it by, the tilt of a strike, and the tweens of the running program.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"

namespace formhand::duel {

inline constexpr float kRise = 0.5f;
inline const engine::Vec3 kTilt{80.0f, 0.0f, 0.0f};

inline engine::TweenManager& Tweens() {
    return engine::TweenManager::Current();
}

inline engine::SceneObject& Model(const engine::Component& hand) {
    return hand.GetTransform().ChildObject(0);
}

inline float LocalHeight(const engine::SceneObject& o) {
    return o.GetTransform().LocalPosition().y;
}

} // namespace formhand::duel
