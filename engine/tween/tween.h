#pragma once
// Tweens and delayed calls.
//
// Tweens run in game time and take the default ease, OutQuad (fast start, gentle arrival), unless told
// otherwise. Each captures its start value on its first update. A tween whose target is destroyed stops
// silently and never calls its completion. Delayed calls count real time (they ignore the time scale), are
// bound to no object and are never cancelled.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/current.h"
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

    // The tween and delayed-call phase of a frame.
    void Update();
    size_t ActiveTweens() const;
    size_t PendingDelayedCalls() const { return _delayed.size(); }

    struct State; // one tween's working values

private:
    friend class Tween;
    State* Find(uint64_t id) const;
    Tween Add(std::unique_ptr<State> state);

    const Time& _time;
    std::vector<std::unique_ptr<State>> _tweens;
    uint64_t _nextId = 1;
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
