#include "game/hands/opponent_behaviour.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/destruction.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/hands/player.h"

namespace formhand {

namespace {
const engine::Color kDebrisGrey{0.5f, 0.5f, 0.5f, 1.0f};
} // namespace

void OpponentBehaviour::Describe(engine::TypeBuilder<OpponentBehaviour>& t) {
    t.Field("IsActive", &OpponentBehaviour::IsActive)
        .Field("DefaultModel", &OpponentBehaviour::DefaultModel)
        .Field("DestractableModel", &OpponentBehaviour::DestractableModel)
        .Field("Circle", &OpponentBehaviour::Circle);
}

void OpponentBehaviour::OnCreate() {
    AbstractHand::OnCreate();
    std::vector<std::string> missing;
    if (GetTransform().ChildCount() == 0)
        missing.push_back("a first child (its model)");
    if (DefaultModel.IsEmpty())
        missing.push_back("DefaultModel");
    if (Circle.IsEmpty())
        missing.push_back("Circle");
    if (DestractableModel.IsEmpty()) {
        missing.push_back("DestractableModel");
    } else {
        if (!DestractableModel->GetComponent<engine::Breakable>())
            missing.push_back("a Breakable on DestractableModel");
        for (const engine::SceneObject* piece : DestractableModel->GetTransform().Children())
            if (!piece->GetComponent<engine::MeshRenderer>())
                missing.push_back("a MeshRenderer on the piece \"" + piece->Name() + "\"");
    }
    auto* zone = Owner().GetComponentInChildren<DrawInteractionHandler>(true);
    engine::BoxCollider* box = zone ? zone->GetComponent<engine::BoxCollider>() : nullptr;
    if (!box)
        missing.push_back("a draw zone (a DrawInteractionHandler with a BoxCollider) on itself or below");
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        throw engine::MissingReference(Owner().ToString() + ": missing " + list);
    }
    if (HandFormation->HandState != HandStates::Idle)
        HandFormation->ChangeHandState(HandFormation->HandState);
    else
        IsActive = false;
    _player = engine::World::Current().FindFirst<Player>();
    _drawBoxCollider = box;
    // The pieces it breaks into wear its form's colour.
    if (const ColorChanger* colors = HandFormation->ColorChanger.Get()) {
        const engine::Color colour = colors->FormColor(HandFormation->HandState);
        for (const engine::SceneObject* piece : DestractableModel->GetTransform().Children())
            piece->GetComponent<engine::MeshRenderer>()->SetColor(colour);
    }
}

void OpponentBehaviour::Retire() {
    IsActive = false;
    Circle->SetActive(false);
    // Retired for good, the opponent's trigger volume has nothing more to start: switched off, it no longer
    // meets the pieces lying in it while they settle.
    for (engine::Collider* collider : Owner().GetComponents<engine::Collider>())
        if (collider->IsTrigger())
            collider->SetEnabled(false);
    engine::TweenManager::Current().DelayedCall(kGreyDelaySeconds, [model = DestractableModel] {
        // The level may have been unloaded meanwhile: then there is nothing left to grey.
        engine::SceneObject* debris = model.Get();
        if (!debris)
            return;
        for (const engine::SceneObject* piece : debris->GetTransform().Children())
            if (auto* renderer = piece->GetComponent<engine::MeshRenderer>())
                renderer->SetColor(kDebrisGrey);
    });
}

void OpponentBehaviour::ArmTheBreakableModel() {
    ShowThePieces(false);
    DestractableModel->SetActive(true);
    _armed = true;
}

void OpponentBehaviour::OnFrame() {
    if (!_armed || !DestractableModel->GetComponent<engine::Breakable>()->IsBroken())
        return;
    _armed = false;
    DefaultModel->SetActive(false);
    ShowThePieces(true);
}

void OpponentBehaviour::ShowThePieces(bool shown) {
    for (const engine::SceneObject* piece : DestractableModel->GetTransform().Children())
        piece->GetComponent<engine::MeshRenderer>()->SetEnabled(shown);
}

void OpponentBehaviour::HandleDrawBoxCollider(bool active) {
    if (engine::BoxCollider* box = _drawBoxCollider.Get())
        box->SetEnabled(active);
}

} // namespace formhand
