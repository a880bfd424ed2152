#include "game/hands/register_hands.h"

#include "engine/core/static_state.h"
#include "engine/core/type_registry.h"
#include "game/hands/abstract_hand.h"
#include "game/hands/color_changer.h"
#include "game/hands/hand_animation_handler.h"
#include "game/hands/hand_formation_handler.h"
#include "game/hands/health_system.h"
#include "game/hands/interaction_state.h"
#include "game/hands/movement_joystick.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"

namespace formhand {

void RegisterHandsTypes() {
    constexpr const char* kModule = "Formhand.Game";
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<HandAnimationHandler, engine::Component>("Formhand.Game.HandAnimationHandler", kModule);
    reg.Register<ColorChanger, engine::Component>("Formhand.Game.ColorChanger", kModule);
    reg.Register<HandFormationHandler, engine::Component>("Formhand.Game.HandFormationHandler", kModule);
    reg.Register<MovementJoystick, engine::Component>("Formhand.Game.MovementJoystick", kModule);
    reg.Register<AbstractHand, engine::Component>("Formhand.Game.AbstractHand", kModule).isAbstract = true;
    reg.Register<Player, AbstractHand>("Formhand.Game.Player", kModule);
    reg.Register<HealthSystem, engine::Component>("Formhand.Game.HealthSystem", kModule);
    reg.Register<OpponentBehaviour, AbstractHand>("Formhand.Game.OpponentBehaviour", kModule);
    reg.Register<DrawInteractionHandler, engine::Component>("Formhand.Game.DrawInteractionHandler", kModule);
    engine::StaticState::Register("InteractionHandler.InInteraction",
                                  [] { InteractionState::InInteraction.Reset(); });
}

} // namespace formhand
