/*
 * Reads an animator controller from JSON into parameters, bones and layers, and samples the poses
 * of its states. Read takes the parameters first and, within a layer, the states before the
 * default and the transitions, because later parts are resolved to indices into earlier ones.
 * Bones are collected along the way in one list for the whole controller, and poses refer to them
 * by index. Mistakes go to ctx.Fail, which the code relies on not to return, while the open Scope
 * objects tell which part of the document is being read.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/data_limits.h"

namespace engine {

namespace {

using Scope = LoadContext::Scope;

// Refuses keys outside the list, so that a misspelt optional key such as "blned" is reported
// instead of silently leaving its default in force. Also refuses a value that is not an object.
void OnlyKeys(const Json& v, std::initializer_list<const char*> keys, LoadContext& ctx) {
    if (!v.is_object())
        ctx.Fail("expected an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool ok = false;
        for (const char* k : keys)
            ok = ok || it.key() == k;
        if (!ok)
            ctx.Fail("unknown key \"" + it.key() + "\"");
    }
}

// A missing key gives the fallback unchecked; a present one is read under its own scope, so an
// error names the key.
float NotNegative(const Json& v, const char* key, float fallback, LoadContext& ctx) {
    if (!v.contains(key))
        return fallback;
    Scope s(ctx, key);
    const float f = detail::JsonFloat(v.at(key), ctx);
    if (f < 0.0f)
        ctx.Fail("must not be negative");
    return f;
}

// Lists that the animator walks each frame stay short.
void AtMost(size_t count, size_t most, const char* what, LoadContext& ctx) {
    // A count equal to the limit still passes.
    if (count > most)
        ctx.Fail("more than " + std::to_string(most) + " " + what);
}

// Searches by bone index, as a pose lists only the bones it sets, in the order they were read; an
// entry's position says nothing about its bone.
const BonePose* FindBone(const Pose& pose, int bone) {
    for (const BonePose& b : pose)
        if (b.bone == bone)
            return &b;
    return nullptr;
}

// Each bone of either pose: mixed where both give a value, else as the pose that has it.
Pose MixPoses(const Pose& a, const Pose& b, float w) {
    // Starts from a copy of the first pose, so a bone missing from the second keeps its values at
    // every weight.
    Pose out = a;
    for (BonePose& o : out) {
        if (const BonePose* other = FindBone(b, o.bone)) {
            if (o.hasRotation && other->hasRotation)
                o.rotation = glm::normalize(glm::slerp(o.rotation, other->rotation, w));
            if (o.hasPosition && other->hasPosition)
                o.position = glm::mix(o.position, other->position, w);
        }
    }
    // Bones found only in the second pose are added whole, whatever the weight.
    for (const BonePose& other : b)
        if (!FindBone(a, other.bone))
            out.push_back(other);
    return out;
}

} // namespace

// Returns the one pose a state holds for its whole duration, or null for a clip that moves. The
// pointer leads into this state, and the animator compares it to recognise a pose it has already
// applied, so it must not be kept once the layers are rebuilt.
const Pose* AnimState::StillPose() const {
    if (!IsClip())
        return &pose;
    if (keys.size() == 1 || length <= 0.0f)
        return &keys.front().pose;
    return nullptr;
}

// Gives the pose at a time in the state, mixing the two neighbouring keys. It relies on ReadClip's
// rules: at least one key, times in order, none beyond the length.
Pose AnimState::Sample(float time) const {
    if (!IsClip())
        return pose;
    if (keys.size() == 1 || length <= 0.0f)
        return keys.front().pose;
    // For a length of 2, time 5 becomes 1 when looping and 2 when not.
    float t = loop ? std::fmod(std::max(0.0f, time), length) : std::clamp(time, 0.0f, length);
    const AnimKey& first = keys.front();
    const AnimKey& last = keys.back();
    // Outside the span of the keys a clip that does not loop holds its nearest end key.
    if (t < first.time || t >= last.time) {
        if (!loop)
            return t < first.time ? first.pose : last.pose;
        // Across the loop's seam, from the last key to the first.
        const float span = length - last.time + first.time;
        // With length 2 and keys from 0.25 to 1.75 the seam spans 0.5. At t = 1.9 it is 0.15 in,
        // weight 0.3; at t = 0.1, past the wrap, it is 0.35 in, weight 0.7.
        const float into = t >= last.time ? t - last.time : t + length - last.time;
        return span > 0.0f ? MixPoses(last.pose, first.pose, into / span) : first.pose;
    }
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const AnimKey& a = keys[i];
        const AnimKey& b = keys[i + 1];
        // The interval is open at its end, so two keys at the same time are never a pair here.
        // They make a sudden change: with two keys at time 1, the pose nears the first until 1 and
        // starts from the second at 1.
        if (t >= a.time && t < b.time) {
            const float span = b.time - a.time;
            return span > 0.0f ? MixPoses(a.pose, b.pose, (t - a.time) / span) : b.pose;
        }
    }
    return last.pose;
}

// Gives -1 for an unknown hash. The linear search stays cheap because ReadParameters limits the
// list.
int AnimatorController::ParameterIndex(int hash) const {
    for (size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].hash == hash)
            return static_cast<int>(i);
    return -1;
}

// Adds a path the first time it is met and afterwards returns the same index, so states and layers
// that name the same path share one bone.
int AnimatorController::BoneIndex(const std::string& path) {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i] == path)
            return static_cast<int>(i);
    _bones.push_back(path);
    return static_cast<int>(_bones.size() - 1);
}

// Reads bones by path, each with a rotation, a position or both; the flags record which were
// given, so the animator leaves the other alone. An empty object is accepted and gives a pose that
// moves nothing.
Pose AnimatorController::ReadPose(const Json& v, LoadContext& ctx) {
    if (!v.is_object())
        ctx.Fail("expected bones by path, each with a \"rotation\" and/or a \"position\"");
    Pose pose;
    for (auto it = v.begin(); it != v.end(); ++it) {
        Scope s(ctx, it.key());
        const Json& b = it.value();
        if (it.key().empty())
            ctx.Fail("a bone path is empty; \".\" names the animator's own object");
        if (!b.is_object() || (!b.contains("rotation") && !b.contains("position")))
            ctx.Fail("expected a \"rotation\" and/or a \"position\"");
        OnlyKeys(b, {"rotation", "position"}, ctx);
        BonePose bp;
        bp.bone = BoneIndex(it.key());
        // Checked after BoneIndex may have added the path, so the count includes this bone. A path
        // already known adds nothing to it.
        AtMost(_bones.size(), limits::kAnimatorBones, "bones in one controller", ctx);
        if (b.contains("rotation")) {
            Scope r(ctx, "rotation");
            Vec3 euler;
            FieldCodec<Vec3>::Load(euler, b.at("rotation"), ctx);
            bp.hasRotation = true;
            // Files give Euler angles; they are turned into a quaternion once here, as sampling
            // and blending use slerp.
            bp.rotation = math::EulerToQuat(euler);
        }
        if (b.contains("position")) {
            Scope p(ctx, "position");
            FieldCodec<Vec3>::Load(bp.position, b.at("position"), ctx);
            bp.hasPosition = true;
        }
        pose.push_back(bp);
    }
    return pose;
}

void AnimatorController::Read(const Json& doc, LoadContext& ctx) {
    OnlyKeys(doc, {"type", "parameters", "layers"}, ctx);
    // Clears what an earlier read left. The bones have to go along with the layers, whose poses
    // index them.
    _parameters.clear();
    _bones.clear();
    _layers.clear();
    if (doc.contains("parameters")) {
        Scope s(ctx, "parameters");
        // Has to come before the layers, as each transition's conditions look their parameters up
        // by name.
        ReadParameters(doc.at("parameters"), ctx);
    }
    // The order of the tests matters: at() is reached only once the key is known to exist. The
    // parameters may be left out, the layers may not.
    if (!doc.contains("layers") || !doc.at("layers").is_array() || doc.at("layers").empty()) {
        Scope s(ctx, "layers");
        ctx.Fail("expected a list of at least one layer");
    }
    const Json& layers = doc.at("layers");
    {
        Scope s(ctx, "layers");
        AtMost(layers.size(), limits::kAnimatorEntries, "layers", ctx);
    }
    for (size_t li = 0; li < layers.size(); ++li) {
        Scope ls(ctx, "layers[" + std::to_string(li) + "]");
        _layers.push_back(ReadLayer(layers[li], ctx));
    }
}

void AnimatorController::ReadParameters(const Json& params, LoadContext& ctx) {
    if (!params.is_object())
        ctx.Fail("expected bool parameters by name, with their starting values");
    AtMost(params.size(), limits::kAnimatorEntries, "parameters", ctx);
    for (auto it = params.begin(); it != params.end(); ++it) {
        Scope p(ctx, it.key());
        if (!it.value().is_boolean())
            ctx.Fail("expected true or false (every parameter is a bool)");
        const int hash = Animator::StringToHash(it.key());
        // The animator addresses parameters by hash alone, so two names with one hash could not be
        // told apart; the second is refused at load.
        if (ParameterIndex(hash) >= 0)
            ctx.Fail("the name's hash equals another parameter's; rename one");
        _parameters.push_back({it.key(), hash, it.value().get<bool>()});
    }
}

// Compares the name as well as the hash, because an undeclared name could share its hash with a
// declared parameter and would then be taken for it.
int AnimatorController::ParameterNamed(const std::string& name, LoadContext& ctx) const {
    const int i = ParameterIndex(Animator::StringToHash(name));
    if (i < 0 || _parameters[i].name != name)
        ctx.Fail("no parameter \"" + name + "\"");
    return i;
}

// Fills in the states first, since StateNamed searches the layer built so far for the default and
// for both ends of each transition.
AnimLayer AnimatorController::ReadLayer(const Json& l, LoadContext& ctx) {
    if (!l.is_object())
        ctx.Fail("expected a layer with \"states\"");
    OnlyKeys(l, {"name", "default", "states", "transitions"}, ctx);
    AnimLayer layer;
    if (l.contains("name")) {
        Scope s(ctx, "name");
        FieldCodec<std::string>::Load(layer.name, l.at("name"), ctx);
    }
    {
        Scope s(ctx, "states");
        if (!l.contains("states") || !l.at("states").is_object() || l.at("states").empty())
            ctx.Fail("expected at least one state by name");
        AtMost(l.at("states").size(), limits::kAnimatorEntries, "states in one layer", ctx);
        for (auto it = l.at("states").begin(); it != l.at("states").end(); ++it) {
            Scope ss(ctx, it.key());
            layer.states.push_back(ReadState(it.key(), it.value(), ctx));
        }
    }
    {
        Scope s(ctx, "default");
        // Without a "default" the layer starts in state 0, the first in the order the JSON object
        // is iterated, which need not be the order in the file.
        layer.defaultState = l.contains("default") ? StateNamed(layer, l.at("default"), ctx) : 0;
    }
    if (l.contains("transitions")) {
        Scope ts(ctx, "transitions");
        const Json& trs = l.at("transitions");
        if (!trs.is_array())
            ctx.Fail("expected a list of transitions");
        AtMost(trs.size(), limits::kAnimatorEntries, "transitions in one layer", ctx);
        for (size_t ti = 0; ti < trs.size(); ++ti) {
            Scope t(ctx, "[" + std::to_string(ti) + "]");
            layer.transitions.push_back(ReadTransition(layer, trs[ti], ctx));
        }
    }
    return layer;
}

AnimState AnimatorController::ReadState(const std::string& name, const Json& st, LoadContext& ctx) {
    // The comparison is true when both keys are present and when neither is, so exactly one must
    // be given.
    if (!st.is_object() || st.contains("pose") == st.contains("clip"))
        ctx.Fail("a state is either a \"pose\" or a \"clip\"");
    OnlyKeys(st, {"pose", "clip"}, ctx);
    AnimState state;
    state.name = name;
    if (st.contains("pose")) {
        Scope ps(ctx, "pose");
        state.pose = ReadPose(st.at("pose"), ctx);
    } else {
        Scope cs(ctx, "clip");
        ReadClip(st.at("clip"), state, ctx);
    }
    return state;
}

void AnimatorController::ReadClip(const Json& c, AnimState& state, LoadContext& ctx) {
    if (!c.is_object())
        ctx.Fail("expected a clip with \"length\" and \"keys\"");
    OnlyKeys(c, {"length", "loop", "keys"}, ctx);
    // A missing length falls back to 0 and so fails the check below with the same message as a
    // length of 0.
    state.length = NotNegative(c, "length", 0.0f, ctx);
    if (state.length <= 0.0f) {
        Scope s2(ctx, "length");
        ctx.Fail("a clip needs a length greater than 0");
    }
    if (c.contains("loop")) {
        Scope s2(ctx, "loop");
        FieldCodec<bool>::Load(state.loop, c.at("loop"), ctx);
    }
    Scope ks(ctx, "keys");
    if (!c.contains("keys") || !c.at("keys").is_array() || c.at("keys").empty())
        ctx.Fail("expected a list of at least one key");
    const Json& keys = c.at("keys");
    AtMost(keys.size(), limits::kAnimatorEntries, "keys in one clip", ctx);
    for (size_t ki = 0; ki < keys.size(); ++ki) {
        Scope k(ctx, "[" + std::to_string(ki) + "]");
        const Json& kv = keys[ki];
        if (!kv.is_object() || !kv.contains("pose"))
            ctx.Fail("expected a key with \"time\" and \"pose\"");
        OnlyKeys(kv, {"time", "pose"}, ctx);
        AnimKey key;
        key.time = NotNegative(kv, "time", 0.0f, ctx);
        // Equal times are allowed. For a length of 2, times 0, 1, 1, 2 pass, while 0, 1.5, 1 fail
        // at the third key. A key without a time counts as 0, so it can only stand at the start,
        // before any later time.
        if (key.time > state.length || (!state.keys.empty() && key.time < state.keys.back().time)) {
            Scope t(ctx, "time");
            ctx.Fail("key times run from 0 to the clip's length, never decreasing");
        }
        Scope p(ctx, "pose");
        key.pose = ReadPose(kv.at("pose"), ctx);
        state.keys.push_back(std::move(key));
    }
}

// Turns a state's name into its index in the layer; it can only find states already added.
int AnimatorController::StateNamed(const AnimLayer& layer, const Json& v, LoadContext& ctx) {
    if (!v.is_string())
        ctx.Fail("expected the name of a state");
    const std::string name = v.get<std::string>();
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name)
            return static_cast<int>(i);
    ctx.Fail("no state \"" + name + "\" in this layer");
}

AnimTransition AnimatorController::ReadTransition(const AnimLayer& layer, const Json& tv, LoadContext& ctx) {
    if (!tv.is_object() || !tv.contains("to"))
        ctx.Fail("expected a transition with \"to\"");
    OnlyKeys(tv, {"from", "to", "when", "blend", "after"}, ctx);
    AnimTransition tr;
    // Leaving "from" out means the same as "any": tr.from keeps its initial value, and the
    // animator takes a negative one as every state but the target. The word is taken before names
    // are looked up, so a state called "any" cannot be chosen as a source.
    if (tv.contains("from") && !(tv.at("from").is_string() && tv.at("from").get<std::string>() == "any")) {
        Scope f(ctx, "from");
        tr.from = StateNamed(layer, tv.at("from"), ctx);
    }
    {
        Scope to(ctx, "to");
        tr.to = StateNamed(layer, tv.at("to"), ctx);
    }
    // Without "when" there are no conditions, which the animator counts as met: the transition
    // starts by itself once its "after" time has passed. With several, all must hold together.
    if (tv.contains("when")) {
        Scope w(ctx, "when");
        if (!tv.at("when").is_object())
            ctx.Fail("expected parameter values by name");
        for (auto it = tv.at("when").begin(); it != tv.at("when").end(); ++it) {
            Scope c(ctx, it.key());
            if (!it.value().is_boolean())
                ctx.Fail("expected true or false");
            // Stores the parameter's index, so the animator compares values directly without a
            // lookup by name or hash.
            tr.conditions.push_back({ParameterNamed(it.key(), ctx), it.value().get<bool>()});
        }
    }
    // Both are in seconds and default to 0. With "blend" 0.25 and "after" 2 the transition waits
    // until the state has lasted 2 s, then takes 0.25 s to reach the new pose; a blend of 0
    // switches at once.
    tr.blend = NotNegative(tv, "blend", 0.0f, ctx);
    tr.after = NotNegative(tv, "after", 0.0f, ctx);
    return tr;
}

} // namespace engine
