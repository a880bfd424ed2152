#pragma once
// The play screen's form buttons and their keys. A choice switches the player's hand to that form and shows
// the chosen button's outline alone; rock, paper and scissors are refused, outlines and all, while an
// encounter plays (InInteraction, or a CurremtInteraction other than None). Idle is not guarded here (the
// form handler refuses it during an encounter) and hides every outline.
//
// Each frame Q, else W, else E held down chooses rock, paper or scissors: one choice a frame, repeated while
// the key is held. The player's hand is looked up at each choice; with no level loaded nothing happens.
//
//     "onClick": [ { "target": "formControls", "method": "SetRockState" } ]

#include <optional>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/hands/hand_states.h"

namespace engine {
class Button;
}

namespace formhand {

class Player;

class UIController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<UIController>& t);
    void OnCreate() override;
    void OnFrame() override;

    void SetRockState();
    void SetPaperState();
    void SetScissorsState();
    void SetIdleState();

    // The form that a click of `button` chooses: the first of its designer-set calls that goes to a
    // UIController's choice. Empty for a button that chooses no form.
    static std::optional<HandStates> FormChosenBy(const engine::Button& button);

private:
    void Choose(HandStates form);
    void ShowOutlines(bool rock, bool paper, bool scissors);

    engine::Handle<engine::SceneObject> _rockOutline;
    engine::Handle<engine::SceneObject> _paperOutline;
    engine::Handle<engine::SceneObject> _scissorsOutline;
};

} // namespace formhand
