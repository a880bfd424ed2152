#pragma once
// The runtime: owns the world, time, scenes, assets, settings, routines, tweens, sequences, the log counts
// and the trace, and runs one frame in a fixed order:
//
//   scene loads that were asked for -> first-frame calls -> subsystems' frame start (input) ->
//   the physics steps that are due (per-step calls, subsystems' step, trigger calls) -> per-frame calls ->
//   routines -> sequences whose watched objects are gone end -> tweens and delayed calls (which resume
//   the waiting sequences) -> late per-frame calls -> subsystems' late frame (cameras) ->
//   end-of-frame destruction -> drawing.
//
// Each frame and each of its parts is a span on the trace, and so is each scene load.
//
// This is the engine's core: its constructor opens nothing and adds no subsystem. The program's runtime,
// with drawing, sound, physics, input, cameras and the user interface, is the StandardRuntime
// (engine/standard/standard_runtime.h); a test of the core alone makes a bare Runtime.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/current.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/diag/trace.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene_manager.h"
#include "engine/sequence/sequence.h"
#include "engine/storage/settings.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace engine {

struct RuntimeConfig {
    std::filesystem::path assetsDir = "assets";
    std::filesystem::path dataDir; // empty: the per-user default
    float frameDelta = Time::kDefaultFrameDelta;
    bool headless = true;
    bool mute = false; // no sound device, even with a window
    // Headless, yet drawn: into an offscreen picture at the screen's size, for screenshots and for the
    // tests that look at the picture (no display needed).
    bool offscreen = false;
    // Screen as the headless platform reports it (a phone-like portrait screen by default).
    int screenWidth = 1080;
    int screenHeight = 1920;
    int nativeWidth = 1080;
    float dpi = 440.0f;
    // The window of a windowed run (not headless).
    int windowWidth = 540;
    int windowHeight = 960;
    // When the program started, for the report's `startup_ms`; unset: when the runtime was made.
    std::chrono::steady_clock::time_point programStart{};
};

// A part of the engine with work of its own in the frame: physics, input, cameras, drawing.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual const char* Name() const = 0;
    virtual void FrameStart() {}
    // After the per-step calls of one physics step; steps the simulation and reports triggers.
    virtual void PhysicsStep(float dt) { (void)dt; }
    virtual void LateFrame() {}
    virtual void Draw() {}
    virtual void Report(Json& report) { (void)report; }
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    static Runtime& Current();
    static bool HasCurrent();

    const RuntimeConfig& Config() const { return _config; }
    RuntimeConfig& MutableConfig() { return _config; }
    World& GetWorld() { return *_world; }
    Time& GetTime() { return _time; }
    Assets& GetAssets() { return *_assets; }
    SceneManager& GetScenes() { return *_scenes; }
    Settings& GetSettings() { return *_settings; }
    TweenManager& GetTweens() { return *_tweens; }
    RoutineScheduler& GetRoutines() { return *_routines; }
    SequenceScheduler& GetSequences() { return *_sequences; }
    Trace& GetTrace() { return *_trace; }
    const std::filesystem::path& DataDir() const { return _dataDir; }

    template <class T>
    T* AddSubsystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        _subsystems.push_back(std::move(s));
        _subsystemLookups.clear(); // a class not found before may be found now
        return raw;
    }
    // The first subsystem of class T (or derived from it), or null; each answer is kept until the next add.
    template <class T>
    T* GetSubsystem() const {
        const size_t query = static_cast<size_t>(detail::CastQuery<T>());
        if (query >= _subsystemLookups.size())
            _subsystemLookups.resize(query + 1);
        SubsystemLookup& lookup = _subsystemLookups[query];
        if (!lookup.asked) {
            lookup.asked = true;
            for (const auto& s : _subsystems)
                if (auto* t = dynamic_cast<T*>(s.get())) {
                    lookup.found = t;
                    break;
                }
        }
        return static_cast<T*>(lookup.found);
    }

    // Work that runs once, after the types are registered and before the first scene loads.
    void AddStartupHook(std::function<void()> hook) { _startupHooks.push_back(std::move(hook)); }
    void RunStartup();
    // Keys a layer adds to the report.
    void AddReportHook(std::function<void(Json&)> hook) { _reportHooks.push_back(std::move(hook)); }

    // Reads the build list and loads its first scene at once. False (errors logged) on failure.
    bool LoadMainScene();

    // One frame of `frameDelta` (or of `realDelta` seconds of real time).
    void Step();
    void Step(float realDelta);
    void RunFrames(int frames);
    // Whole frames until `seconds` of unscaled time have passed.
    void RunSeconds(double seconds);

    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    // While paused (the window minimised), a step only runs the subsystems' frame start, so that the window
    // sees its events: no time passes, no frame is counted and nothing in the world moves.
    void SetPaused(bool paused) { _paused = paused; }
    bool Paused() const { return _paused; }
    // The end of the run: quit calls, stored settings saved, pending sequences dropped, every object
    // destroyed. Runs once. The report keeps describing the world as it was just before.
    void Shutdown();

    Json BuildReport() const;
    // Wall-clock seconds per frame part, for the report. A long run keeps a uniform sample of at most
    // kFrameCostSamples frames (every frame while there are fewer), so its memory stays bounded.
    struct FrameCost {
        double simulation = 0.0;
        double drawing = 0.0;
    };
    static constexpr size_t kFrameCostSamples = size_t{1} << 14;
    const std::vector<FrameCost>& FrameCosts() const { return _frameCosts; }
    // Wall-clock seconds from the program's start to the end of the first frame of the first level (the
    // frame in which the run's second scene loaded); negative until then.
    double StartupSeconds() const { return _startupSeconds; }
    void SetRecordFrameCosts(bool record) { _recordFrameCosts = record; }
    // Whether the run keeps what happened for the report: the sounds played, the camera switches, the haptic
    // pulses and analytics events, the bot's level results. On by default; a run that writes no report turns
    // it off, and its memory stays flat however long it plays.
    void SetKeepHistory(bool keep) { _keepHistory = keep; }
    bool KeepsHistory() const { return _keepHistory; }

private:
    void PhysicsSteps();
    Json PersistentObjectNames() const;

    RuntimeConfig _config;
    std::filesystem::path _dataDir;
    Time _time;
    std::unique_ptr<Trace> _trace;
    std::unique_ptr<World> _world;
    std::unique_ptr<Assets> _assets;
    std::unique_ptr<SceneManager> _scenes;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<TweenManager> _tweens;
    std::unique_ptr<SequenceScheduler> _sequences;
    std::vector<std::unique_ptr<Subsystem>> _subsystems;
    struct SubsystemLookup {
        bool asked = false;
        Subsystem* found = nullptr;
    };
    mutable std::vector<SubsystemLookup> _subsystemLookups; // by class, see GetSubsystem
    std::vector<std::function<void()>> _startupHooks;
    std::vector<std::function<void(Json&)>> _reportHooks;
    double _physicsAccumulator = 0.0;
    bool _quitRequested = false;
    bool _paused = false;
    bool _shutDown = false;
    Json _persistentAtShutdown;
    bool _startedUp = false;
    bool _recordFrameCosts = false;
    bool _keepHistory = true;
    std::vector<FrameCost> _frameCosts;
    uint64_t _framesCosted = 0;
    uint64_t _sampleState = 0x9e3779b97f4a7c15ull; // the sample's own random sequence, apart from the game's
    std::chrono::steady_clock::time_point _wallStart;
    double _startupSeconds = -1.0;
    CurrentScope<Runtime> _current{*this};
};

// Short forms for game code.
inline World& TheWorld() {
    return World::Current();
}
inline Time& GameTime() {
    return Runtime::Current().GetTime();
}

} // namespace engine
