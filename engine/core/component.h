#pragma once
// Components: behaviour attached to a scene object, called by the engine at fixed moments.

#include <cstdint>
#include <string>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Routine;
using RoutineId = uint64_t;

class Component : public Object {
public:
    // Lower runs earlier within each moment; a class overrides this constant to move itself.
    static constexpr int ExecutionOrder = 0;

    SceneObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;
    // A component prints with its object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;
    const std::string& Tag() const;
    bool CompareTag(const std::string& tag) const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Moments. Created runs once (for an inactive object, when it first becomes active); enabled and
    // disabled follow the component's enabled flag and its object's activity; first frame runs once before
    // the first per-frame call; destroyed runs for every created component.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    virtual void OnTriggerEntered(Collider& other) { (void)other; }
    virtual void OnDestroyed() {}
    virtual void OnQuit() {}

    // Timed routines run by this component. They wait in game time, and end with the component (destroyed)
    // or when its object is deactivated.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    int Order() const { return _order; }
    // The registered type of exactly this component's class (set when it is attached).
    const TypeInfo* ExactType() const { return _exactType; }
    bool IsCreated() const { return _created; }
    bool IsStarted() const { return _started; }

private:
    friend class World;
    friend class SceneObject;
    SceneObject* _owner = nullptr;
    const TypeInfo* _exactType = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _live = false;
    bool _startQueued = false;
    bool _pendingInsert = false;   // waits to enter the started list
    bool _inPendingVector = false; // has an entry in the world's pending list (at most one)
    int _order = 0;
    uint64_t _sequence = 0;
    int32_t _listIndex = -1;
};

} // namespace engine
