#include "game/obstacles/brick_wall.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "game/obstacles/wall_sequence.h"

namespace formhand {

namespace {
const engine::Color kLockedIcon{1.0f, 1.0f, 1.0f, 0.5f};
const engine::Color kUnlockedIcon{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

// ---- ButtonActivator ----

void ButtonActivator::Describe(engine::TypeBuilder<ButtonActivator>& t) {
    t.Field("FormationButton", &ButtonActivator::FormationButton)
        .Field("FormationButtonPath", &ButtonActivator::FormationButtonPath);
}

void ButtonActivator::FindButton() {
    if (!FormationButton.IsEmpty()) {
        if (!FormationButtonPath.empty())
            throw engine::DataError(Owner().ToString() +
                                    ": ButtonActivator names its button twice (FormationButton and "
                                    "FormationButtonPath); keep one");
        return;
    }
    if (FormationButtonPath.empty())
        throw engine::MissingReference(Owner().ToString() +
                                       ": ButtonActivator needs FormationButton or FormationButtonPath");
    const std::string& path = FormationButtonPath;
    const size_t slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    engine::SceneObject* root = nullptr;
    for (engine::SceneObject* o : engine::World::Current().RootObjects(Owner().SceneId()))
        if (o->Name() == rootName) {
            root = o;
            break;
        }
    engine::Transform* found = nullptr;
    if (root)
        found = slash == std::string::npos ? &root->GetTransform()
                                           : root->GetTransform().Find(path.substr(slash + 1));
    if (!found)
        throw engine::DataError(Owner().ToString() + ": ButtonActivator.FormationButtonPath \"" + path +
                                "\": no such object in scene \"" + Owner().SceneName() + "\"");
    engine::Button* button = found->Owner().GetComponent<engine::Button>();
    if (!button)
        throw engine::DataError(Owner().ToString() + ": ButtonActivator.FormationButtonPath \"" + path +
                                "\": " + found->Owner().ToString() + " carries no Button");
    FormationButton = engine::Handle<engine::Button>(button);
}

engine::Image& ButtonActivator::Icon() const {
    engine::Transform& button = FormationButton->GetTransform();
    engine::Image* icon =
        button.ChildCount() > 0 ? button.ChildObject(0).GetComponent<engine::Image>() : nullptr;
    if (!icon)
        throw engine::MissingReference(Owner().ToString() + ": the button " +
                                       FormationButton->Owner().ToString() +
                                       " has no Image on its first child");
    return *icon;
}

engine::SceneObject& ButtonActivator::Highlight() const {
    engine::Transform& button = FormationButton->GetTransform();
    if (button.ChildCount() < 2)
        throw engine::MissingReference(Owner().ToString() + ": the button " +
                                       FormationButton->Owner().ToString() +
                                       " has no second child (its highlight)");
    return button.ChildObject(1);
}

void ButtonActivator::OnCreate() {
    FindButton();
    FormationButton->SetInteractable(false);
    Icon().SetColor(kLockedIcon);
    Highlight().SetActive(false);
}

void ButtonActivator::ActivateButton() {
    FormationButton->SetInteractable(true);
    Icon().SetColor(kUnlockedIcon);
    engine::SceneObject& highlight = Highlight();
    highlight.SetActive(true);
    FormationButton->onClick.AddListener([h = engine::Handle<engine::SceneObject>(&highlight)] {
        if (engine::SceneObject* o = h.Get())
            o->SetActive(false);
    });
}

// ---- BricksDestroyer ----

void BricksDestroyer::DestroyTheBricks() {
    for (engine::BoxCollider* box : Owner().GetComponentsInChildren<engine::BoxCollider>(false))
        box->SetEnabled(false);
    engine::TweenManager::Current().DelayedCall(kDeleteSeconds,
                                                [self = engine::Handle<engine::SceneObject>(&Owner())] {
                                                    if (engine::SceneObject* o = self.Get())
                                                        engine::World::Current().Destroy(o);
                                                });
}

// ---- BrickWall ----

void BrickWall::Describe(engine::TypeBuilder<BrickWall>& t) {
    t.Field("BrickWallPartsTemplate", &BrickWall::BrickWallPartsTemplate)
        .Field("IsActive", &BrickWall::IsActive)
        .Field("Activator", &BrickWall::Activator)
        .Field("Destroyer", &BrickWall::Destroyer);
}

void BrickWall::OnCreate() {
    std::string missing;
    if (BrickWallPartsTemplate.IsEmpty() || !BrickWallPartsTemplate->Root())
        missing += " BrickWallPartsTemplate";
    else if (BrickWallPartsTemplate->Root()->GetTransform().ChildCount() == 0)
        throw engine::DataError(Owner().ToString() + ": BrickWall.BrickWallPartsTemplate \"" +
                                BrickWallPartsTemplate->AssetName() +
                                "\" has no first child (the destruction effect)");
    if (Destroyer.IsEmpty())
        missing += " Destroyer";
    if (GetTransform().ChildCount() == 0)
        missing += " a first child (the intact wall)";
    if (!missing.empty())
        throw engine::MissingReference(Owner().ToString() + ": BrickWall is missing" + missing);
}

void BrickWall::InteractWall() {
    engine::World& world = engine::World::Current();
    world.Destroy(&GetTransform().ChildObject(0));
    engine::SceneObject* parts = world.Instantiate(*BrickWallPartsTemplate->Root(), &Owner(), false);
    parts->GetTransform().SetLocalPosition(engine::Vec3(0.0f));
    _destroyingVFX = engine::Handle<engine::SceneObject>(&parts->GetTransform().ChildObject(0));
    WallInteractionHandler::InteractWall(*_player, *this);
    if (ButtonActivator* activator = Activator.Get())
        activator->ActivateButton();
}

void BrickWall::PlayVFX() {
    if (engine::SceneObject* vfx = _destroyingVFX.Get())
        vfx->SetActive(true);
}

void BrickWall::DestroyTheBricks() {
    Destroyer->DestroyTheBricks();
}

// ---- ObjectDestroyer ----

void ObjectDestroyer::OnTriggerEntered(engine::Collider& other) {
    engine::World::Current().Destroy(&other.Object());
}

} // namespace formhand
