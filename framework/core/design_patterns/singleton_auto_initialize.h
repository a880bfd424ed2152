#pragma once
// Services that exist before the first scene loads. The start-up pass creates, for every non-abstract
// registered class deriving from SingletonAutoInitialize<>, an object named after the class's full name that
// carries one component of it and survives scene loads. Each component registers itself as its class's
// instance when it is created, replacing whatever was registered.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/core/design_patterns/class_state.h"
#include "framework/core/design_patterns/singleton_attributes.h"

namespace TovrinTools::Core::DesignPatterns {

template <class T = void>
class SingletonAutoInitialize;

// The marker base of the auto-initialised services; holds the start-up pass.
template <>
class SingletonAutoInitialize<void> : public engine::Component {
public:
    // Creates the services, in registry order. An error ends the pass.
    static void OnBeforeSceneLoad();
};

template <class T>
class SingletonAutoInitialize : public SingletonAutoInitialize<void> {
public:
    static constexpr Attributes::ScriptExecutionOrderAttribute ScriptExecutionOrder{-1100};
    static constexpr int ExecutionOrder = ScriptExecutionOrder.ExecutionOrder;

    // The registered component; never creates anything, and is empty before the start-up pass.
    static engine::Handle<T> Instance() { return _instance; }
    static engine::Handle<T> instance() { return _instance; }

protected:
    SingletonAutoInitialize() = default;
    // Subclasses that override this call it first.
    void OnCreate() override {
        Helpers::ClassState::EnlistOnce<&SingletonAutoInitialize::ForgetInstance>();
        _instance = engine::Handle<T>(static_cast<T*>(this));
    }

private:
    static void ForgetInstance() { _instance.Reset(); }
    static inline engine::Handle<T> _instance;
};

} // namespace TovrinTools::Core::DesignPatterns
