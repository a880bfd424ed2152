#pragma once
// Tweens and delayed calls.
//
// Tweens run in game time and take the default ease, OutQuad (fast start, gentle arrival), unless told
// otherwise. Each captures its start value on its first update. A tween whose target is destroyed stops
// silently and never calls its completion. Delayed calls count real time (they ignore the time scale), are
// bound to no object and are never cancelled. A tween's id carries its manager's generation, so a Tween kept
// after its manager is gone reads as inactive and never names a tween of a later manager.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;
struct Time;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float EvaluateEase(Ease ease, float t);

class TweenManager;

// How a tween ended, for code that waits on it (engine/sequence/sequence.h).
enum class TweenEnd { Completed, TargetGone, Killed };

// A fluent reference to a scheduled tween; harmless once the tween has ended.
class Tween {
public:
    Tween() = default;
    Tween& OnComplete(std::function<void()> callback);
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    bool IsActive() const;
    void Kill();
    uint64_t Id() const { return _id; }

private:
    friend class TweenManager;
    explicit Tween(uint64_t id) : _id(id) {}
    uint64_t _id = 0;
};

class TweenManager {
public:
    explicit TweenManager(const Time& time);
    ~TweenManager();
    static TweenManager& Current();

    Tween Move(SceneObject& target, const Vec3& to, float duration);
    Tween LocalMove(SceneObject& target, const Vec3& to, float duration);
    // World height only.
    Tween MoveY(SceneObject& target, float to, float duration);
    // Along the straight line with the ease, plus `jumps` vertical arcs of height `power`; ends on `to`.
    Tween Jump(SceneObject& target, const Vec3& to, float power, int jumps, float duration);
    Tween LocalJump(SceneObject& target, const Vec3& to, float power, int jumps, float duration);
    // To Euler angles in degrees, the shorter way.
    Tween Rotate(SceneObject& target, const Vec3& toEuler, float duration);
    Tween LocalRotate(SceneObject& target, const Vec3& toEuler, float duration);
    // Uniform local scale.
    Tween Scale(SceneObject& target, float to, float duration);
    // A value from 0 to 1 (eased) handed to `apply` each update, bound to `owner` when one is given.
    Tween Custom(SceneObject* owner, float duration, std::function<void(float)> apply);
    void KillAll(const SceneObject& target);

    // Calls `callback` after `seconds` of real time.
    void DelayedCall(float seconds, std::function<void()> callback);

    // For code that waits on a tween: `ended` runs once, in the tween phase, with Completed right after the
    // tween's completion, or with TargetGone or Killed when it stops without one. False (and nothing kept)
    // when `tween` is not an active tween of this manager.
    bool WhenEnded(Tween tween, std::function<void(TweenEnd)> ended);
    // The object an active tween moves or is bound to; null for none.
    SceneObject* TargetOf(Tween tween) const;

    // The tween and delayed-call phase of a frame.
    void Update();
    size_t ActiveTweens() const;
    size_t PendingDelayedCalls() const { return _delayed.size(); }

    struct State; // one tween's working values

private:
    friend class Tween;
    State* Find(uint64_t id) const;
    Tween Add(std::unique_ptr<State> state);
    // The first id of a new manager: its generation in the high bits.
    static uint64_t FirstIdOfNewGeneration();

    const Time& _time;
    std::vector<std::unique_ptr<State>> _tweens;
    uint64_t _nextId = FirstIdOfNewGeneration();
    struct Delayed {
        double due;
        uint64_t order;
        std::function<void()> callback;
    };
    std::vector<Delayed> _delayed;
    uint64_t _nextDelayed = 1;
    CurrentScope<TweenManager> _current{*this};
};

} // namespace engine
