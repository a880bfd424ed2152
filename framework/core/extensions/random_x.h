#pragma once
// Random draws from the global source: integer sets, weighted picks, vectors, directions near a direction,
// rays and rotations.

#include <vector>

#include "engine/core/math.h"

namespace TovrinTools::Core::Extensions {

struct Ray {
    engine::Vec3 origin{0.0f};
    engine::Vec3 direction{0.0f, 0.0f, 1.0f}; // normalised
};

template <class T>
struct WeightedValue {
    T Value{};
    float weight = 0.0f;
};

class RandomX {
public:
    // `count` integers in [min, max), all 0 at first; without repeats, entries stop when [min, max) runs out.
    static std::vector<int> GetRandomNumbers(int min, int max, int count, bool noDuplicate);
    // An index chosen with probability proportional to its weight; throws std::out_of_range when empty.
    static int PickRandomFromWeightedProbabilityArray(const std::vector<float>& prob);
    template <class T>
    static int PickRandomFromWeightedProbabilityArray(const std::vector<WeightedValue<T>>& values) {
        return PickRandomFromWeightedProbabilityArray(GetWeights(values));
    }
    template <class T>
    static std::vector<float> GetWeights(const std::vector<WeightedValue<T>>& values) {
        std::vector<float> weights;
        for (const auto& v : values)
            weights.push_back(v.weight);
        return weights;
    }
    // Each component between -min and max (min is the extent below zero).
    static engine::Vec2 RandomVector2(engine::Vec2 min, engine::Vec2 max);
    static engine::Vec3 RandomVector3(engine::Vec3 min, engine::Vec3 max);
    static engine::Vec3 RandomVector3(float min, float max);
    // `dir` leant sideways by `angleRange` degrees (or a draw up to it), about a random spin.
    static engine::Vec3 RandomVector3(engine::Vec3 dir, float angleRange, bool allowInferiorValues);
    static Ray RandomRay(engine::Vec3 origin, engine::Vec3 direction, engine::Vec2 angleRange, float length);
    static engine::Quat RandomQuaternion();
};

} // namespace TovrinTools::Core::Extensions
