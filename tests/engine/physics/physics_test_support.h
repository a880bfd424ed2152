#pragma once
// A runtime on an empty fixture folder and small helpers for building physics scenes in tests.

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/runtime_fixture.h"

namespace physics_test {

class PhysicsTest : public testing::Test {
protected:
    void SetUp() override {
        engine::RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/physics";
        cfg.dataDir = _data.Path();
        cfg.frameDelta = 0.02f; // one frame, one physics step
        rt = std::make_unique<engine::StandardRuntime>(cfg);
    }
    void TearDown() override { rt.reset(); }

    engine::World& World() { return rt->GetWorld(); }
    engine::PhysicsWorld& Physics() { return *rt->GetSubsystem<engine::PhysicsWorld>(); }

    engine::SceneObject* Make(const std::string& name, const engine::Vec3& position) {
        engine::SceneObject* o = World().CreateObject(name);
        o->GetTransform().SetPosition(position);
        return o;
    }
    // A dynamic body with a collider of type C, floating (no gravity) unless asked.
    template <class C = engine::SphereCollider>
    engine::Body* MakeBody(const std::string& name, const engine::Vec3& position, bool gravity = false) {
        engine::SceneObject* o = Make(name, position);
        o->AddComponent<C>();
        engine::Body* b = o->AddComponent<engine::Body>();
        b->SetUseGravity(gravity);
        return b;
    }
    // A ground slab whose top is at y = 0.
    engine::SceneObject* MakeGround() {
        engine::SceneObject* g = Make("Ground", {0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
        return g;
    }
    // Whole frames of one fixed physics step (0.02 s) each.
    void RunSteps(int steps) { rt->RunFrames(steps); }

    std::unique_ptr<engine::Runtime> rt;

private:
    testsupport::TempDir _data; // its own folder: parallel test processes can share addresses
};

} // namespace physics_test
