// One physics step with 500 loose pieces lying on the ground and 20 trigger volumes: our layer (pose
// exchange, trigger detection and calls) in turns with a bare Bullet world stepping the same bodies and
// volumes under the same sleeping rules: the ground and the trigger volumes are asleep once they have met the
// bodies where they stand, and are filtered as ours are (a volume of the scenery meets bodies only).

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/registration.h"
#include "bench/in_turns.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"

namespace {

constexpr int kPieces = 500;
constexpr int kTriggers = 20;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 100;

engine::Vec3 PiecePosition(int i) {
    return {static_cast<float>(i % 25) * 0.6f - 7.5f, 0.2f + static_cast<float>(i / 250) * 0.45f,
            static_cast<float>((i / 25) % 10) * 0.6f - 3.0f};
}
engine::Vec3 TriggerPosition(int i) {
    return {static_cast<float>(i % 5) * 3.0f - 6.0f, 0.5f, static_cast<float>(i / 5) * 2.0f - 3.0f};
}

class Counter : public engine::Component {
public:
    void OnTriggerEntered(engine::Collider&) override { ++entries; }
    int entries = 0;
};

// Our layer's world: the ground, the pieces and the trigger volumes as scene objects, settled.
struct EngineScene {
    EngineScene() {
        engine::Log::SetQuiet(true);
        app::RegisterAllTypesOrExit("bench_physics", [] {
            engine::TypeRegistry::Instance().Register<Counter, engine::Component>("Formhand.Bench.Counter",
                                                                                  "Formhand.Bench");
        });
        engine::RuntimeConfig cfg;
        cfg.dataDir = std::filesystem::temp_directory_path() / "formhand_bench_physics";
        runtime = std::make_unique<engine::StandardRuntime>(cfg);
        engine::World& world = runtime->GetWorld();
        engine::SceneObject* ground = world.CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
        for (int i = 0; i < kPieces; ++i) {
            engine::SceneObject* piece = world.CreateObject("Piece");
            piece->GetTransform().SetPosition(PiecePosition(i));
            piece->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(0.4f));
            piece->AddComponent<engine::Body>();
        }
        for (int i = 0; i < kTriggers; ++i) {
            engine::SceneObject* zone = world.CreateObject("Zone");
            zone->GetTransform().SetPosition(TriggerPosition(i));
            auto* box = zone->AddComponent<engine::BoxCollider>();
            box->SetTrigger(true);
            box->SetSize({1.5f, 1, 1.5f});
            zone->AddComponent<Counter>();
        }
        physics = runtime->GetSubsystem<engine::PhysicsWorld>();
        for (int i = 0; i < kSettleSteps; ++i)
            physics->PhysicsStep(kStep);
    }
    std::unique_ptr<engine::StandardRuntime> runtime;
    engine::PhysicsWorld* physics = nullptr;
};

// The same bodies and volumes in a bare Bullet world, settled.
struct BulletScene {
    BulletScene() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        gDeactivationTime = engine::PhysicsWorld::kSleepSeconds; // as the engine's world sets it
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&ground, engine::physics_groups::kScenery,
                                 engine::physics_groups::MaskOf(engine::physics_groups::kScenery));
        const float angularDamping = 1.0f - std::pow(1.0f / (1.0f + 0.05f * kStep), 1.0f / kStep);
        for (int i = 0; i < kPieces; ++i) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
            bodies.push_back(std::make_unique<btRigidBody>(info));
            const engine::Vec3 p = PiecePosition(i);
            bodies.back()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            bodies.back()->setDamping(0.0f, angularDamping);
            world.addRigidBody(bodies.back().get(), engine::physics_groups::kDynamic,
                               engine::physics_groups::MaskOf(engine::physics_groups::kDynamic));
        }
        for (int i = 0; i < kTriggers; ++i) {
            zones.push_back(std::make_unique<btCollisionObject>());
            const engine::Vec3 p = TriggerPosition(i);
            zones.back()->setCollisionShape(&zoneShape);
            zones.back()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            zones.back()->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(zones.back().get(), engine::physics_groups::kSceneryTrigger,
                                     engine::physics_groups::MaskOf(engine::physics_groups::kSceneryTrigger));
        }
        // Awake through the first steps, to meet the bodies where they stand; asleep from then on.
        world.stepSimulation(kStep, 0);
        world.stepSimulation(kStep, 0);
        ground.forceActivationState(ISLAND_SLEEPING);
        for (auto& z : zones)
            z->forceActivationState(ISLAND_SLEEPING);
        for (int i = 0; i < kSettleSteps; ++i)
            world.stepSimulation(kStep, 0);
    }
    ~BulletScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        for (auto& z : zones)
            world.removeCollisionObject(z.get());
        world.removeCollisionObject(&ground);
    }
    int Awake() const {
        int awake = 0;
        for (const auto& b : bodies)
            awake += b->isActive() ? 1 : 0;
        return awake;
    }
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world;
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btCollisionObject ground;
    btBoxShape zoneShape{btVector3(0.75f, 0.5f, 0.75f)};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> zones;
};

// The two worlds stepped in turns, ten steps a turn each, by the thread's CPU time.
void BM_PhysicsStepEngineAgainstBullet(benchmark::State& state) {
    EngineScene ours;
    BulletScene bare;
    bench::MeasureInTurns(state,
                          {"engine_step", 10,
                           [&](int n) {
                               for (int i = 0; i < n; ++i)
                                   ours.physics->PhysicsStep(kStep);
                           }},
                          {"bullet_step", 10, [&](int n) {
                               for (int i = 0; i < n; ++i)
                                   bare.world.stepSimulation(kStep, 0);
                           }});
    state.counters["bodies"] = static_cast<double>(ours.physics->BodyCount());
    state.counters["awake"] = bare.Awake();
}

} // namespace

BENCHMARK(BM_PhysicsStepEngineAgainstBullet)->Unit(benchmark::kMicrosecond)->Iterations(300);

BENCHMARK_MAIN();
