// Handing out and giving back a 20-object template through the pool, in turns with copying and destroying it.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/registration.h"
#include "bench/in_turns.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "framework/core/design_patterns/object_pooler.h"

namespace {

using TovrinTools::Core::DesignPatterns::ObjectPooler;

struct Part : engine::Component {
    float spin = 1.0f;
    static void Describe(engine::TypeBuilder<Part>& t) { t.Field("spin", &Part::spin); }
};

struct Scene {
    Scene() {
        static bool registered = [] {
            app::RegisterAllTypesOrExit("bench_pool", [] {
                engine::TypeRegistry::Instance().Register<Part, engine::Component>("Formhand.Bench.Part",
                                                                                   "Formhand.Bench");
            });
            engine::Log::SetQuiet(true);
            return true;
        }();
        (void)registered;
        engine::RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/framework";
        cfg.dataDir = std::filesystem::temp_directory_path() / "formhand_bench_pool";
        runtime = std::make_unique<engine::StandardRuntime>(cfg);
        engine::World& world = runtime->GetWorld();
        root = world.CreateObject("Volley");
        // An effect of 20 objects, each with a component: a root, 4 groups and 15 pieces under them.
        root->AddComponent<Part>();
        std::vector<engine::SceneObject*> groups;
        for (int g = 0; g < 4; ++g) {
            groups.push_back(world.CreateObject("Group", root));
            groups.back()->AddComponent<Part>();
        }
        for (int i = 0; i < 15; ++i)
            world.CreateObject("Piece", groups[i % 4])->AddComponent<Part>();
        runtime->Step();
    }
    std::unique_ptr<engine::Runtime> runtime;
    engine::SceneObject* root = nullptr;
};

// Copying and destroying the template against handing it out and giving it back through the pool, in turns
// in one scene, each by its thread's CPU time: how many times the pool saves (goal: at least 10).
void BM_CopyAgainstPool(benchmark::State& state) {
    Scene scene;
    engine::World& world = scene.runtime->GetWorld();
    Part& part = *scene.root->GetComponent<Part>();
    ObjectPooler::SetPoolSize(part, 1);
    bench::MeasureInTurns(state,
                          {"copy_destroy", 50,
                           [&](int n) {
                               for (int i = 0; i < n; ++i) {
                                   engine::SceneObject* copy = world.Instantiate(*scene.root);
                                   world.DestroyImmediate(copy);
                                   benchmark::DoNotOptimize(copy);
                               }
                           }},
                          {"pool_hand_out", 2000, [&](int n) {
                               for (int i = 0; i < n; ++i) {
                                   Part* out = ObjectPooler::Instantiate(part);
                                   ObjectPooler::Destroy(out);
                                   benchmark::DoNotOptimize(out);
                               }
                           }});
}
BENCHMARK(BM_CopyAgainstPool)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
