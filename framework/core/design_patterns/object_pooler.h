#pragma once
// Recycles copies of template objects. Per template it keeps a first-in, first-out queue of parked
// (inactive) instances and the list of instances handed out; a given-back instance is parked under a
// container object of its template, beneath the pooler's object "PoolParty (Singleton)", which survives
// scene loads. Templates are keyed by object identity; the pools live as long as the pooler.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"

namespace TovrinTools::Core::DesignPatterns {

class ObjectPooler : public engine::Component {
public:
    static constexpr const char* kObjectName = "PoolParty (Singleton)";

    // The registered pooler: the first one found in the loaded scenes, or a new one on its own object.
    static ObjectPooler& Instance();

    // An empty pool and a container object for `template`; throws std::logic_error when it has one.
    static void CreatePool(engine::SceneObject& templateObject);
    // Creates and parks `size` instances when the template has no pool yet; otherwise nothing.
    static void SetPoolSize(engine::SceneObject& templateObject, int size);
    static void SetPoolSize(const engine::Component& templateComponent, int size);
    // A new inactive copy under the template's container (not yet queued or handed out).
    static engine::SceneObject& InstantiateSceneObject(engine::SceneObject& templateObject);

    // Hands out an instance of `original`'s object: a parked one when there is one, else a new copy.
    template <class T>
    static T* Instantiate(const T& original) {
        const engine::Transform& t = original.Owner().GetTransform();
        return Instantiate(original, t.Position(), t.Rotation(), nullptr);
    }
    template <class T>
    static T* Instantiate(const T& original, engine::SceneObject* parent) {
        const engine::Transform& t = original.Owner().GetTransform();
        return Instantiate(original, t.Position(), t.Rotation(), parent);
    }
    template <class T>
    static T* Instantiate(const T& original, const engine::Vec3& position, const engine::Quat& rotation,
                          engine::SceneObject* parent = nullptr) {
        return HandOut(original.Owner(), position, rotation, parent).template GetComponent<T>();
    }

    // Gives an instance back; an object that no pool handed out is logged and destroyed.
    static void Destroy(const engine::Handle<engine::SceneObject>& obj);
    static void Destroy(const engine::Handle<engine::Component>& obj);
    // Gives an instance back after `t` seconds of game time; throws std::logic_error when one is pending.
    static void Destroy(const engine::Handle<engine::SceneObject>& obj, float t);
    static void Destroy(const engine::Handle<engine::Component>& obj, float t);
    // Gives back every handed-out instance of the template, last first; throws when it has no pool.
    static void ReleasePoolObjects(const engine::SceneObject& templateObject);
    static void ReleasePoolObjects(const engine::Component& templateComponent);
    static void ReleaseAllPoolsObjects();

    // For reports and checks.
    static size_t QueuedCount(const engine::SceneObject& templateObject);
    static size_t InUseCount(const engine::SceneObject& templateObject);
    static engine::SceneObject* Container(const engine::SceneObject& templateObject);
    static bool HasPendingGiveBack(const engine::SceneObject& obj);

    void OnDestroyed() override;
    // Forgets every pool and the registered pooler, for a process that runs the application again.
    static void ResetClassState();

private:
    using Key = uint64_t;
    struct Pool {
        engine::Handle<engine::SceneObject> templateObject;
        std::deque<engine::Handle<engine::SceneObject>> queue;
        std::vector<engine::Handle<engine::SceneObject>> inUse;
        engine::Handle<engine::SceneObject> poolsParent;
    };
    struct State {
        std::deque<Pool> pools; // in the order the pools were created (references stay valid)
        std::unordered_map<Key, size_t> byTemplate;
        std::unordered_map<Key, engine::RoutineId> pending;
        engine::Handle<ObjectPooler> instance;
    };
    static State& GetState();
    static Key KeyOf(const engine::SceneObject& o);
    static Pool* FindPool(const engine::SceneObject& templateObject);
    static Pool& PoolOf(const engine::SceneObject& templateObject);
    static engine::SceneObject& HandOut(engine::SceneObject& templateObject, const engine::Vec3& position,
                                        const engine::Quat& rotation, engine::SceneObject* parent);
    static engine::Routine GiveBackLater(engine::Handle<engine::SceneObject> obj, Key key, float t);
};

} // namespace TovrinTools::Core::DesignPatterns
