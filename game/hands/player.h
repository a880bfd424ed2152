#pragma once
// The player's hand. Each physics step, unless an encounter plays (InInteraction), it
// glides at `_jumpDistance` units per second in the joystick's direction (joystick x along world x, y along
// world z) and faces that way; a released joystick stops it. The hop seen on screen is the animation alone.
//
// Its first child is its model root, which the encounter sequences lift, tilt and put back, and whose own
// first child the obstacle sequences turn; a hand without both is an error when it is created. When created
// it crowns every key opponent with a copy of the "Crown" asset. Win and Lose play their pulse,
// show their screen, whose first child's button then moves on (next level, or the same one again), and
// report the level. The first of them to run ends the level for this load of it: any later Win or Lose does
// nothing, so a level is reported once. Showing the screen lets go of the joystick, so the hand stops; the
// sequences still playing run to their end. Win, Lose and the end screens are defined with the level
// progression they drive (game/flow/level_end.cpp).

#include <vector>

#include "engine/physics/body.h"
#include "engine/physics/destruction.h"
#include "game/hands/abstract_hand.h"
#include "game/hands/interaction_state.h"
#include "game/hands/opponent_behaviour.h"

namespace formhand {

class HealthSystem;
class MovementJoystick;

class Player : public AbstractHand {
public:
    static constexpr const char* kCrownAsset = "Crown";
    static void Describe(engine::TypeBuilder<Player>& t);
    void OnCreate() override;
    void OnPhysicsStep() override;

    void Win();
    void Lose();
    void TakeADamage();
    void ExplodeBomb(float bombForce, float delay);
    void SetHopingAnimation();
    void SetIdleAnimation();

    HealthSystem* GetHealthSystem() const;
    // The end screens as the level set them, for checks of level data.
    const engine::Handle<engine::SceneObject>& WinScreen() const { return _winScreen; }
    const engine::Handle<engine::SceneObject>& LoseScreen() const { return _loseScreen; }

    // The opponents to beat to win the level; the duels strike the beaten ones off.
    std::vector<engine::Handle<OpponentBehaviour>> KeyOpponents;
    InteractionSlot CurremtInteraction;
    engine::Handle<engine::Body> PlayerRigidbody;

private:
    // Binds the button on the first child of `screen` to the level change, then shows the screen.
    void ShowEndScreen(const engine::Handle<engine::SceneObject>& screen, bool victory);
    void CrownKeyOpponents();

    engine::Handle<engine::SceneObject> _winScreen;
    engine::Handle<engine::SceneObject> _loseScreen;
    engine::Handle<HealthSystem> _healthSystem;
    engine::Handle<MovementJoystick> _movementJoystick;
    float _jumpDistance = 0.0f;
    engine::Handle<engine::Bomb> _blastBomb;
    bool _inMovement = false;
    bool _ended = false; // Win or Lose has run
};

} // namespace formhand
