#pragma once
// An opponent hand of a level. It shows the form its HandFormation was given (an idle opponent never
// duels) and starts a duel when the player's hand walks into its trigger below height 0.5 while no
// encounter plays. Beaten, it retires for good: it stops dueling, hides its marker and greys the pieces of
// its breakable model 1.5 s later (a real-time delayed call that finds nothing to do once the level is gone).
//
// Its first child is its model, which the duels lift, tilt and put back. DefaultModel is the intact model;
// DestractableModel the breakable one, whose direct children are the pieces, each with a MeshRenderer; they
// wear the colour of the opponent's form. A beaten opponent shows its own form until the bomb breaks it:
// ArmTheBreakableModel readies the pieces unseen, and the frame they break they show in place of the intact
// model.
//
// DrawInteractionHandler is the opponent's draw zone, a box trigger directly under the opponent: a player
// whose hand is free (CurremtInteraction None) entering it turns the opponent towards it and is knocked
// back. The duels switch its collider off while they play. Both triggers are defined beside the arbiter
// they call (game/duels/duel_triggers.cpp).

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "game/hands/abstract_hand.h"

namespace formhand {

class Player;

class OpponentBehaviour : public AbstractHand {
public:
    // Created after the animation controllers, which start from their defaults, so the form it shows stays.
    static constexpr int ExecutionOrder = engine::Animator::ExecutionOrder + 1;
    static constexpr float kDuelHeightLimit = 0.5f;
    static constexpr float kGreyDelaySeconds = 1.5f;
    static void Describe(engine::TypeBuilder<OpponentBehaviour>& t);
    void OnCreate() override;
    void OnTriggerEntered(engine::Collider& other) override;
    void OnFrame() override;

    void HandleDrawBoxCollider(bool active);
    // The breakable model is made ready for the bomb, its pieces unseen; the intact model stays until they
    // break.
    void ArmTheBreakableModel();
    // The collider of the draw zone found when the opponent was created.
    engine::BoxCollider* DrawBoxCollider() const { return _drawBoxCollider.Get(); }

    bool IsActive = true;
    engine::Handle<engine::SceneObject> DefaultModel;
    engine::Handle<engine::SceneObject> DestractableModel;
    engine::Handle<engine::SceneObject> Circle;

private:
    void Retire();
    void ShowThePieces(bool shown);

    engine::Handle<Player> _player;
    engine::Handle<engine::BoxCollider> _drawBoxCollider;
    bool _armed = false;
};

class DrawInteractionHandler : public engine::Component {
public:
    void OnTriggerEntered(engine::Collider& other) override;
};

} // namespace formhand
