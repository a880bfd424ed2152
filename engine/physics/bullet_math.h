#pragma once
// Conversions between the engine's vectors and Bullet's. Internal to engine/physics.

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& position, const Quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Takes the pose (p, q) as the last one pushed to the simulation; false when it is the same as before, so
// nothing needs pushing.
inline bool TakeNewPose(const Vec3& p, const Quat& q, Vec3& lastPosition, Quat& lastRotation) {
    if (p == lastPosition && q == lastRotation)
        return false;
    lastPosition = p;
    lastRotation = q;
    return true;
}

} // namespace engine::physics_detail
