#pragma once
// The destruction kit: breakable models and the bomb that breaks them.
//
// A breakable model is an object whose direct children are its pieces. The pieces hold still (a piece's
// body, if it has one, is kept kinematic) until a bomb breaks them: then each becomes a dynamic body
// (given a body and, without any collider, a unit box scaled by its transform) and is thrown away from the
// bomb. Broken pieces fall, come to rest on the ground and can be destroyed like any object.

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/routine/routine.h"

namespace engine {

class Breakable final : public Component {
public:
    // Before bodies, so the pieces never take a step as loose bodies.
    static constexpr int ExecutionOrder = -1002;
    static void Describe(TypeBuilder<Breakable>& t);

    // The direct children, in child order.
    std::vector<SceneObject*> Pieces() const;
    bool IsBroken(const SceneObject& piece) const;
    // True once any piece is broken.
    bool IsBroken() const { return !_broken.empty(); }
    void SetPiecesCollide(bool collide) { _piecesCollide = collide; }
    // Makes the piece a dynamic body and gives it the impulse (a change of momentum). False when it is
    // not an unbroken piece of this model.
    bool BreakPiece(SceneObject& piece, const Vec3& impulse);

    void OnCreate() override;

private:
    float _pieceMass = 1.0f;
    float _pieceDrag = 0.1f;
    float _pieceAngularDrag = 0.5f;
    // Whether broken pieces meet one another: pieces that start inside one another, as the segments of a
    // jointed model do, then fall apart as the bomb throws them instead of being forced apart.
    bool _piecesCollide = true;
    std::vector<Handle<SceneObject>> _broken;
};

// Breaks and scatters the unbroken pieces of every breakable model within its range. Each piece within
// `range` of the bomb's centre gets an impulse of
//     strength * impulseScale * (1 - distance / range)^falloff
// along the direction from the centre to the piece, tilted upwards by `upwardsModifier`. The level designer
// sets range, falloff and impulse scale; code sets the strength and sets the bomb off.
class Bomb final : public Component {
public:
    static void Describe(TypeBuilder<Bomb>& t);

    float Strength() const { return _strength; }
    void SetStrength(float strength);
    float Range() const { return _range; }
    // The bomb's centre in the world.
    Vec3 Centre() const;

    // Goes off `delaySeconds` of game time from now (at once for 0) with the strength it has now.
    void Explode(float delaySeconds = 0.0f);
    // Goes off now; returns the number of pieces broken.
    int ExplodeNow(float strength);

private:
    Routine ExplodeLater(float delaySeconds, float strength);

    float _range = 3.0f;
    float _falloff = 1.0f;
    float _impulseScale = 50.0f;
    float _upwardsModifier = 0.5f;
    Vec3 _center{0.0f};
    float _strength = 1.0f;
};

} // namespace engine
