#pragma once
// Vector, collision, rectangle and layout-rectangle helpers.

#include <vector>

#include "engine/core/layout_rect.h"
#include "engine/core/math.h"

namespace TovrinTools::Core::Extensions {

class VectorX {
public:
    static engine::Vec3 WithX(engine::Vec3 _vector, float _x) { return {_x, _vector.y, _vector.z}; }
    static engine::Vec3 WithY(engine::Vec3 _vector, float _y) { return {_vector.x, _y, _vector.z}; }
    static engine::Vec3 WithZ(engine::Vec3 _vector, float _z) { return {_vector.x, _vector.y, _z}; }
    static engine::Vec2 ToVector2XY(engine::Vec3 _vector) { return {_vector.x, _vector.y}; }
    static engine::Vec2 ToVector2XZ(engine::Vec3 _vector) { return {_vector.x, _vector.z}; }
    static engine::Vec2 ToVector2YZ(engine::Vec3 _vector) { return {_vector.y, _vector.z}; }

    static engine::Vec2 WithX(engine::Vec2 _vector, float _x) { return {_x, _vector.y}; }
    static engine::Vec2 WithY(engine::Vec2 _vector, float _y) { return {_vector.x, _y}; }
    // The first letter names the component that receives x, the second the one that receives y.
    static engine::Vec3 ToVector3XY(engine::Vec2 _vector) { return {_vector.x, _vector.y, 0.0f}; }
    static engine::Vec3 ToVector3YX(engine::Vec2 _vector) { return {_vector.y, _vector.x, 0.0f}; }
    static engine::Vec3 ToVector3XZ(engine::Vec2 _vector) { return {_vector.x, 0.0f, _vector.y}; }
    static engine::Vec3 ToVector3ZX(engine::Vec2 _vector) { return {_vector.y, 0.0f, _vector.x}; }
    static engine::Vec3 ToVector3YZ(engine::Vec2 _vector) { return {0.0f, _vector.x, _vector.y}; }
    static engine::Vec3 ToVector3ZY(engine::Vec2 _vector) { return {0.0f, _vector.y, _vector.x}; }

    // interval.x + (interval.y - interval.x) * value, value clamped to [0, 1].
    static float Lerp(engine::Vec2 interval, float value);
    // A float from the global source between p_range.x and p_range.y.
    static float RandomRange(engine::Vec2 p_range);
};

// One contact of a collision.
struct ContactPoint {
    engine::Vec3 point{0.0f};
    engine::Vec3 normal{0.0f};
};
// A collision record: its contact points.
struct Collision {
    std::vector<ContactPoint> contacts;
};

class CollisionX {
public:
    // For collisions with at least one contact point. The average normal, normalised (zero when tiny).
    template <class C>
    static engine::Vec3 GetAverageNormal(const C& collision) {
        engine::Vec3 sum(0.0f);
        for (const auto& contact : collision.contacts)
            sum += contact.normal;
        return Normalised(sum / static_cast<float>(collision.contacts.size()));
    }
    template <class C>
    static engine::Vec3 GetAverageCenter(const C& collision) {
        engine::Vec3 sum(0.0f);
        for (const auto& contact : collision.contacts)
            sum += contact.point;
        return sum / static_cast<float>(collision.contacts.size());
    }
    // A vector of length 0.00001 or less normalises to zero.
    static engine::Vec3 Normalised(const engine::Vec3& v);
};

// A rectangle: the minimum corner and the size.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

class RectX {
public:
    // A point of a rectangle of the same size centred on the minimum corner (x drawn first, then y).
    static engine::Vec2 GetRandomPosition(const Rect& rect);
};

class RectTransformX {
public:
    static void SetLeft(engine::LayoutRect& rt, float left);
    static void SetRight(engine::LayoutRect& rt, float right);
    static void SetTop(engine::LayoutRect& rt, float top);
    static void SetBottom(engine::LayoutRect& rt, float bottom);
};

} // namespace TovrinTools::Core::Extensions
