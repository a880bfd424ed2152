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

namespace physics_test {

class PhysicsTest : public testing::Test {
protected:
    void SetUp() override {
        _dataDir = std::filesystem::temp_directory_path() /
                   ("formhand_physics_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(_dataDir);
        engine::RuntimeConfig cfg;
        cfg.assetsDir = "tests/fixtures/physics";
        cfg.dataDir = _dataDir;
        cfg.frameDelta = 0.02f; // one frame, one physics step
        rt = std::make_unique<engine::Runtime>(cfg);
    }
    void TearDown() override {
        rt.reset();
        std::filesystem::remove_all(_dataDir);
    }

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
    std::filesystem::path _dataDir;
};

} // namespace physics_test
