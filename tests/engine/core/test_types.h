#pragma once
// Component types that the core fixture scenes name.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/routine/routine.h"
#include "engine/runtime.h"

namespace coretest {

enum class Mood { Calm = 0, Angry = 1 };

class Probe : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count)
            .Field("speed", &Probe::speed, engine::checks::Positive<float>)
            .Field("label", &Probe::label)
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("mood", &Probe::mood)
            .Field("flag", &Probe::flag)
            .Field("target", &Probe::target)
            .Field("partner", &Probe::partner)
            .Field("targets", &Probe::targets);
    }
    void OnCreate() override { createdSeen = partner ? 1 : 0; }

    int count = 0;
    float speed = 1.0f;
    std::string label;
    engine::Vec3 offset{0.0f};
    engine::Color tint;
    Mood mood = Mood::Calm;
    bool flag = false;
    engine::Handle<engine::SceneObject> target;
    engine::Handle<Probe> partner;
    std::vector<engine::Handle<engine::SceneObject>> targets;
    int createdSeen = -1; // whether references were resolved when the component was created
};

class ProbeChild : public Probe {};

// Registered once at the test program's start (tests/support/test_registration.h).
void RegisterCoreTestTypes(engine::TypeRegistry& reg);

// A component whose routines mark the game time as they go: Run waits `wait` seconds, then a frame;
// Forever counts every frame.
class Waiter : public engine::Component {
public:
    std::vector<double> marks;
    int ticks = 0;
    engine::Routine Run(float wait) {
        marks.push_back(engine::GameTime().time);
        co_await engine::WaitSeconds{wait};
        marks.push_back(engine::GameTime().time);
        co_await engine::NextFrame{};
        marks.push_back(engine::GameTime().time);
    }
    engine::Routine Forever() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

} // namespace coretest
