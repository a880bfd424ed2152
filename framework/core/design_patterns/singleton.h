#pragma once
// Singleton<T>: a component of which one instance is meant to exist, reachable through T::Instance().
//
// The class's SingletonConfig (see singleton_attributes.h) says what a read of Instance does when nothing is
// registered (search the loaded scenes, then create on demand or not), what happens to a second instance
// (it is destroyed, or it replaces the registered one), whether the component or its whole object is
// destroyed, and whether the registered instance's object survives scene loads. Once the application quits
// nothing is created or registered any more.

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "framework/core/design_patterns/class_state.h"
#include "framework/core/design_patterns/singleton_attributes.h"
#include "framework/core/design_patterns/singleton_type_scan.h"

namespace TovrinTools::Core::DesignPatterns {

template <class T>
class Singleton : public engine::Component {
public:
    static constexpr Attributes::ScriptExecutionOrderAttribute ScriptExecutionOrder{-1000};
    static constexpr int ExecutionOrder = ScriptExecutionOrder.ExecutionOrder;

    // The registered instance; when none is, the scenes are searched and, by configuration, one is created.
    // May be empty.
    static engine::Handle<T> Instance() {
        if (!_instance)
            InstantiateInternal(nullptr, nullptr, false);
        return _instance;
    }
    static engine::Handle<T> instance() { return Instance(); }

    // Registers an instance, creating one even when the class does not create on demand; it is attached to
    // `sceneObject` when one is given. With an instance registered and newcomers ignored, `instance` is
    // destroyed instead.
    static void Instantiate(T* instance, engine::SceneObject* sceneObject) {
        InstantiateInternal(instance, sceneObject, true);
    }

    // Asks the engine to destroy the registered instance (its object, or the component alone). The
    // registration is cleared when the component's destruction runs.
    static void Uninstantiate(bool destroySceneObject) {
        T* registered = _instance.Get();
        if (!registered)
            return;
        if (destroySceneObject)
            engine::World::Current().Destroy(&registered->Owner());
        else
            engine::World::Current().Destroy(registered);
    }

    static bool IsQuitting() { return isQuitting; }

    // Forgets the registration and the quitting flag, for a process that runs the application again.
    static void ResetClassState() {
        _instance.Reset();
        isQuitting = false;
    }

protected:
    virtual void OnInstantiate() {}
    virtual void OnUninstantiate() {}

    void OnCreate() override {
        if (!(_instance == static_cast<T*>(this)))
            InstantiateInternal(static_cast<T*>(this), nullptr, false);
    }

    void OnDestroyed() override {
        if (_instance == static_cast<T*>(this)) {
            OnUninstantiate();
            _instance.Reset();
        }
    }

    void OnQuit() final {
        Helpers::ClassState::EnlistOnce<&Singleton::ResetClassState>();
        isQuitting = true;
    }

private:
    static void InstantiateInternal(T* candidate, engine::SceneObject* target, bool forceCreate) {
        using Config = SingletonAttribute;
        Helpers::ClassState::EnlistOnce<&Singleton::ResetClassState>();
        if (isQuitting)
            return;
        const Config config = SingletonConfigOf<T>();
        engine::World& world = engine::World::Current();

        if (_instance) {
            if (config.MultipleInstance() == Config::MultipleInstanceMode::Ignore) {
                if (candidate && !candidate->IsBeingDestroyed()) {
                    if (config.Destroy() == Config::DestroyMode::SceneObject)
                        world.Destroy(&candidate->Owner());
                    else
                        world.Destroy(candidate);
                }
                return;
            }
            Uninstantiate(config.Destroy() == Config::DestroyMode::SceneObject);
        }

        // A candidate is registered only because the search finds it.
        _instance = world.FindFirst<T>();

        if (!_instance && (forceCreate || config.AutoCreate() == Config::AutoCreateMode::Enable)) {
            engine::SceneObject* owner = target ? target : world.CreateObject(FullTypeName<T>());
            // The new component's creation runs a nested registration; the attached component wins.
            engine::Handle<T> made(owner->AddComponent<T>());
            _instance = made;
        }

        if (_instance && config.KeepAlive() == Config::KeepAliveMode::Enable)
            world.MarkPersistent(&_instance->Owner());
    }

    static inline engine::Handle<T> _instance;
    static inline bool isQuitting = false;
};

} // namespace TovrinTools::Core::DesignPatterns
