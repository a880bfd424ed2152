#pragma once
// Relays the per-frame, per-physics-step and late per-frame moments as events, for objects that are not
// components. Created before the first scene by the start-up pass; lives until the application ends.

#include "framework/core/design_patterns/event_bus_listener.h"
#include "framework/core/design_patterns/singleton_auto_initialize.h"

namespace TovrinTools::Core::DesignPatterns::Helpers {

class StateMachineUpdater : public SingletonAutoInitialize<StateMachineUpdater> {
public:
    Event<> OnUpdate;
    Event<> OnFixedUpdate;
    // Late in each frame, after every per-frame call.
    Event<> OnLateUpdate;

protected:
    void OnFrame() override { OnUpdate.Invoke(); }
    void OnPhysicsStep() override { OnFixedUpdate.Invoke(); }
    void OnLateFrame() override { OnLateUpdate.Invoke(); }
};

} // namespace TovrinTools::Core::DesignPatterns::Helpers
