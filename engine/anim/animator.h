#pragma once
// The animator: evaluates its controller every frame (game time) and poses the bones below its object.
// Parameters are addressed by the hash of their name (Animator::StringToHash("rock")). A disabled animator is
// not evaluated: the pose freezes where it is and parameter changes take effect only once it runs again.
//
// A settled animator costs nothing per frame: once every layer holds a still pose, applied whole, with no
// blend under way and no transition that the parameters (or the time spent in the state) could start, a
// frame does no work until a parameter changes value, the controller changes, or something in the tree
// below the animator changes (a bone moved by other code is posed again, as on any frame).

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

class Animator : public Component {
public:
    static constexpr int ExecutionOrder = 1000; // after the other per-frame calls of the frame
    static void Describe(TypeBuilder<Animator>& t) { t.Field("_controller", &Animator::_controller); }

    // The 32-bit hash that addresses a parameter: the same name gives the same id in every run.
    static int StringToHash(const std::string& name);

    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }

    AnimatorController* Controller() const { return _controller.Get(); }
    void SetController(AnimatorController* controller);

    // The state a layer is in (or heading to, while blending); empty before the first evaluation.
    std::string CurrentState(size_t layer = 0) const;
    bool IsInTransition(size_t layer = 0) const;
    // How far the blend into the current state has come, 0 to 1 (1 when not blending).
    float TransitionWeight(size_t layer = 0) const;

    void OnCreate() override { Reset(); }
    void OnFrame() override;
    // Chooses states and poses the bones for `dt` seconds more.
    void Evaluate(float dt);
    // Whether the animator is settled (see above): its frames do nothing until something wakes it.
    bool IsSettled() const { return _settled; }
    // How many evaluations did their work (chose states and looked at the bones): settled frames add none.
    uint64_t Evaluations() const { return _evaluations; }

private:
    struct LayerState {
        int state = -1;
        float stateTime = 0.0f;
        bool blending = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
        std::vector<BonePose> from; // the pose when the blend began, for every bone
        // The still pose last applied whole, and its bones' latest own change stamp just after: while no
        // bone was changed since, applying it again would change nothing.
        const Pose* stillApplied = nullptr;
        uint64_t stillStamp = 0;
        // The animator's tree stamp after that, and whether every bone of the pose was in its tree then:
        // while the stamp stays, no bone can have changed.
        uint64_t stillTreeStamp = 0;
        bool bonesBelow = false;
    };
    uint64_t BonesStamp(const Pose& pose);
    bool BonesBelow(const Pose& pose);
    void Reset();
    // Whether the next frame would change nothing, so that frames can be skipped until something wakes it.
    bool Settles(const AnimatorController& c) const;
    SceneObject* Bone(int index);
    Pose Snapshot();
    void Apply(const LayerState& layer, const Pose& target);

    Handle<AnimatorController> _controller;
    Handle<AnimatorController> _boundTo;
    std::vector<bool> _values;
    std::vector<LayerState> _layers;
    std::vector<Handle<SceneObject>> _bones;
    std::vector<bool> _boneMissing;
    mutable std::unordered_set<int> _warned;
    bool _settled = false;
    uint64_t _settledTreeStamp = 0; // the animator's tree stamp when it settled
    uint64_t _evaluations = 0;
};

} // namespace engine
