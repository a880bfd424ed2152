// One physics step with 500 loose pieces lying on the ground and 20 trigger volumes: our layer (pose
// exchange, trigger detection and calls) beside a bare Bullet world stepping the same bodies and volumes.

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/registration.h"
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

void BM_PhysicsStepEngine(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    app::RegisterAllTypesOrExit("bench_physics", [] {
        engine::TypeRegistry::Instance().Register<Counter, engine::Component>("Formhand.Bench.Counter",
                                                                              "Formhand.Bench");
    });
    engine::RuntimeConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path() / "formhand_bench_physics";
    engine::StandardRuntime rt(cfg);
    engine::World& world = rt.GetWorld();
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
    auto& physics = *rt.GetSubsystem<engine::PhysicsWorld>();
    for (int i = 0; i < kSettleSteps; ++i)
        physics.PhysicsStep(kStep);
    for (auto _ : state)
        physics.PhysicsStep(kStep);
    state.counters["bodies"] = static_cast<double>(physics.BodyCount());
}

void BM_PhysicsStepBullet(benchmark::State& state) {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));

    btBoxShape groundShape(btVector3(50, 0.5f, 50));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&ground);

    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    const float angularDamping = 1.0f - std::pow(1.0f / (1.0f + 0.05f * kStep), 1.0f / kStep);
    for (int i = 0; i < kPieces; ++i) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f)));
        btVector3 inertia;
        shapes.back()->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(), inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        const engine::Vec3 p = PiecePosition(i);
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        bodies.back()->setDamping(0.0f, angularDamping);
        world.addRigidBody(bodies.back().get());
    }
    btBoxShape zoneShape(btVector3(0.75f, 0.5f, 0.75f));
    std::vector<std::unique_ptr<btCollisionObject>> zones;
    for (int i = 0; i < kTriggers; ++i) {
        zones.push_back(std::make_unique<btCollisionObject>());
        const engine::Vec3 p = TriggerPosition(i);
        zones.back()->setCollisionShape(&zoneShape);
        zones.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        zones.back()->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        zones.back()->forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(zones.back().get(), btBroadphaseProxy::SensorTrigger,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger);
    }
    for (int i = 0; i < kSettleSteps; ++i)
        world.stepSimulation(kStep, 0);
    for (auto _ : state)
        world.stepSimulation(kStep, 0);
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    for (auto& z : zones)
        world.removeCollisionObject(z.get());
    world.removeCollisionObject(&ground);
}

} // namespace

BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBullet)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
