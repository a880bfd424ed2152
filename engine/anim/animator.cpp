/*
 * Runs one state machine per layer over shared bool parameters and writes the resulting poses into
 * the bones' transforms. Evaluate takes the layers in order: each starts at most one transition,
 * advances its clocks, then applies a still pose or a sampled clip, so a later layer overwrites an
 * earlier one on a bone they share. Reset sizes the value, layer and bone lists to the controller,
 * and the indices stored in its transitions and poses rely on those sizes. Change stamps of the
 * transform tree show whether anything moved since a pose was applied, which lets a layer skip its
 * bones and the whole animator settle.
 */
#include "engine/anim/animator.h"

#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"

namespace engine {

int Animator::StringToHash(const std::string& name) {
    // 32-bit FNV-1a.
    uint32_t h = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended before the xor. The
    // multiplication wraps at 32 bits, and the result may be a negative id.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// Resets even if the controller is the one already set: states start over and parameters return to
// their default values.
void Animator::SetController(AnimatorController* controller) {
    _controller = Handle<AnimatorController>(controller);
    Reset();
}

// Binds to the current controller and drops everything indexed by the old one. Without a
// controller the lists stay empty. Failed bone lookups are forgotten too, so each missing bone is
// searched for again.
void Animator::Reset() {
    AnimatorController* c = _controller.Get();
    _boundTo = _controller;
    _settled = false;
    _values.clear();
    _layers.clear();
    _bones.clear();
    _boneMissing.clear();
    if (!c)
        return;
    for (const AnimParameter& p : c->Parameters())
        _values.push_back(p.defaultValue);
    _layers.resize(c->Layers().size());
    _bones.resize(c->Bones().size());
    _boneMissing.resize(c->Bones().size(), false);
}

void Animator::SetBool(int id, bool value) {
    // The controller is also a described field and may change without SetController, so the lists
    // are rebuilt before an index of the new controller is used on them.
    if (!(_boundTo == _controller))
        Reset();
    AnimatorController* c = _controller.Get();
    const int i = c ? c->ParameterIndex(id) : -1;
    if (i < 0) {
        // insert reports whether the id is new, which limits the warning to one per id however
        // often it is set.
        if (_warned.insert(id).second)
            Log::Warning("Animator on \"" + Name() + "\": no parameter with the id " + std::to_string(id));
        return;
    }
    if (_values[i] != value)
        _settled = false; // a transition may start
    _values[i] = value;
}

// Being const, this cannot rebind: until the lists belong to the current controller it returns
// false instead of reading a value of the previous one.
bool Animator::GetBool(int id) const {
    AnimatorController* c = _controller.Get();
    const int i = c && _boundTo == _controller ? c->ParameterIndex(id) : -1;
    if (i < 0)
        return false;
    return _values[i];
}

std::string Animator::CurrentState(size_t layer) const {
    AnimatorController* c = _controller.Get();
    if (!c || layer >= _layers.size() || _layers[layer].state < 0)
        return "";
    return c->Layers()[layer].states[_layers[layer].state].name;
}

bool Animator::IsInTransition(size_t layer) const {
    return layer < _layers.size() && _layers[layer].blending;
}

// With 0.1 s elapsed of a 0.25 s blend this gives 0.4.
float Animator::TransitionWeight(size_t layer) const {
    if (!IsInTransition(layer))
        return 1.0f;
    const LayerState& s = _layers[layer];
    return s.duration > 0.0f ? std::min(1.0f, s.elapsed / s.duration) : 1.0f;
}

void Animator::OnFrame() {
    Evaluate(GameTime().deltaTime);
}

// Finds a bone on first use and caches its handle; a handle that yields no object leads to a new
// search. A failed search is remembered until the next Reset, so an object added later under that
// path is not noticed before then.
SceneObject* Animator::Bone(int index) {
    if (SceneObject* b = _bones[index].Get())
        return b;
    if (_boneMissing[index])
        return nullptr;
    const std::string& path = _controller->Bones()[index];
    SceneObject* found = nullptr;
    if (path == ".")
        found = &Owner();
    else if (Transform* t = GetTransform().Find(path))
        found = &t->Owner();
    if (!found) {
        _boneMissing[index] = true;
        Log::Warning("Animator on \"" + Name() + "\": no bone \"" + path + "\" below it");
        return nullptr;
    }
    _bones[index] = Handle<SceneObject>(found);
    return found;
}

// Entry i is bone i, found or not, because Apply indexes the snapshot by bone. A missing bone
// keeps its place with both flags unset.
Pose Animator::Snapshot() {
    Pose pose(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        pose[i].bone = static_cast<int>(i);
        if (SceneObject* b = Bone(static_cast<int>(i))) {
            pose[i].hasRotation = pose[i].hasPosition = true;
            pose[i].rotation = b->GetTransform().LocalRotation();
            pose[i].position = b->GetTransform().LocalPosition();
        }
    }
    return pose;
}

// Writes only the bones in the target; others stay where they are. During a blend each value runs
// from the snapshot to the target by w, and a bone with no value in the snapshot takes its target
// at once.
void Animator::Apply(const LayerState& layer, const Pose& target) {
    const float w =
        layer.blending && layer.duration > 0.0f ? std::min(1.0f, layer.elapsed / layer.duration) : 1.0f;
    for (const BonePose& bp : target) {
        SceneObject* b = Bone(bp.bone);
        if (!b)
            continue;
        Transform& t = b->GetTransform();
        const BonePose* from =
            w < 1.0f && bp.bone < static_cast<int>(layer.from.size()) ? &layer.from[bp.bone] : nullptr;
        if (bp.hasRotation)
            t.SetLocalRotation(from && from->hasRotation ? glm::slerp(from->rotation, bp.rotation, w)
                                                         : bp.rotation);
        if (bp.hasPosition)
            t.SetLocalPosition(from && from->hasPosition ? glm::mix(from->position, bp.position, w)
                                                         : bp.position);
    }
}

uint64_t Animator::BonesStamp(const Pose& pose) {
    uint64_t stamp = 0;
    for (const BonePose& bp : pose)
        if (SceneObject* b = Bone(bp.bone))
            stamp = std::max(stamp, b->GetTransform().OwnStamp());
    return stamp;
}

// A cached bone may since have been moved to another parent. Outside the animator's tree its
// changes would not show in the tree stamp, so that stamp could not be relied on.
bool Animator::BonesBelow(const Pose& pose) {
    for (const BonePose& bp : pose)
        if (SceneObject* b = Bone(bp.bone); b && !b->GetTransform().IsChildOf(GetTransform()))
            return false;
    return true;
}

bool Animator::Settles(const AnimatorController& c) const {
    // A later layer that moved a bone has raised this above an earlier layer's stamp, so settling
    // then waits for another evaluation.
    const uint64_t treeStamp = GetTransform().TreeStamp();
    for (size_t li = 0; li < c.Layers().size(); ++li) {
        const AnimLayer& layer = c.Layers()[li];
        const LayerState& s = _layers[li];
        if (s.state < 0 || s.blending)
            return false;
        // The still pose applied whole, nothing below changed since: the next frame would not look at bones.
        const Pose* still = layer.states[s.state].StillPose();
        if (!still || still != s.stillApplied || !s.bonesBelow || s.stillTreeStamp != treeStamp)
            return false;
        for (const AnimTransition& tr : layer.transitions) {
            // A transition with a source applies only in that state; one without applies in every
            // state but its own target. Evaluate uses the same test, and the two must agree.
            if (tr.from >= 0 ? tr.from != s.state : tr.to == s.state)
                continue;
            // Still waiting for its time in the state: the state time must go on counting.
            if (s.stateTime < tr.after)
                return false;
            bool holds = true;
            for (const AnimCondition& cond : tr.conditions)
                holds = holds && _values[cond.parameter] == cond.value;
            if (holds)
                return false;
        }
    }
    return true;
}

void Animator::Evaluate(float dt) {
    // Settled: nothing could change until a parameter, the controller or the tree below wakes it. The state
    // times stop counting meanwhile, which changes nothing: each is past every wait of its transitions.
    if (_settled && GetTransform().TreeStamp() == _settledTreeStamp &&
        _controller.Index() == _boundTo.Index())
        return;
    _settled = false;
    AnimatorController* c = _controller.Get();
    if (!c)
        return;
    if (!(_boundTo == _controller))
        Reset();
    ++_evaluations;
    // A negative step counts as zero, so time never runs backwards.
    dt = std::max(0.0f, dt);
    for (size_t li = 0; li < c->Layers().size(); ++li) {
        const AnimLayer& layer = c->Layers()[li];
        LayerState& s = _layers[li];
        // The first evaluation enters the default state without looking at transitions; parameters
        // already set take effect on the next one.
        if (s.state < 0) {
            s.state = layer.defaultState;
        } else {
            // List order is priority: the first transition that applies, has waited long enough
            // and has all its conditions met wins.
            for (const AnimTransition& tr : layer.transitions) {
                if (tr.from >= 0 ? tr.from != s.state : tr.to == s.state)
                    continue;
                if (s.stateTime < tr.after)
                    continue;
                bool holds = true;
                for (const AnimCondition& cond : tr.conditions)
                    holds = holds && _values[cond.parameter] == cond.value;
                if (!holds)
                    continue;
                // Taken from the transforms as they are now, so a transition that interrupts a
                // blend continues from the half-blended pose without a jump.
                s.from = Snapshot();
                s.state = tr.to;
                s.stateTime = 0.0f;
                s.blending = tr.blend > 0.0f;
                s.elapsed = 0.0f;
                s.duration = tr.blend;
                break;
            }
        }
        // Time is added after the choice, so a new blend is already one step in. With steps of 0.1
        // s and a blend of 0.25 s the weights are 0.4, 0.8 and 1, and the blend ends on the third
        // evaluation.
        s.stateTime += dt;
        if (s.blending)
            s.elapsed += dt;
        const AnimState& state = layer.states[s.state];
        if (const Pose* still = state.StillPose()) {
            // Nothing below the animator changed since the pose was applied whole: no bone to look at.
            const bool untouched = !s.blending && still == s.stillApplied && s.bonesBelow &&
                                   GetTransform().TreeStamp() == s.stillTreeStamp;
            if (!untouched) {
                // If the tree changed but these bones did not, the pose is left alone and only the
                // stamps below are renewed.
                if (s.blending || still != s.stillApplied || BonesStamp(*still) != s.stillStamp) {
                    Apply(s, *still);
                    // A pose applied during a blend does not count as whole, so it is applied once
                    // more on the evaluation after the blend ends.
                    s.stillApplied = s.blending ? nullptr : still;
                    // Must be read after Apply, whose own writes to the bones change their stamps.
                    s.stillStamp = BonesStamp(*still);
                }
                s.bonesBelow = BonesBelow(*still);
                s.stillTreeStamp = GetTransform().TreeStamp();
            }
        } else {
            // Forgets the still pose, so that coming back to it from a clip applies it again.
            s.stillApplied = nullptr;
            Apply(s, state.Sample(s.stateTime));
        }
        if (s.blending && s.elapsed >= s.duration)
            s.blending = false;
    }
    _settled = Settles(*c);
    _settledTreeStamp = GetTransform().TreeStamp();
}

} // namespace engine
