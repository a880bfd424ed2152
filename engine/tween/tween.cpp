/*
 * Animates scene objects over game time and runs delayed calls on real time. The factory methods
 * fill a State and pass it to Add, which returns a Tween holding just an id; the Tween's own
 * methods look the State up again through the current manager. Update advances the States, and
 * Capture and Apply do the reading and writing of transforms. Killing a tween sets a flag and
 * leaves the erasing to Update, so callbacks may add or kill tweens while its loop runs.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {
// Managers made so far in the process. Never reset (not even between tests): a reset would let a kept id name
// another manager's tween again.
uint64_t g_generations = 0;
constexpr int kTweenSerialBits = 40; // 2^40 tweens per manager, 2^24 managers per process
constexpr float kPi = 3.14159265358979f;

// Keeps one throwing callback from stopping the rest of the update. An empty function throws
// std::bad_function_call, which is logged here too.
void Guarded(const char* what, const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a ") + what + ": " + e.what());
    }
}
} // namespace

// Maps progress to eased progress. The input is held to 0..1, but the result may leave that range:
// OutBack at 0.5 gives about 1.088, an overshoot before it settles on 1.
float EvaluateEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        // Two halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InSine:
        return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
        return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1.0f;
        return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    }
    }
    return t;
}

enum class TweenKind { Move, LocalMove, MoveY, Jump, LocalJump, Rotate, LocalRotate, Scale, Custom };

// Owned through a unique_ptr in _tweens, so its address holds when the vector grows; Update relies
// on this, keeping a reference while a callback may add tweens.
struct TweenManager::State {
    uint64_t id = 0;
    TweenKind kind = TweenKind::Move;
    Handle<SceneObject> target;
    bool bound = true; // a custom tween without owner is bound to nothing
    float duration = 0.0f;
    // What is left of the delay; Update counts it down before elapsed starts to grow.
    float delay = 0.0f;
    float elapsed = 0.0f;
    Ease ease = kDefaultEase;
    bool started = false;
    bool killed = false;
    // The start values stay at these defaults until Capture fills them, once the delay is over.
    Vec3 from{0.0f}, to{0.0f};
    Quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
    float power = 0.0f;
    int jumps = 1;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    std::function<void(TweenEnd)> ended;
};

// Managers count from 1 and so do serials, so the first manager starts at 2^40 + 1 and the second
// at 2 * 2^40 + 1. Id 0 is left to the empty Tween.
uint64_t TweenManager::FirstIdOfNewGeneration() {
    return (++g_generations << kTweenSerialBits) + 1;
}

TweenManager::TweenManager(const Time& time) : _time(time) {}

TweenManager::~TweenManager() {}

TweenManager& TweenManager::Current() {
    return CurrentScope<TweenManager>::Get("no tween manager exists");
}

// A killed tween counts as gone even before Update erases it. The pointer must not be kept past an
// Update, which may free the State.
TweenManager::State* TweenManager::Find(uint64_t id) const {
    for (const auto& s : _tweens)
        if (s->id == id && !s->killed)
            return s.get();
    return nullptr;
}

Tween TweenManager::Add(std::unique_ptr<State> state) {
    state->id = _nextId++;
    // A negative duration becomes 0, which Update finishes in its first step after the delay.
    state->duration = std::max(0.0f, state->duration);
    const uint64_t id = state->id;
    _tweens.push_back(std::move(state));
    return Tween(id);
}

// Replaces an earlier completion, unlike WhenEnded, which chains its callbacks. Does nothing once
// the tween has ended.
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* s = TweenManager::Current().Find(_id))
        s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* s = TweenManager::Current().Find(_id))
        s->ease = ease;
    return *this;
}

// On a tween already moving this works as a pause: elapsed stands still until the delay is used
// up, and the start value is not captured again.
Tween& Tween::SetDelay(float seconds) {
    if (auto* s = TweenManager::Current().Find(_id))
        s->delay = std::max(0.0f, seconds);
    return *this;
}

bool Tween::IsActive() const {
    return _id != 0 && TweenManager::Current().Find(_id) != nullptr;
}

// The object stays where it is and the completion does not run; a callback given to WhenEnded
// hears Killed from Update.
void Tween::Kill() {
    if (auto* s = TweenManager::Current().Find(_id))
        s->killed = true;
}

// Declares a local `s` in the calling method, which then fills in its own values and hands it to
// Add.
#define FORMHAND_TWEEN_STATE(tweenKind, tweenTarget, tweenDuration)                                          \
    auto s = std::make_unique<State>();                                                                      \
    s->kind = tweenKind;                                                                                     \
    s->target = Handle<SceneObject>(&tweenTarget);                                                           \
    s->duration = tweenDuration

Tween TweenManager::Move(SceneObject& target, const Vec3& to, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::Move, target, duration);
    s->to = to;
    return Add(std::move(s));
}

Tween TweenManager::LocalMove(SceneObject& target, const Vec3& to, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::LocalMove, target, duration);
    s->to = to;
    return Add(std::move(s));
}

Tween TweenManager::MoveY(SceneObject& target, float to, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::MoveY, target, duration);
    // Apply reads just the height, so x and z here are placeholders.
    s->to = Vec3(0.0f, to, 0.0f);
    return Add(std::move(s));
}

Tween TweenManager::Jump(SceneObject& target, const Vec3& to, float power, int jumps, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::Jump, target, duration);
    s->to = to;
    s->power = power;
    // Zero jumps would flatten the arc, and a negative count would turn it downwards.
    s->jumps = std::max(1, jumps);
    return Add(std::move(s));
}

Tween TweenManager::LocalJump(SceneObject& target, const Vec3& to, float power, int jumps, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::LocalJump, target, duration);
    s->to = to;
    s->power = power;
    s->jumps = std::max(1, jumps);
    return Add(std::move(s));
}

Tween TweenManager::Rotate(SceneObject& target, const Vec3& toEuler, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::Rotate, target, duration);
    // A quaternion keeps no count of turns: from 0, a target of 270 degrees is reached by turning
    // 90 the other way.
    s->toRot = math::EulerToQuat(toEuler);
    return Add(std::move(s));
}

Tween TweenManager::LocalRotate(SceneObject& target, const Vec3& toEuler, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::LocalRotate, target, duration);
    s->toRot = math::EulerToQuat(toEuler);
    return Add(std::move(s));
}

Tween TweenManager::Scale(SceneObject& target, float to, float duration) {
    FORMHAND_TWEEN_STATE(TweenKind::Scale, target, duration);
    s->to = Vec3(to);
    return Add(std::move(s));
}

#undef FORMHAND_TWEEN_STATE

Tween TweenManager::Custom(SceneObject* owner, float duration, std::function<void(float)> apply) {
    auto s = std::make_unique<State>();
    s->kind = TweenKind::Custom;
    // The handle reads null both for no owner and for an owner that is gone; this flag lets Update
    // tell them apart.
    s->bound = owner != nullptr;
    s->target = Handle<SceneObject>(owner);
    s->duration = duration;
    s->apply = std::move(apply);
    return Add(std::move(s));
}

// Also reaches custom tweens owned by the target; those without an owner hold a null target and do
// not match.
void TweenManager::KillAll(const SceneObject& target) {
    for (auto& s : _tweens)
        if (s->target.Get() == &target)
            s->killed = true;
}

// Stores an absolute due time, with a serial number to order calls due at the same moment. A call
// with 0 seconds made from a tween callback runs in the same Update, as delayed calls come last
// there.
void TweenManager::DelayedCall(float seconds, std::function<void()> callback) {
    _delayed.push_back({_time.unscaledTime + std::max(0.0f, seconds), _nextDelayed++, std::move(callback)});
}

bool TweenManager::WhenEnded(Tween tween, std::function<void(TweenEnd)> ended) {
    State* s = Find(tween._id);
    if (!s || !ended)
        return false;
    // Chains the callbacks, so several waiters on one tween are told in the order they asked.
    if (s->ended)
        s->ended = [first = std::move(s->ended), then = std::move(ended)](TweenEnd how) {
            first(how);
            then(how);
        };
    else
        s->ended = std::move(ended);
    return true;
}

SceneObject* TweenManager::TargetOf(Tween tween) const {
    const State* s = Find(tween._id);
    return s ? s->target.Get() : nullptr;
}

size_t TweenManager::ActiveTweens() const {
    return static_cast<size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& s) { return !s->killed; }));
}

namespace {

void Capture(TweenManager::State& s, SceneObject& o);
void Apply(TweenManager::State& s, SceneObject* o, float t);

// A completion, or a notice to code that waits on the tween (or both), run after the tweens have moved.
struct Ending {
    std::function<void()> complete;
    std::function<void(TweenEnd)> ended;
    TweenEnd how = TweenEnd::Completed;
};

} // namespace

void TweenManager::Update() {
    const float dt = _time.deltaTime;
    // Fixed before the loop, so a tween added by a callback first moves in the next Update.
    // Indexing also stays valid if that addition reallocates the vector.
    const size_t n = _tweens.size();
    std::vector<Ending> completions;
    for (size_t i = 0; i < n; ++i) {
        State& s = *_tweens[i];
        if (s.killed)
            continue;
        SceneObject* o = s.target.Get();
        if (s.bound && !o) {
            s.killed = true; // its target went away: stop quietly
            if (s.ended)
                completions.push_back({nullptr, std::exchange(s.ended, nullptr), TweenEnd::TargetGone});
            continue;
        }
        float step = dt;
        // The part of the frame left after the delay goes to the movement: with a delay of 0.05
        // and frames of 0.02, the third frame uses 0.01 for the delay and 0.01 for the tween.
        if (s.delay > 0.0f) {
            const float used = std::min(s.delay, step);
            s.delay -= used;
            step -= used;
            if (s.delay > 0.0f)
                continue;
        }
        // Capturing this late makes the tween start from where the object is after the delay, not
        // where it was when the tween was made.
        if (!s.started) {
            s.started = true;
            if (o)
                Capture(s, *o);
        }
        s.elapsed += step;
        // A zero duration must not reach the division. The cap at 1 also makes the end test below
        // hold when a long frame overshoots.
        const float t = s.duration <= 0.0f ? 1.0f : std::min(1.0f, s.elapsed / s.duration);
        Guarded("tween", [&] { Apply(s, o, t); });
        if (t >= 1.0f) {
            // Set before the completion runs, so the tween already reads as inactive inside its
            // own callback.
            s.killed = true;
            if (s.onComplete || s.ended)
                completions.push_back({std::exchange(s.onComplete, nullptr), std::exchange(s.ended, nullptr),
                                       TweenEnd::Completed});
        }
    }
    // Callbacks of completed tweens and lost targets were exchanged for null above, so what is
    // still set here belongs to a killed tween and is told once.
    for (auto& s : _tweens)
        if (s->killed && s->ended) // killed by Kill or KillAll
            completions.push_back({nullptr, std::exchange(s->ended, nullptr), TweenEnd::Killed});
    // Erasing frees the States, which is why the callbacks were moved out first. Doing it before
    // they run lets them add tweens freely.
    _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(), [](const auto& s) { return s->killed; }),
                  _tweens.end());
    // The two calls are guarded separately, so a completion that throws does not keep waiting code
    // from being told.
    for (auto& c : completions) {
        if (c.complete)
            Guarded("tween completion", c.complete);
        if (c.ended)
            Guarded("tween completion", [&c] { c.ended(c.how); });
    }

    if (!_delayed.empty()) {
        std::vector<Delayed> due;
        std::vector<Delayed> later;
        // The small margin keeps rounding in the sum from putting a call off by a frame.
        for (auto& d : _delayed)
            (d.due <= _time.unscaledTime + 1e-9 ? due : later).push_back(std::move(d));
        // Put back before the callbacks run, so a delayed call they make is kept and waits for the
        // next Update.
        _delayed = std::move(later);
        std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (auto& d : due)
            Guarded("delayed call", d.callback);
    }
}

namespace {

// Reads the start value in the space Apply writes to: world for the plain kinds, local for the
// Local ones and for scale.
void Capture(TweenManager::State& s, SceneObject& o) {
    Transform& t = o.GetTransform();
    switch (s.kind) {
    case TweenKind::Move:
    case TweenKind::MoveY:
    case TweenKind::Jump:
        s.from = t.Position();
        break;
    case TweenKind::LocalMove:
    case TweenKind::LocalJump:
        s.from = t.LocalPosition();
        break;
    case TweenKind::Rotate:
        s.fromRot = t.Rotation();
        break;
    case TweenKind::LocalRotate:
        s.fromRot = t.LocalRotation();
        break;
    case TweenKind::Scale:
        s.from = t.LocalScale();
        break;
    case TweenKind::Custom:
        break;
    }
}

// The line follows the eased e, while the arcs follow the plain t and so take equal times. With
// power 2 and 2 jumps, t = 0.25 gives phase 0.5 and the full height of 2, and t = 0.5 is back on
// the line.
Vec3 JumpPoint(const TweenManager::State& s, float t, float e) {
    Vec3 p = glm::mix(s.from, s.to, e);
    if (t < 1.0f) {
        const float phase = std::fmod(t * static_cast<float>(s.jumps), 1.0f);
        p.y += s.power * 4.0f * phase * (1.0f - phase);
    }
    return p;
}

void Apply(TweenManager::State& s, SceneObject* o, float t) {
    // Forced to 1 at the end, so rounding in an ease cannot leave a custom callback just short of
    // it.
    const float e = t >= 1.0f ? 1.0f : EvaluateEase(s.ease, t);
    if (s.kind == TweenKind::Custom) {
        if (s.apply)
            s.apply(e);
        return;
    }
    // Not null here: Update passes null just for custom tweens without an owner, which returned
    // above.
    Transform& tr = o->GetTransform();
    switch (s.kind) {
    case TweenKind::Move:
        tr.SetPosition(glm::mix(s.from, s.to, e));
        break;
    case TweenKind::LocalMove:
        tr.SetLocalPosition(glm::mix(s.from, s.to, e));
        break;
    case TweenKind::MoveY: {
        // Starts from the present position, so x and z set by other code are kept.
        Vec3 p = tr.Position();
        p.y = glm::mix(s.from.y, s.to.y, e);
        tr.SetPosition(p);
        break;
    }
    case TweenKind::Jump:
        tr.SetPosition(JumpPoint(s, t, e));
        break;
    case TweenKind::LocalJump:
        tr.SetLocalPosition(JumpPoint(s, t, e));
        break;
    case TweenKind::Rotate:
        tr.SetRotation(glm::slerp(s.fromRot, s.toRot, e)); // glm's slerp takes the shorter way
        break;
    case TweenKind::LocalRotate:
        tr.SetLocalRotation(glm::slerp(s.fromRot, s.toRot, e));
        break;
    case TweenKind::Scale:
        tr.SetLocalScale(glm::mix(s.from, s.to, e));
        break;
    case TweenKind::Custom:
        break;
    }
    // Matters most for rotations, where slerp may round or arrive at the negated quaternion of the
    // same rotation.
    if (t >= 1.0f) {
        // End exactly on the target.
        if (s.kind == TweenKind::Move || s.kind == TweenKind::Jump)
            tr.SetPosition(s.to);
        else if (s.kind == TweenKind::LocalMove || s.kind == TweenKind::LocalJump)
            tr.SetLocalPosition(s.to);
        else if (s.kind == TweenKind::Rotate)
            tr.SetRotation(s.toRot);
        else if (s.kind == TweenKind::LocalRotate)
            tr.SetLocalRotation(s.toRot);
    }
}

} // namespace

} // namespace engine
