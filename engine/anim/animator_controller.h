#pragma once
// Animation controller assets: bool parameters, and layers of states chosen by conditions on them.
//
//   { "type": "AnimatorController",
//     "parameters": { "idle": true, "rock": false },          bool parameters and their starting values
//     "layers": [
//       { "name": "Form", "default": "Idle",
//         "states": {
//           "Idle": { "pose": { "Thumb": { "rotation": [0, 0, 30], "position": [0.1, 0, 0] } } },
//           "Hop":  { "clip": { "length": 0.5, "loop": true,
//                               "keys": [ { "time": 0, "pose": { ".": { "position": [0, 0, 0] } } },
//                                         { "time": 0.25, "pose": { ".": { "position": [0, 0.3, 0] } } } ] }
//                                         }
//         },
//         "transitions": [
//           { "from": "any", "to": "Hop", "when": { "hoping": true }, "blend": 0.1 },
//           { "from": "Hop", "to": "Idle", "when": { "hoping": false }, "blend": 0.2, "after": 0 }
//         ] } ] }
//
// A pose gives local rotations (Euler degrees) and/or local positions of bones: descendants of the animator's
// object by slash-separated path ("Model/Thumb"), "." for the object itself. A clip's keys are sampled
// linearly (rotations by the shorter arc) and loop over `length` unless "loop" is false. Transitions are
// tried in the order listed, from the current state (or "any" other state): the first whose conditions all
// hold, and whose state has run at least "after" seconds, starts. Layers apply in order, a later one
// overriding the bones it poses.

#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/math.h"

namespace engine {

struct BonePose {
    int bone = 0; // index into the controller's bone paths
    bool hasRotation = false;
    bool hasPosition = false;
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0.0f};
};
using Pose = std::vector<BonePose>;

struct AnimKey {
    float time = 0.0f;
    Pose pose;
};

struct AnimState {
    std::string name;
    Pose pose;                 // a still pose, or
    std::vector<AnimKey> keys; // a clip
    float length = 0.0f;
    bool loop = true;
    bool IsClip() const { return !keys.empty(); }
    // The pose at `time` seconds into the state.
    Pose Sample(float time) const;
    // The pose every time of the state shows (a still pose or a clip of one key); null for a moving clip.
    const Pose* StillPose() const;
};

struct AnimCondition {
    int parameter = 0; // index into the parameters
    bool value = true;
};

struct AnimTransition {
    int from = -1; // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    float blend = 0.0f;
    float after = 0.0f;
};

struct AnimLayer {
    std::string name;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;
};

struct AnimParameter {
    std::string name;
    int hash = 0;
    bool defaultValue = false;
};

class AnimatorController : public Asset {
public:
    void Read(const Json& document, LoadContext& ctx) override;

    const std::vector<AnimParameter>& Parameters() const { return _parameters; }
    // The index of the parameter with this name hash, or -1.
    int ParameterIndex(int hash) const;
    const std::vector<std::string>& Bones() const { return _bones; }
    const std::vector<AnimLayer>& Layers() const { return _layers; }

private:
    int BoneIndex(const std::string& path);
    // The parts of a controller's document, each read where it stands in it.
    void ReadParameters(const Json& params, LoadContext& ctx);
    int ParameterNamed(const std::string& name, LoadContext& ctx) const;
    AnimLayer ReadLayer(const Json& l, LoadContext& ctx);
    AnimState ReadState(const std::string& name, const Json& st, LoadContext& ctx);
    void ReadClip(const Json& c, AnimState& state, LoadContext& ctx);
    static int StateNamed(const AnimLayer& layer, const Json& v, LoadContext& ctx);
    AnimTransition ReadTransition(const AnimLayer& layer, const Json& tv, LoadContext& ctx);
    Pose ReadPose(const Json& v, LoadContext& ctx);
    std::vector<AnimParameter> _parameters;
    std::vector<std::string> _bones;
    std::vector<AnimLayer> _layers;
};

} // namespace engine
