// The framework's hot paths: reading a registered singleton, finding an event and raising it, and the
// machine's per-frame forwarding.

#include <benchmark/benchmark.h>

#include "app/registration.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/event_bus.h"
#include "framework/core/design_patterns/singleton.h"
#include "framework/core/design_patterns/state_machine.h"

namespace {

using namespace TovrinTools::Core::DesignPatterns;

struct Registered : Singleton<Registered> {};
struct Tick : EventBus::EventBusAction<int> {};
struct Machine : StateMachineComponent<Machine> {};
// Does next to nothing per update, so that the frames time the machine's forwarding and not the
// state's work.
struct Idle : State<Machine> {
    int updates = 0;
    void UpdateState() override { ++updates; }
};

engine::RuntimeConfig Config() {
    engine::RuntimeConfig cfg;
    cfg.assetsDir = FORMHAND_SOURCE_DIR "/assets";
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand_bench_framework";
    return cfg;
}

void BM_SingletonInstanceRegistered(benchmark::State& state) {
    engine::StandardRuntime rt(Config());
    // The first access is made here, so that whatever it sets up stays out of the timed loop.
    Registered::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(Registered::Instance().Get());
}
BENCHMARK(BM_SingletonInstanceRegistered);

void BM_EventBusGetAndInvoke(benchmark::State& state) {
    Tick& tick = EventBus::Get<Tick>();
    // The library may call this function several times while it settles the iteration count.
    // Listeners left from an earlier call would be raised too, and would write to a `sum` that is
    // gone.
    tick.RemoveAllListener();
    int sum = 0;
    for (int64_t i = 0; i < state.range(0); ++i)
        tick.AddListener(Listener<int>::Of([&sum](int v) { sum += v; }));
    for (auto _ : state)
        EventBus::Get<Tick>().Invoke(1);
    benchmark::DoNotOptimize(sum);
}
// The two sizes tell the lookup from the listeners: 20 ns and 50 ns would mean (50 - 20) / 15 = 2
// ns a listener.
BENCHMARK(BM_EventBusGetAndInvoke)->Arg(1)->Arg(16);

// Frames of a scene with `range` machines, each with one current state.
void BM_StateMachineFrames(benchmark::State& state) {
    engine::StandardRuntime rt(Config());
    for (int64_t i = 0; i < state.range(0); ++i) {
        engine::SceneObject* o = rt.GetWorld().CreateObject("Machine");
        Idle* idle = o->AddComponent<Idle>();
        // The state is current before the first step, so the timed frames have something to
        // forward to.
        o->AddComponent<Machine>()->SwitchToState(idle);
    }
    for (auto _ : state)
        rt.Step();
    // One item is one machine for one frame: 10 frames of 1,000 machines count 10,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StateMachineFrames)->Arg(1000);

} // namespace

int main(int argc, char** argv) {
    // Done once, before a benchmark makes its runtime.
    app::RegisterAllTypesOrExit("bench_framework_services", [] {
        auto& reg = engine::TypeRegistry::Instance();
        reg.Register<Registered, engine::Component>("Formhand.Bench.Registered", "Formhand.Bench");
        reg.Register<Machine, engine::Component>("Formhand.Bench.Machine", "Formhand.Bench");
        reg.Register<Idle, engine::Component>("Formhand.Bench.Idle", "Formhand.Bench");
    });
    engine::Log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
