#include "engine/core/math.h"

#include <cmath>

namespace engine::math {

Quat EulerToQuat(const Vec3& e) {
    const Vec3 r = glm::radians(e);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

float WrapDegrees(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0)
        w += 360.0f;
    if (w >= 360.0f - 1e-4f)
        w = 0.0f;
    return w;
}

Vec3 QuatToEuler(const Quat& q) {
    // The matrix is Ry * Rx * Rz; m[col][row] in glm.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float m12 = m[2][1]; // row 1, column 2
    const float sx = glm::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]); // m02, m22
        z = std::atan2(m[0][1], m[1][1]); // m10, m11
    } else {
        y = std::atan2(-m[0][2], m[0][0]); // -m20, m00
        z = 0.0f;
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
    const float len = glm::length(direction);
    if (len < 1e-7f)
        return Quat(1, 0, 0, 0);
    const Vec3 f = direction / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: pick any right axis perpendicular to forward.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (glm::length(r) < 1e-6f)
            r = glm::cross(Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float MaxDiff(const Vec3& a, const Vec3& b) {
    const Vec3 d = glm::abs(a - b);
    return glm::max(d.x, glm::max(d.y, d.z));
}

} // namespace engine::math
