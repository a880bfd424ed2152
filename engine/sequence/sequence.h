#pragma once
// Sequences: the scripted chains of tweens and real-time delays of an encounter, written as one coroutine.
//
// StartSequence runs the body at once until its first wait. `co_await tween` waits for a tween's completion
// and `co_await RealDelay{s}` for `s` seconds of real time, as a delayed call does; both resume the sequence
// from the tween and delayed-call phase, in the very place an OnComplete on that tween or a DelayedCall(s)
// made at the same moment would run, so each step lands in the frame the chained callbacks would give it.
// `co_await All(a(), b())` runs sequences side by side and goes on when the last has ended; `co_await
// Step("name")` marks a step in the trace. The working record is the coroutine's own frame: keep Handles
// there, not raw pointers.
//
// A sequence watches the objects given to Watch (more with `co_await Watch(...)`, fewer with Unwatch). When
// one is gone (destroyed, or its scene unloaded), checked before every resume and step and once a frame, the
// sequence ends: its frames are destroyed, nothing more of it runs, and one message line names it and the
// object. A waited tween whose target went away, or that was killed, ends it the same way; an exception from
// its code ends it with one error line. A tween that is no longer active is not waited for. Sequences belong
// to the runtime (Runtime::GetSequences); its shutdown drops those still waiting, without a line.
//
//     Sequence Strike(Handle<SceneObject> hand, Handle<SceneObject> opponent) {
//         TweenManager& tweens = Runtime::Current().GetTweens();
//         co_await tweens.MoveY(*hand, 0.5f, 0.25f); // the hand rises
//         co_await Step("2: close in");
//         co_await All(Lunge(hand, opponent), Shrink(opponent)); // two branches, each a Sequence
//         co_await RealDelay{1.0f};
//         co_await Step("5: recover");
//         tweens.MoveY(*hand, 0.0f, 0.25f);
//     }
//     StartSequence("PlayerWinInteraction", Watch(hand, opponent), Strike(hand, opponent));

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace engine {

class Trace;
struct Time;
class SequenceScheduler;
using SequenceId = uint64_t;

struct SequencePromise;
using SequenceHandle = std::coroutine_handle<SequencePromise>;
namespace sequence_detail {
struct Root;
struct Core;
} // namespace sequence_detail

// A sequence's coroutine; its body, or one of its branches.
class Sequence {
public:
    using promise_type = SequencePromise;

    Sequence() = default;
    explicit Sequence(SequenceHandle h) : _handle(h) {}
    Sequence(Sequence&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool Valid() const { return static_cast<bool>(_handle); }

private:
    friend struct sequence_detail::Core;
    SequenceHandle _handle;
};

// Waits `seconds` of real time, on the clock and in the order of TweenManager::DelayedCall.
struct RealDelay {
    float seconds;
};

// Marks the start of a named step: the watched objects are checked, then a trace instant event is written
// ("<sequence>: <step>", category "sequence", with the frame and the game time).
struct Step {
    explicit Step(std::string stepName) : name(std::move(stepName)) {}
    std::string name;
};

// Objects a sequence works on, each with the name it had when it was given ("Name (Type)").
class WatchList {
public:
    WatchList() = default;
    void Add(const Object* object);
    void Add(const Object& object) { Add(&object); }
    template <class T>
    void Add(const Handle<T>& handle) {
        Add(static_cast<const Object*>(handle.Get()));
    }

    struct Entry {
        Handle<Object> object;
        std::string name; // empty when it was already gone
    };
    const std::vector<Entry>& Entries() const { return _entries; }

private:
    friend struct sequence_detail::Core;
    std::vector<Entry> _entries;
};

// Watch(player, opponent): handles, pointers or references to any engine objects.
template <class... T>
WatchList Watch(const T&... objects) {
    WatchList list;
    (list.Add(objects), ...);
    return list;
}
// `co_await Unwatch(x)` inside a sequence stops watching x (say, before the sequence destroys it itself).
struct UnwatchList {
    WatchList objects;
};
template <class... T>
UnwatchList Unwatch(const T&... objects) {
    return {Watch(objects...)};
}

// Branches for `co_await All(...)`.
struct AllOf {
    std::vector<Sequence> branches;
};
template <class... S>
AllOf All(S&&... branches);
AllOf All(std::vector<Sequence> branches);

// The waits a sequence can make (anything else does not compile).
namespace sequence_detail {
struct TweenWait {
    Tween tween;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(SequenceHandle h);
    void await_resume() const noexcept {}
};
struct DelayWait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(SequenceHandle h);
    void await_resume() const noexcept {}
};
struct AllWait {
    std::vector<Sequence>
        branches; // moved into the waiting frame's promise, which owns them until it goes on
    SequencePromise* waiting = nullptr;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(SequenceHandle h);
    void await_resume();
};
// Step, Watch, Unwatch: suspend only to end the sequence.
struct MarkWait {
    enum class Kind { Step, Watch, Unwatch } kind;
    std::string step;
    WatchList objects;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(SequenceHandle h);
    void await_resume() const noexcept {}
};
} // namespace sequence_detail

struct SequencePromise {
    sequence_detail::Root* root = nullptr;
    SequencePromise* parent = nullptr; // the frame waiting in All for this branch
    std::vector<Sequence> branches;    // while this frame waits in All
    int pending = 0;                   // branches still running
    uint64_t wait = 0;                 // counts suspensions, so a late wake-up is told from a current one
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(SequenceHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    sequence_detail::TweenWait await_transform(Tween tween) { return {tween}; }
    sequence_detail::DelayWait await_transform(RealDelay delay) { return {delay.seconds}; }
    sequence_detail::AllWait await_transform(AllOf all);
    sequence_detail::AllWait await_transform(Sequence branch);
    sequence_detail::MarkWait await_transform(Step step);
    sequence_detail::MarkWait await_transform(WatchList objects);
    sequence_detail::MarkWait await_transform(UnwatchList objects);
};

template <class... S>
AllOf All(S&&... branches) {
    AllOf all;
    all.branches.reserve(sizeof...(S));
    (all.branches.push_back(std::forward<S>(branches)), ...);
    return all;
}

// The sequences of one runtime.
class SequenceScheduler {
public:
    SequenceScheduler(TweenManager& tweens, const Time& time, Trace& trace);
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    // The scheduler of the current runtime.
    static SequenceScheduler& Current();

    // Runs `body` at once until its first wait; 0 for an empty body. The id is unique across runtimes.
    SequenceId Start(std::string name, WatchList watched, Sequence body);
    // The sequence phase of a frame: ends the sequences whose watched objects are gone.
    void Update();
    // Drops every pending sequence without a line (the runtime's shutdown). Their wake-ups do nothing.
    void Clear();

    bool IsRunning(SequenceId id) const;
    // Sequences started and not yet ended.
    size_t Count() const { return _live; }
    size_t Started() const { return _started; }
    // Ended by a gone object, a gone or killed tween, or an exception.
    size_t EndedEarly() const { return _endedEarly; }

private:
    friend struct sequence_detail::Core;
    TweenManager& _tweens;
    const Time& _time;
    Trace& _trace;
    std::vector<std::shared_ptr<sequence_detail::Root>> _roots; // in start order; ended ones swept in Update
    size_t _live = 0;
    size_t _started = 0;
    size_t _endedEarly = 0;
    SequenceId _nextId;
    CurrentScope<SequenceScheduler> _current{*this};
};

// Starts a sequence on the current runtime.
SequenceId StartSequence(std::string name, WatchList watched, Sequence body);
SequenceId StartSequence(std::string name, Sequence body);

} // namespace engine
