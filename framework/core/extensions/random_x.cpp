/*
 * Builds integer sets, weighted picks, vectors, rays and rotations out of draws from the global
 * source. Seeding that source repeats the results only while the calls and their order stay the
 * same, because each draw advances the shared generator. Components are drawn into named variables
 * one after another, which fixes which draw goes to which axis.
 */
#include "framework/core/extensions/random_x.h"

#include <cmath>
#include <stdexcept>

#include "framework/core/extensions/math_x.h"
#include "framework/core/extensions/random_source.h"

namespace TovrinTools::Core::Extensions {

std::vector<int> RandomX::GetRandomNumbers(int min, int max, int count, bool noDuplicate) {
    // A negative count yields an empty result.
    std::vector<int> result(static_cast<size_t>(std::max(0, count)), 0);
    if (!noDuplicate) {
        for (int& entry : result)
            entry = RandomSource::Range(min, max);
        return result;
    }
    std::vector<int> pool;
    for (int i = min; i < max; ++i)
        pool.push_back(i);
    for (int& entry : result) {
        if (pool.empty())
            break;
        const int k = RandomSource::Range(0, static_cast<int>(pool.size()));
        entry = pool[k];
        // Removing the drawn value is what prevents repeats. For [0, 3) and a count of 5, three
        // distinct values are followed by two entries left at 0.
        pool.erase(pool.begin() + k);
    }
    return result;
}

int RandomX::PickRandomFromWeightedProbabilityArray(const std::vector<float>& prob) {
    if (prob.empty())
        throw std::out_of_range("no weights to pick from");
    std::vector<float> sums(prob.size());
    sums[0] = prob[0];
    // Running totals turn weights into adjoining intervals: weights 1 and 3 give 1 and 4, so a
    // draw of 0.5 picks index 0 and a draw of 2 picks index 1.
    for (size_t i = 1; i < prob.size(); ++i)
        sums[i] = sums[i - 1] + prob[i];
    const float r = RandomSource::Range(0.0f, sums.back());
    for (size_t i = 0; i < sums.size(); ++i)
        if (r <= sums[i])
            return static_cast<int>(i);
    // Keeps the result a valid index when no comparison holds, as with a NaN weight.
    return static_cast<int>(sums.size()) - 1;
}

engine::Vec2 RandomX::RandomVector2(engine::Vec2 min, engine::Vec2 max) {
    // The lower bound is negated: min.x = 2 and max.x = 5 draw from -2 to 5.
    const float x = RandomSource::Range(-min.x, max.x);
    const float y = RandomSource::Range(-min.y, max.y);
    return {x, y};
}

engine::Vec3 RandomX::RandomVector3(engine::Vec3 min, engine::Vec3 max) {
    const float x = RandomSource::Range(-min.x, max.x);
    const float y = RandomSource::Range(-min.y, max.y);
    const float z = RandomSource::Range(-min.z, max.z);
    return {x, y, z};
}

engine::Vec3 RandomX::RandomVector3(float min, float max) {
    // Both values fill all three components, so (1, 1) covers -1 to 1 on each axis.
    return RandomVector3(engine::Vec3(min), engine::Vec3(max));
}

engine::Vec3 RandomX::RandomVector3(engine::Vec3 dir, float angleRange, bool allowInferiorValues) {
    const float angle = allowInferiorValues ? RandomSource::Range(0.0f, angleRange) : angleRange;
    const int spin = RandomSource::Range(0, 360);
    // The cross product is perpendicular to dir, and turning it about dir keeps it so. It is zero
    // when dir is parallel to the fixed vector, and dir then comes back unchanged.
    engine::Vec3 side = glm::cross(dir, engine::Vec3(1.1f, 1.12f, 1.8f));
    // A zero dir cannot be normalised, so the spin is skipped.
    if (glm::length(dir) > 0.0f)
        side = glm::angleAxis(glm::radians(static_cast<float>(spin)), glm::normalize(dir)) * side;
    return dir + side * std::sin(glm::radians(angle));
}

Ray RandomX::RandomRay(engine::Vec3 origin, engine::Vec3 direction, engine::Vec2 angleRange, float length) {
    const float a = RandomSource::Range(angleRange.x, angleRange.y);
    const float b = RandomSource::Range(angleRange.x, angleRange.y);
    const engine::Vec3 u = glm::cross(direction, engine::Vec3(1.0f, 2.0f, 3.0f));
    // u and v are perpendicular to the direction and to each other, so the two angle draws lean
    // the ray independently along each.
    const engine::Vec3 v = glm::cross(direction, u);
    const engine::Vec3 d =
        (direction + u * std::sin(glm::radians(a)) + v * std::sin(glm::radians(b))) * length;
    const float n = glm::length(d);
    // A zero vector gives a zero direction here instead of NaN components.
    return {origin, n > 0.0f ? d / n : engine::Vec3(0.0f)};
}

engine::Quat RandomX::RandomQuaternion() {
    return QuaternionX::RandomQuaternion();
}

} // namespace TovrinTools::Core::Extensions
