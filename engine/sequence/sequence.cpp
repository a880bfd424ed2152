#include "engine/sequence/sequence.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/diag/log.h"
#include "engine/diag/trace.h"
#include "engine/time/time.h"

namespace engine {

namespace {
// Schedulers made so far in the process; never reset, so an id never names another runtime's sequence.
uint64_t g_schedulers = 0;
constexpr int kSequenceSerialBits = 40;
} // namespace

namespace sequence_detail {

// One started sequence: its body's frame (which owns its branches' frames) and what it watches.
struct Root {
    SequenceScheduler* scheduler = nullptr;
    SequenceId id = 0;
    std::string name;
    std::vector<WatchList::Entry> watched;
    SequenceHandle body; // owned
    std::weak_ptr<Root> self;
    int running = 0;    // frames of this sequence on the call stack
    bool ended = false; // nothing more of it runs
    bool dead = false;  // its frames are destroyed
    ~Root() {
        if (body)
            body.destroy();
    }
};

// Every resume goes through Resume, and a sequence's frames are destroyed only once none of them is running.
struct Core {
    static SequenceHandle Release(Sequence& s) {
        SequenceHandle h = s._handle;
        s._handle = nullptr;
        return h;
    }
    static SequencePromise& PromiseOf(Sequence& s) { return s._handle.promise(); }
    static std::vector<WatchList::Entry>& Entries(WatchList& w) { return w._entries; }

    static bool Gone(const WatchList::Entry& e) {
        const Object* o = e.object.Get();
        return !o || o->IsBeingDestroyed();
    }

    // Ends the sequence when a watched object is gone; true when it has ended.
    static bool CheckWatched(Root& r) {
        if (r.ended)
            return true;
        for (const auto& e : r.watched)
            if (Gone(e)) {
                EndEarly(r, LogLevel::Message,
                         "Sequence \"" + r.name + "\" ended: " +
                             (e.name.empty() ? std::string("an object already gone when it was watched")
                                             : e.name + " is gone"));
                return true;
            }
        return false;
    }

    static void Resume(Root& r, SequencePromise& p) {
        if (r.ended || CheckWatched(r))
            return;
        ++r.running;
        SequenceHandle::from_promise(p).resume();
        --r.running;
        Settle(r, p);
    }

    // After a frame of `r` stopped: its error ends the sequence, its end wakes its parent or ends the
    // sequence.
    static void Settle(Root& r, SequencePromise& p) {
        if (!r.ended) {
            if (p.error) {
                EndEarly(r, LogLevel::Error,
                         "Exception in sequence \"" + r.name + "\": " + Describe(p.error));
            } else if (SequenceHandle::from_promise(p).done()) {
                if (SequencePromise* parent = p.parent) {
                    // `p` may be destroyed from here on (its parent goes on and drops its branches).
                    if (--parent->pending == 0)
                        Resume(r, *parent);
                } else {
                    r.ended = true;
                }
            }
        }
        if (r.ended && r.running == 0)
            Finalize(r);
    }

    static std::string Describe(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "an exception of unknown type";
        }
    }

    static void EndEarly(Root& r, LogLevel level, const std::string& line) {
        if (r.ended)
            return;
        r.ended = true;
        ++r.scheduler->_endedEarly;
        Log::Write(level, line);
        if (r.running == 0)
            Finalize(r);
    }

    static void Finalize(Root& r) {
        if (r.dead)
            return;
        r.dead = true;
        r.ended = true;
        --r.scheduler->_live;
        SequenceHandle body = r.body;
        r.body = nullptr;
        if (body)
            body.destroy(); // the body's promise owns the frames of the branches it waits on
    }

    static void MarkStep(Root& r, const std::string& step) {
        Trace& trace = r.scheduler->_trace;
        if (!trace.Enabled())
            return;
        const Time& time = r.scheduler->_time;
        trace.Instant(
            r.name + ": " + step, "sequence",
            {{"sequence", r.name}, {"step", step}, {"frame", time.frameCount}, {"time", time.time}});
    }

    static TweenManager& Tweens(Root& r) { return r.scheduler->_tweens; }
};

bool TweenWait::await_suspend(SequenceHandle h) {
    SequencePromise& p = h.promise();
    Root& r = *p.root;
    TweenManager& tweens = Core::Tweens(r);
    SceneObject* target = tweens.TargetOf(tween);
    const uint64_t ticket = ++p.wait;
    SequencePromise* waiting = &p;
    // Nothing to wait for when the tween is no longer active: go on at once.
    return tweens.WhenEnded(tween, [weak = r.self, waiting, ticket,
                                    targetName = target ? target->Name() : std::string()](TweenEnd how) {
        const std::shared_ptr<Root> root = weak.lock();
        if (!root || root->ended || waiting->wait != ticket)
            return;
        switch (how) {
        case TweenEnd::Completed:
            Core::Resume(*root, *waiting);
            break;
        case TweenEnd::TargetGone:
            Core::EndEarly(*root, LogLevel::Message,
                           "Sequence \"" + root->name + "\" ended: " + targetName +
                               " (SceneObject), the target of the tween it waited on, is gone");
            break;
        case TweenEnd::Killed:
            Core::EndEarly(*root, LogLevel::Message,
                           "Sequence \"" + root->name + "\" ended: the tween it waited on was killed");
            break;
        }
    });
}

bool DelayWait::await_suspend(SequenceHandle h) {
    SequencePromise& p = h.promise();
    Root& r = *p.root;
    const uint64_t ticket = ++p.wait;
    SequencePromise* waiting = &p;
    Core::Tweens(r).DelayedCall(seconds, [weak = r.self, waiting, ticket] {
        const std::shared_ptr<Root> root = weak.lock();
        if (!root || root->ended || waiting->wait != ticket)
            return; // the sequence has ended: the delayed call, never cancelled, does nothing
        Core::Resume(*root, *waiting);
    });
    return true;
}

bool AllWait::await_suspend(SequenceHandle h) {
    SequencePromise& p = h.promise();
    Root& r = *p.root;
    waiting = &p;
    branches.erase(
        std::remove_if(branches.begin(), branches.end(), [](const Sequence& s) { return !s.Valid(); }),
        branches.end());
    if (branches.empty())
        return false;
    p.branches = std::move(branches);
    ++p.wait;
    for (auto& b : p.branches) {
        SequencePromise& bp = Core::PromiseOf(b);
        bp.root = &r;
        bp.parent = &p;
    }
    // One more than the branches while they start, so that none that ends at once wakes this frame early.
    p.pending = static_cast<int>(p.branches.size()) + 1;
    for (size_t i = 0; i < p.branches.size() && !r.ended; ++i)
        Core::Resume(r, Core::PromiseOf(p.branches[i]));
    if (r.ended)
        return true; // stays suspended; its sequence's frames are destroyed once the call stack unwinds
    return --p.pending != 0;
}

void AllWait::await_resume() {
    if (waiting)
        waiting->branches.clear(); // every branch has ended
}

bool MarkWait::await_suspend(SequenceHandle h) {
    Root& r = *h.promise().root;
    switch (kind) {
    case Kind::Step:
        if (Core::CheckWatched(r))
            return true;
        Core::MarkStep(r, step);
        return false;
    case Kind::Watch:
        for (auto& e : Core::Entries(objects))
            r.watched.push_back(std::move(e));
        return Core::CheckWatched(r);
    case Kind::Unwatch:
        for (const auto& e : objects.Entries()) {
            const Object* o = e.object.Get();
            if (!o)
                continue; // a gone object cannot be told apart any more
            r.watched.erase(std::remove_if(r.watched.begin(), r.watched.end(),
                                           [o](const WatchList::Entry& w) { return w.object.Get() == o; }),
                            r.watched.end());
        }
        return Core::CheckWatched(r);
    }
    return false;
}

} // namespace sequence_detail

// ---- Sequence
// ----------------------------------------------------------------------------------------------

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (_handle)
            _handle.destroy();
        _handle = other._handle;
        other._handle = nullptr;
    }
    return *this;
}

Sequence::~Sequence() {
    if (_handle)
        _handle.destroy();
}

void WatchList::Add(const Object* object) {
    _entries.push_back({Handle<Object>(object), object ? object->ToString() : std::string()});
}

AllOf All(std::vector<Sequence> branches) {
    return AllOf{std::move(branches)};
}

sequence_detail::AllWait SequencePromise::await_transform(AllOf all) {
    return {std::move(all.branches)};
}

sequence_detail::AllWait SequencePromise::await_transform(Sequence branch) {
    sequence_detail::AllWait w;
    w.branches.push_back(std::move(branch));
    return w;
}

sequence_detail::MarkWait SequencePromise::await_transform(Step step) {
    return {sequence_detail::MarkWait::Kind::Step, std::move(step.name), {}};
}

sequence_detail::MarkWait SequencePromise::await_transform(WatchList objects) {
    return {sequence_detail::MarkWait::Kind::Watch, {}, std::move(objects)};
}

sequence_detail::MarkWait SequencePromise::await_transform(UnwatchList objects) {
    return {sequence_detail::MarkWait::Kind::Unwatch, {}, std::move(objects.objects)};
}

// ---- Scheduler
// ---------------------------------------------------------------------------------------------

SequenceScheduler::SequenceScheduler(TweenManager& tweens, const Time& time, Trace& trace)
    : _tweens(tweens), _time(time), _trace(trace), _nextId((++g_schedulers << kSequenceSerialBits) + 1) {}

SequenceScheduler::~SequenceScheduler() {
    Clear();
}

SequenceId SequenceScheduler::Start(std::string name, WatchList watched, Sequence body) {
    using sequence_detail::Core;
    if (!body.Valid())
        return 0;
    auto root = std::make_shared<sequence_detail::Root>();
    root->scheduler = this;
    root->id = _nextId++;
    root->name = std::move(name);
    root->watched = std::move(sequence_detail::Core::Entries(watched));
    root->self = root;
    root->body = Core::Release(body);
    root->body.promise().root = root.get();
    _roots.push_back(root);
    ++_live;
    ++_started;
    Core::Resume(*root, root->body.promise()); // at once, up to its first wait
    return root->id;
}

void SequenceScheduler::Update() {
    _roots.erase(std::remove_if(_roots.begin(), _roots.end(), [](const auto& r) { return r->dead; }),
                 _roots.end());
    const size_t n = _roots.size();
    for (size_t i = 0; i < n; ++i) {
        const std::shared_ptr<sequence_detail::Root> r = _roots[i]; // a frame's destruction may start others
        if (!r->ended && r->running == 0)
            sequence_detail::Core::CheckWatched(*r);
    }
}

void SequenceScheduler::Clear() {
    auto roots = std::move(_roots);
    _roots.clear();
    for (auto& r : roots) {
        r->ended = true;
        if (r->running == 0)
            sequence_detail::Core::Finalize(*r);
    }
}

bool SequenceScheduler::IsRunning(SequenceId id) const {
    for (const auto& r : _roots)
        if (r->id == id)
            return !r->ended;
    return false;
}

SequenceScheduler& SequenceScheduler::Current() {
    return CurrentScope<SequenceScheduler>::Get("no runtime exists");
}

SequenceId StartSequence(std::string name, WatchList watched, Sequence body) {
    return SequenceScheduler::Current().Start(std::move(name), std::move(watched), std::move(body));
}

SequenceId StartSequence(std::string name, Sequence body) {
    return StartSequence(std::move(name), WatchList{}, std::move(body));
}

} // namespace engine
