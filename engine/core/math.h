#pragma once
// Vector maths and the one coordinate convention of the engine.
//
// y is up, +z is forward, x is right: a left-handed frame. Euler angles are in degrees and apply z first,
// then x, then y, so a yaw (y) of 90 turns +z onto +x, a yaw of 270 turns it onto -x, and a positive pitch
// (x) tips the forward axis down towards -y. Euler angles read back from a rotation lie in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Right{1, 0, 0};

// Rotation from Euler angles in degrees (z, then x, then y).
Quat EulerToQuat(const Vec3& eulerDegrees);
// Euler angles in degrees, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);
// A rotation whose forward is `direction` and whose up leans towards `up`. A zero direction gives identity.
Quat LookRotation(const Vec3& direction, const Vec3& up = Up);
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
// Largest absolute component difference, for approximate comparisons in code and tests.
float MaxDiff(const Vec3& a, const Vec3& b);

} // namespace math
} // namespace engine
