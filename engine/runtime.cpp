/*
 * Owns the engine's parts and advances them frame by frame. Step(float) moves the clocks, then
 * runs loads, first-frame calls, physics, frame calls, routines, sequences, tweens, late calls,
 * destruction and drawing, in that order. LoadMainScene runs the start-up hooks before the first
 * scene, and RunFrames and RunSeconds repeat Step until a quit is requested. Shutdown empties the
 * world once, keeping the names that a later BuildReport needs.
 */
#include "engine/runtime.h"

#include <algorithm>

#include "engine/diag/log.h"
#include "engine/time/cpu_clock.h"

namespace engine {

namespace {
constexpr int kMaxPhysicsStepsPerFrame = 16;

Json Percentiles(std::vector<double> ms) {
    if (ms.empty())
        return {{"median", 0.0}, {"p99", 0.0}};
    // Nearest rank: of 10 sorted values the median is index 0.5 * 9 + 0.5 = 5, and p99 is index 9
    // (9.41 cut down). An even count takes the upper middle value, without averaging.
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))];
    };
    return {{"median", at(0.5)}, {"p99", at(0.99)}};
}

// The median and 99th percentile in milliseconds of each frame part, and of the whole frame.
Json PartPercentiles(const std::vector<Runtime::FrameCost>& costs, bool cpu) {
    std::vector<double> sim, draw, total;
    for (const auto& c : costs) {
        sim.push_back((cpu ? c.simulationCpu : c.simulation) * 1000.0);
        draw.push_back((cpu ? c.drawingCpu : c.drawing) * 1000.0);
        total.push_back(sim.back() + draw.back());
    }
    return {{"total", Percentiles(total)}, {"simulation", Percentiles(sim)}, {"drawing", Percentiles(draw)}};
}
} // namespace

// Scenes need the world and assets, and sequences the tweens, so those are built earlier. A
// default programStart means none was given.
Runtime::Runtime(RuntimeConfig config) : _config(std::move(config)) {
    _wallStart = std::chrono::steady_clock::now();
    if (_config.programStart == std::chrono::steady_clock::time_point{})
        _config.programStart = _wallStart;
    _dataDir = _config.dataDir.empty() ? DefaultDataDirectory() : _config.dataDir;
    _trace = std::make_unique<Trace>();
    _trace->SetClock(&_time.unscaledTime);
    _world = std::make_unique<World>();
    _assets = std::make_unique<Assets>(_config.assetsDir);
    _scenes = std::make_unique<SceneManager>(*_world, *_assets);
    _settings = std::make_unique<Settings>(_dataDir / Settings::kFileName);
    _routines = std::make_unique<RoutineScheduler>(_time);
    _tweens = std::make_unique<TweenManager>(_time);
    _sequences = std::make_unique<SequenceScheduler>(*_tweens, _time, *_trace);
}

// Shutdown comes first, so that objects are destroyed while the schedulers they may call still
// exist. Routines go before the world, as destroying a coroutine frame runs the destructors of its
// locals.
Runtime::~Runtime() {
    Shutdown();
    _sequences.reset();
    _subsystemLookups.clear();
    _subsystems.clear();
    _tweens.reset();
    _routines.reset();
    _world.reset();
    _scenes.reset();
    _assets.reset();
    _settings.reset();
    _trace.reset();
}

Runtime& Runtime::Current() {
    return CurrentScope<Runtime>::Get("no runtime exists");
}

bool Runtime::HasCurrent() {
    return CurrentScope<Runtime>::Any();
}

void Runtime::RunStartup() {
    if (_startedUp)
        return;
    // Set before the hooks run, so a hook that leads back here does not start them again. One that
    // throws a standard exception is logged and the rest still run.
    _startedUp = true;
    for (auto& hook : _startupHooks) {
        try {
            hook();
        } catch (const std::exception& e) {
            Log::Error(std::string("A start-up pass failed: ") + e.what());
        }
    }
}

bool Runtime::LoadMainScene() {
    try {
        _scenes->ReadBuildList();
    } catch (const DataError& e) {
        Log::Error(e.what());
        return false;
    }
    RunStartup();
    return _scenes->LoadSceneNow(_scenes->BuildScenes().front());
}

void Runtime::Step() {
    Step(_config.frameDelta);
}

// Spends the saved-up game time in whole fixed steps and keeps the rest. With steps of 0.02 s, a
// frame of 0.05 s runs two and leaves 0.01; the next such frame runs three. The 1e-9 lets through
// a step that rounding leaves a hair short.
void Runtime::PhysicsSteps() {
    TraceSpan span(*_trace, "physics", "frame");
    _physicsAccumulator += _time.deltaTime;
    int steps = 0;
    while (_physicsAccumulator + 1e-9 >= _time.fixedDeltaTime && steps < kMaxPhysicsStepsPerFrame) {
        TraceSpan stepSpan(*_trace, "physics step", "frame");
        _physicsAccumulator -= _time.fixedDeltaTime;
        ++steps;
        _time.inPhysicsStep = true;
        _world->RunPhysicsStepCalls();
        for (auto& s : _subsystems)
            s->PhysicsStep(_time.fixedDeltaTime);
        _time.fixedTime += _time.fixedDeltaTime;
        _time.inPhysicsStep = false;
    }
    // With steps of 0.02 s, a frame of 1 s runs 16 of them (0.32 s) and drops the other 0.68 s.
    if (steps == kMaxPhysicsStepsPerFrame)
        _physicsAccumulator = 0.0; // a long stall is not caught up step by step
}

void Runtime::Step(float realDelta) {
    // While paused no clock moves and Draw is not called; subsystems still get FrameStart.
    if (_paused) {
        for (auto& s : _subsystems)
            s->FrameStart();
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = _recordFrameCosts ? ThreadCpuSeconds() : 0.0;
    // A negative delta or scale counts as 0, so the clocks do not run backwards. At scale 0.5, a
    // 0.1 s frame adds 0.05 to `time`.
    realDelta = std::max(0.0f, realDelta);
    _time.unscaledDeltaTime = realDelta;
    _time.deltaTime = realDelta * std::max(0.0f, _time.timeScale);
    _time.unscaledTime += realDelta;
    _time.time += _time.deltaTime;
    _time.frameCount++;
    _world->SetGameTime(_time.time);

    Trace& trace = *_trace;
    TraceSpan frameSpan(trace, "frame", "frame", {}, static_cast<int64_t>(_time.frameCount));
    _scenes->ProcessPendingLoads(); // each load is a span of its own
    {
        TraceSpan span(trace, "first-frame calls", "frame");
        _world->RunFirstFrames();
    }
    {
        TraceSpan span(trace, "frame start", "frame");
        for (auto& s : _subsystems)
            s->FrameStart();
    }
    PhysicsSteps();
    {
        TraceSpan span(trace, "per-frame calls", "frame");
        _world->RunFrameCalls();
    }
    {
        TraceSpan span(trace, "routines", "frame");
        _routines->Update();
    }
    {
        TraceSpan span(trace, "sequences", "frame");
        _sequences->Update();
    }
    {
        TraceSpan span(trace, "tweens and delayed calls", "frame");
        _tweens->Update();
    }
    {
        TraceSpan span(trace, "late calls", "frame");
        // Runs after routines and tweens, so that the camera brains, placed in LateFrame, see
        // where those have moved things this frame.
        _world->RunLateFrameCalls();
        for (auto& s : _subsystems)
            s->LateFrame();
    }
    {
        TraceSpan span(trace, "destruction", "frame");
        _world->ProcessDestroyQueue();
    }

    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = _recordFrameCosts ? ThreadCpuSeconds() : 0.0;
    {
        TraceSpan span(trace, "drawing", "frame");
        for (auto& s : _subsystems)
            s->Draw();
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double cpu2 = _recordFrameCosts ? ThreadCpuSeconds() : 0.0;
    // Negative means not measured yet. It is taken once, after drawing the first frame that finds
    // two or more scenes in the load history.
    if (_startupSeconds < 0.0 && _scenes->LoadHistory().size() >= 2)
        _startupSeconds = std::chrono::duration<double>(t2 - _config.programStart).count();
    if (_recordFrameCosts) {
        const FrameCost cost{std::chrono::duration<double>(t1 - t0).count(),
                             std::chrono::duration<double>(t2 - t1).count(), cpu1 - cpu0, cpu2 - cpu1};
        ++_framesCosted;
        if (_frameCosts.size() < kFrameCostSamples) {
            _frameCosts.push_back(cost);
        } else {
            // Reservoir sampling: frame n replaces a kept one with probability kFrameCostSamples / n.
            _sampleState = _sampleState * 6364136223846793005ull + 1442695040888963407ull;
            // `_framesCosted` already includes this frame. The shift drops the low bits, which
            // repeat with short periods in such a generator. With 1000 kept and n = 4000, one slot
            // in four falls below 1000.
            const uint64_t slot = (_sampleState >> 11) % _framesCosted;
            if (slot < kFrameCostSamples)
                _frameCosts[slot] = cost;
        }
    }
}

void Runtime::RunFrames(int frames) {
    for (int i = 0; i < frames && !_quitRequested; ++i)
        Step();
}

void Runtime::RunSeconds(double seconds) {
    // Measured in unscaled time, so the time scale does not change the number of frames: 1 s at
    // 0.25 s a frame takes four.
    const double end = _time.unscaledTime + seconds - 1e-9;
    while (_time.unscaledTime < end && !_quitRequested)
        Step();
}

void Runtime::Shutdown() {
    if (_shutDown)
        return;
    _shutDown = true;
    // Taken before DestroyAll removes the objects. The quit calls come before Save, so that
    // settings they change are saved too.
    _persistentAtShutdown = PersistentObjectNames();
    _world->RunQuitCalls();
    _settings->Save();
    _sequences->Clear();
    _world->DestroyAll();
}

Json Runtime::PersistentObjectNames() const {
    Json names = Json::array();
    for (SceneObject* o : _world->RootObjects(kPersistentScene))
        names.push_back(o->Name());
    return names;
}

Json Runtime::BuildReport() const {
    Json r;
    r["frames"] = _time.frameCount;
    r["simulated_seconds"] = _time.unscaledTime;
    r["game_seconds"] = _time.time;
    r["wall_seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - _wallStart).count();
    r["scenes_loaded"] = _scenes->LoadHistory();
    if (_startupSeconds >= 0.0)
        r["startup_ms"] = _startupSeconds * 1000.0;
    r["log"] = {{"debug", Log::Count(LogLevel::Debug)},
                {"message", Log::Count(LogLevel::Message)},
                {"warning", Log::Count(LogLevel::Warning)},
                {"error", Log::Count(LogLevel::Error)}};
    r["sequences"] = {{"started", _sequences->Started()},
                      {"live", _sequences->Count()},
                      {"ended_early", _sequences->EndedEarly()}};
    r["persistent_objects"] = _shutDown ? _persistentAtShutdown : PersistentObjectNames();
    if (!_frameCosts.empty()) {
        r["frame_ms"] = {{"wall", PartPercentiles(_frameCosts, false)}};
#if !defined(__EMSCRIPTEN__) // the web's CPU clocks are the page's wall clock (performance.now())
        r["frame_ms"]["cpu"] = PartPercentiles(_frameCosts, true);
#endif
    }
    // Subsystems and then hooks write into the same object, so a later one can replace an earlier
    // key.
    for (const auto& s : _subsystems)
        s->Report(r);
    for (const auto& hook : _reportHooks)
        hook(r);
    return r;
}

} // namespace engine
