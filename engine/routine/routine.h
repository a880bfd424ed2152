#pragma once
// Timed routines as C++20 coroutines. A component starts one with StartRoutine; it runs at once until its
// first wait, then resumes in the routine phase of later frames:
//
//     Routine Blink(float seconds) {
//         co_await WaitSeconds(0.1f);   // game time
//         co_await NextFrame();
//     }

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/object.h"

namespace engine {

class Component;
struct Time;
using RoutineId = uint64_t;

struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        enum class Wait { None, GameTime, RealTime, NextFrame, Until };
        Wait wait = Wait::None;
        double until = 0.0;
        std::function<bool()> condition;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    HandleType Release() {
        auto h = _handle;
        _handle = nullptr;
        return h;
    }
    bool Valid() const { return static_cast<bool>(_handle); }

private:
    HandleType _handle;
};

// Runs every routine of the world; owned by the runtime.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    static RoutineScheduler& Current();

    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    // The routine phase of a frame.
    void Update();
    bool IsRunning(RoutineId id) const;
    size_t Count() const { return _entries.size(); }
    const Time& GetTime() const { return _time; }

private:
    struct Entry {
        RoutineId id;
        Handle<Component> owner;
        Routine::HandleType handle;
        bool stopped = false;
    };
    bool Ready(const Entry& e) const;
    // Resumes one routine; returns false when it has ended (or failed).
    bool Resume(Entry& e);
    void Sweep();

    const Time& _time;
    std::vector<Entry> _entries;
    RoutineId _nextId = 1;
    RoutineId _running = 0;
    CurrentScope<RoutineScheduler> _current{*this};
};

} // namespace engine
