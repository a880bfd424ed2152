/*
 * Keeps suspended coroutines in a list and resumes those whose wait is over. A `co_await` stores
 * the wait in the coroutine's promise; Start runs a routine to its first wait and files it; Update
 * then asks Ready about each entry and hands the ready ones to Resume. Stop and StopAll set a
 * flag, and Sweep destroys the flagged frames. `_running` tells them whether a routine is
 * executing, when sweeping has to wait.
 */
#include "engine/routine/routine.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/diag/log.h"
#include "engine/time/time.h"

namespace engine {

// Stores the end as a point on the game clock: 0.5 s asked for at time 3 gives 3.5. Even 0 s
// suspends, until the next Update.
std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = Wait::GameTime;
    until = RoutineScheduler::Current().GetTime().time + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = Wait::RealTime;
    until = RoutineScheduler::Current().GetTime().unscaledTime + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::NextFrame;
    return {};
}

// The condition moves into the promise, so it lives across the suspension. It is first tried in
// Update, not here.
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    return {};
}

// A frame has one owner, so the old frame is destroyed and the source emptied. Without the self
// check, self-assignment would destroy the frame being kept.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle)
            _handle.destroy();
        _handle = other._handle;
        other._handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (_handle)
        _handle.destroy();
}

RoutineScheduler::RoutineScheduler(const Time& time) : _time(time) {}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : _entries)
        if (e.handle)
            e.handle.destroy();
}

RoutineScheduler& RoutineScheduler::Current() {
    return CurrentScope<RoutineScheduler>::Get("no routine scheduler exists");
}

// Returns 0 when nothing was started; real ids begin at 1. A disabled component may still start a
// routine while its object is active. After Release the handle has no automatic owner, so each way
// out files or destroys it.
RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid())
        return 0;
    Entry e{_nextId++, Handle<Component>(&owner), routine.Release()};
    const RoutineId id = e.id;
    if (!owner.IsActiveAndEnabled() && !owner.Owner().ActiveInHierarchy()) {
        Log::Warning("A routine cannot start on \"" + owner.Name() + "\": its object is inactive");
        e.handle.destroy();
        return 0;
    }
    // Runs at once until its first wait, as a call would.
    if (Resume(e))
        _entries.push_back(e);
    else
        e.handle.destroy();
    return id;
}

bool RoutineScheduler::Resume(Entry& e) {
    // Nested starts need the outer id back: routine 1 starting routine 2 takes `_running` through
    // 0, 1, 2, 1, 0.
    const RoutineId outer = _running;
    _running = e.id;
    e.handle.promise().wait = Routine::promise_type::Wait::None;
    e.handle.resume();
    _running = outer;
    auto& promise = e.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            Component* owner = e.owner.Get();
            Log::Error("Exception in a routine of \"" + (owner ? owner->Name() : std::string("?")) +
                       "\": " + ex.what());
        }
        return false;
    }
    return !e.handle.done() && !e.stopped;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : _entries)
        if (e.id == id)
            e.stopped = true;
    // While a routine runs, sweeping could destroy its own frame or shift the entries Update is
    // walking, so the flag waits for a later Sweep.
    if (_running == 0)
        Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : _entries)
        if (e.owner.Get() == &owner)
            e.stopped = true;
    if (_running == 0)
        Sweep();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    for (const auto& e : _entries)
        if (e.id == id && !e.stopped)
            return true;
    return false;
}

bool RoutineScheduler::Ready(const Entry& e) const {
    const auto& p = e.handle.promise();
    switch (p.wait) {
    case Routine::promise_type::Wait::GameTime:
        return _time.time + 1e-9 >= p.until;
    case Routine::promise_type::Wait::RealTime:
        return _time.unscaledTime + 1e-9 >= p.until;
    case Routine::promise_type::Wait::Until:
        // An empty condition counts as met; calling it would throw.
        return !p.condition || p.condition();
    case Routine::promise_type::Wait::NextFrame:
    case Routine::promise_type::Wait::None:
        return true;
    }
    return true;
}

// An inactive object ends its routines for good: they do not go on when it is active again.
// Disabling just the component does not end them.
void RoutineScheduler::Sweep() {
    auto dead = [](Entry& e) {
        Component* owner = e.owner.Get();
        const bool gone =
            e.stopped || !owner || owner->IsBeingDestroyed() || !owner->Owner().ActiveInHierarchy();
        if (gone && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
        return gone;
    };
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), dead), _entries.end());
}

void RoutineScheduler::Update() {
    Sweep();
    // Fixed beforehand: routines started during this pass have already run to their first wait and
    // are first checked in the next Update.
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = _entries[i];
        Component* owner = e.owner.Get();
        if (e.stopped || !owner || !owner->Owner().ActiveInHierarchy())
            continue;
        bool ready = false;
        try {
            ready = Ready(e);
        } catch (const std::exception& ex) {
            Log::Error(std::string("Exception in a routine's wait condition: ") + ex.what());
            e.stopped = true;
            continue;
        }
        if (!ready)
            continue;
        Entry copy = e; // Resume may start routines, which can grow the vector
        const bool goesOn = Resume(copy);
        Entry& after = _entries[i];
        if (!goesOn)
            after.stopped = true;
    }
    Sweep();
}

// A component's own routine calls live with the scheduler, so that the core's objects do not include it.
RoutineId Component::StartRoutine(Routine routine) {
    return RoutineScheduler::Current().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    RoutineScheduler::Current().Stop(id);
}

void Component::StopAllRoutines() {
    RoutineScheduler::Current().StopAll(*this);
}

} // namespace engine
