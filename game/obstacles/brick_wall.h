#pragma once
// The brick wall that only the rock gets through, and its helpers.
//
// BrickWall's object carries the trigger and, as its first child, the intact wall. When the rock enters,
// the intact wall is deleted, a copy of BrickWallPartsTemplate (first child the destruction effect, inactive;
// the rest the pieces) takes its place at the wall's origin, the wall sequence starts and the Activator's
// button, if any, unlocks. The sequence shows the effect (PlayVFX) at the impact and clears the pieces
// (DestroyTheBricks) 2 s later.
//
// ButtonActivator keeps one form button locked (not interactable, icon at half alpha, highlight hidden)
// from its creation until a wall that names it breaks. The button is FormationButton, or, for a button that
// lives in another prefab (the level kit's play screen), the object found along FormationButtonPath: object
// names from a root object of the activator's own scene,
// "LevelKit/LevelCanvas/PlayScreen/FormButtons/Rock".
//
// BricksDestroyer clears the pieces: the box colliders of the active objects beneath it are disabled at
// once and its object is deleted 2 s later (a real-time delayed call). ObjectDestroyer deletes the object of
// any collider that enters its trigger, whatever its tag.

#include <string>

#include "engine/assets/assets.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/obstacles/obstacle_trigger.h"

namespace formhand {

class ButtonActivator : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ButtonActivator>& t);
    void OnCreate() override;
    void ActivateButton();

    engine::Handle<engine::Button> FormationButton;
    std::string FormationButtonPath;

private:
    void FindButton();
    engine::Image& Icon() const;
    engine::SceneObject& Highlight() const;
};

class BricksDestroyer : public engine::Component {
public:
    static constexpr float kDeleteSeconds = 2.0f;
    void DestroyTheBricks();
};

class BrickWall : public ObstacleTrigger {
public:
    static void Describe(engine::TypeBuilder<BrickWall>& t);
    void OnCreate() override;

    void InteractWall();
    void PlayVFX();
    void DestroyTheBricks();

    engine::Handle<engine::Prefab> BrickWallPartsTemplate;
    engine::Handle<ButtonActivator> Activator;
    engine::Handle<BricksDestroyer> Destroyer;

    HandStates PassingForm() const override { return HandStates::Rock; }

protected:
    void Pass() override { InteractWall(); }

private:
    engine::Handle<engine::SceneObject> _destroyingVFX;
};

class ObjectDestroyer : public engine::Component {
public:
    void OnTriggerEntered(engine::Collider& other) override;
};

} // namespace formhand
