#include "engine/physics/destruction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace engine {

void Breakable::Describe(TypeBuilder<Breakable>& t) {
    t.Field("_pieceMass", &Breakable::_pieceMass, checks::Positive<float>).Alias("pieceMass");
    t.Field("_pieceDrag", &Breakable::_pieceDrag, checks::NotNegative<float>).Alias("pieceDrag");
    t.Field("_pieceAngularDrag", &Breakable::_pieceAngularDrag, checks::NotNegative<float>)
        .Alias("pieceAngularDrag");
    t.Field("_piecesCollide", &Breakable::_piecesCollide).Alias("piecesCollide");
}

std::vector<SceneObject*> Breakable::Pieces() const {
    const auto& children = Owner().GetTransform().Children();
    return {children.begin(), children.end()};
}

bool Breakable::IsBroken(const SceneObject& piece) const {
    return std::any_of(_broken.begin(), _broken.end(),
                       [&](const Handle<SceneObject>& h) { return h == &piece; });
}

void Breakable::OnCreate() {
    for (SceneObject* piece : Pieces())
        if (Body* body = piece->GetComponent<Body>())
            body->SetKinematic(true);
}

bool Breakable::BreakPiece(SceneObject& piece, const Vec3& impulse) {
    if (piece.GetTransform().ParentObject() != &Owner() || IsBroken(piece))
        return false;
    _broken.erase(std::remove_if(_broken.begin(), _broken.end(), [](const auto& h) { return h.IsEmpty(); }),
                  _broken.end());
    _broken.emplace_back(&piece);
    Handle<SceneObject> alive(&piece);
    if (!piece.GetComponent<Collider>())
        piece.AddComponent<BoxCollider>();
    Body* body = alive ? piece.GetComponent<Body>() : nullptr;
    if (alive && !body)
        body = piece.AddComponent<Body>();
    if (!alive || !body)
        return false; // a creation call took the piece away
    body->SetMass(_pieceMass);
    body->SetDrag(_pieceDrag);
    body->SetAngularDrag(_pieceAngularDrag);
    body->SetLoosePiece(!_piecesCollide);
    body->SetKinematic(false);
    body->AddImpulse(impulse);
    return true;
}

// ---- Bomb ------------------------------------------------------------------------------------------------

void Bomb::Describe(TypeBuilder<Bomb>& t) {
    t.Field("_range", &Bomb::_range, checks::Positive<float>).Alias("range");
    t.Field("_falloff", &Bomb::_falloff, checks::NotNegative<float>).Alias("falloff");
    t.Field("_impulseScale", &Bomb::_impulseScale, checks::NotNegative<float>).Alias("impulseScale");
    t.Field("_upwardsModifier", &Bomb::_upwardsModifier, checks::NotNegative<float>).Alias("upwardsModifier");
    t.Field("_center", &Bomb::_center).Alias("center");
}

void Bomb::SetStrength(float strength) {
    if (!(strength >= 0) || !std::isfinite(strength)) {
        Log::Warning(ToString() + ": bomb strength " + std::to_string(strength) + " ignored");
        return;
    }
    _strength = strength;
}

Vec3 Bomb::Centre() const {
    return GetTransform().TransformPoint(_center);
}

void Bomb::Explode(float delaySeconds) {
    if (!(delaySeconds > 0)) {
        ExplodeNow(_strength);
        return;
    }
    StartRoutine(ExplodeLater(delaySeconds, _strength));
}

Routine Bomb::ExplodeLater(float delaySeconds, float strength) {
    co_await WaitSeconds{delaySeconds};
    ExplodeNow(strength);
}

int Bomb::ExplodeNow(float strength) {
    struct Hit {
        Handle<Breakable> model;
        Handle<SceneObject> piece;
        Vec3 impulse;
    };
    const Vec3 centre = Centre();
    std::vector<Hit> hits;
    // Impulses are worked out first: breaking one piece must not change where the others are thrown.
    for (Breakable* model : World::Current().FindAll<Breakable>()) {
        for (SceneObject* piece : model->Pieces()) {
            if (!piece->ActiveInHierarchy() || model->IsBroken(*piece))
                continue;
            const Vec3 offset = piece->GetTransform().Position() - centre;
            const float distance = glm::length(offset);
            if (distance > _range)
                continue;
            const Vec3 away = distance > 1e-4f ? offset / distance : Vec3(0.0f);
            Vec3 direction = away + math::Up * _upwardsModifier;
            direction = glm::length(direction) > 1e-6f ? glm::normalize(direction) : math::Up;
            const float attenuation = std::pow(std::max(0.0f, 1.0f - distance / _range), _falloff);
            hits.push_back({model, piece, direction * (strength * _impulseScale * attenuation)});
        }
    }
    int broken = 0;
    for (const Hit& hit : hits) {
        Breakable* model = hit.model.Get();
        SceneObject* piece = hit.piece.Get();
        if (model && piece && model->BreakPiece(*piece, hit.impulse))
            ++broken;
    }
    return broken;
}

} // namespace engine
