/*
 * Provides integer division, range mapping, layer lookups and rotation comparison. The layer
 * functions that work with names share one process-wide table, which SetLayerNames replaces as a
 * whole, so numbers looked up earlier may no longer match.
 */
#include "framework/core/extensions/math_x.h"

#include <algorithm>
#include <cmath>

#include "framework/core/extensions/random_source.h"

namespace TovrinTools::Core::Extensions {

int MathX::EuclidianDivision(int p, int d, int& r) {
    // d must not be 0. For p = -7 and d = 3, q is -2 and r is -1.
    const int q = p / d;
    r = p - q * d;
    return q;
}

int MathX::PGCD(int A, int B) {
    do {
        // 12 and 18 become 12 and 6, then 6 and 0, giving 6. A zero argument would divide by zero
        // here.
        const int m = std::max(A, B);
        A = std::min(A, B);
        B = m - (m / A) * A;
    } while (B != 0);
    return A;
}

float MathX::Remap(float value, float iMin, float iMax, float fMin, float fMax) {
    // The equality test avoids a division by zero. A reversed input range works too: 5 in [10, 0]
    // gives -5 / -10 = 0.5.
    const float t = iMin == iMax ? 0.0f : std::clamp((value - iMin) / (iMax - iMin), 0.0f, 1.0f);
    return fMin + (fMax - fMin) * t;
}

namespace {
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
} // namespace

bool LayerMaskX::Contains(int32_t layerMask, int layer) {
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    // Setting a bit that is already set changes nothing: mask 5 contains layer 2 (5 | 4 = 5) but
    // not layer 1 (5 | 2 = 7).
    return mask == (mask | (1u << (static_cast<unsigned>(layer) & 31u)));
}

int LayerMaskX::NameToLayer(const std::string& layerName) {
    const auto& names = LayerNames();
    // Names past the 32 mask bits are ignored, and an empty name never matches an unnamed slot.
    for (size_t i = 0; i < names.size() && i < 32; ++i)
        if (!layerName.empty() && names[i] == layerName)
            return static_cast<int>(i);
    return -1;
}

void LayerMaskX::SetLayerNames(std::vector<std::string> names) {
    LayerNames() = std::move(names);
}

bool QuaternionX::IsEqualTo(const engine::Quat& _quaternion, const engine::Quat& _other, float tolerance) {
    const float dot = glm::dot(_quaternion, _other);
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps rounding from pushing acos into NaN.
    const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(std::fabs(dot), 1.0f)) * 57.29578f;
    return angle * angle <= tolerance * tolerance;
}

engine::Quat QuaternionX::RandomQuaternion() {
    const float x = RandomSource::Range(-1.0f, 1.0f) * 180.0f;
    const float y = RandomSource::Range(-1.0f, 1.0f) * 180.0f;
    const float z = RandomSource::Range(-1.0f, 1.0f) * 180.0f;
    return engine::math::EulerToQuat({x, y, z});
}

} // namespace TovrinTools::Core::Extensions
