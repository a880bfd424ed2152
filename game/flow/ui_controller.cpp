/*
 * Turns button clicks and held keys into form changes on the player's hand and keeps three outline
 * objects in step with them. Clicks arrive through the method names bound in Describe, keys
 * through OnFrame. Rock, paper and scissors then share one guarded path, while idle takes its own.
 * A table pairs the same names with forms, so that a caller can ask what a button would choose
 * without clicking it. The chosen form is not kept here but in the hand's form handler.
 */
#include "game/flow/ui_controller.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event.h"
#include "game/hands/interaction_state.h"
#include "game/hands/player.h"

namespace formhand {

namespace {
// Null when the current world holds no Player, so callers test the result before using it.
Player* LoadedPlayer() {
    return engine::World::Current().FindFirst<Player>();
}

// The bindable choices, by method name.
constexpr std::pair<const char*, HandStates> kChoices[] = {
    {"SetRockState", HandStates::Rock},
    {"SetPaperState", HandStates::Paper},
    {"SetScissorsState", HandStates::Scissors},
    {"SetIdleState", HandStates::Idle},
};
} // namespace

void UIController::Describe(engine::TypeBuilder<UIController>& t) {
    t.Field("_rockOutline", &UIController::_rockOutline)
        .Field("_paperOutline", &UIController::_paperOutline)
        .Field("_scissorsOutline", &UIController::_scissorsOutline);
    // Scene data calls the methods by these names, and kChoices repeats them. A name changed here
    // alone would still work as a click, but FormChosenBy would no longer recognise it.
    engine::BindMethod(t, "SetRockState", &UIController::SetRockState);
    engine::BindMethod(t, "SetPaperState", &UIController::SetPaperState);
    engine::BindMethod(t, "SetScissorsState", &UIController::SetScissorsState);
    engine::BindMethod(t, "SetIdleState", &UIController::SetIdleState);
}

std::optional<HandStates> UIController::FormChosenBy(const engine::Button& button) {
    for (const engine::EventCall& call : button.onClick.Calls()) {
        // Only the target's type tells whose method is meant, as another component may have one of
        // the same name.
        if (!dynamic_cast<const UIController*>(call.target.Get()))
            continue;
        for (const auto& [method, form] : kChoices)
            if (call.method == method)
                return form;
    }
    return std::nullopt;
}

void UIController::OnCreate() {
    // The names are gathered before throwing, so one error lists every unset outline, for example
    // "missing _rockOutline, _scissorsOutline".
    std::string missing;
    for (const auto& [name, outline] :
         {std::pair{"_rockOutline", &_rockOutline}, std::pair{"_paperOutline", &_paperOutline},
          std::pair{"_scissorsOutline", &_scissorsOutline}})
        if (outline->IsEmpty())
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
        throw engine::MissingReference(Owner().ToString() + ": missing " + missing);
}

void UIController::OnFrame() {
    if (engine::Input::GetKey("Q"))
        SetRockState();
    else if (engine::Input::GetKey("W"))
        SetPaperState();
    else if (engine::Input::GetKey("E"))
        SetScissorsState();
}

void UIController::SetRockState() {
    Choose(HandStates::Rock);
}

void UIController::SetPaperState() {
    Choose(HandStates::Paper);
}

void UIController::SetScissorsState() {
    Choose(HandStates::Scissors);
}

void UIController::SetIdleState() {
    Player* player = LoadedPlayer();
    if (!player)
        return;
    player->HandFormation->ChangeHandState(HandStates::Idle);
    ShowOutlines(false, false, false);
}

void UIController::Choose(HandStates form) {
    Player* player = LoadedPlayer();
    // The null test has to come first, because CurremtInteraction is read through the player.
    if (!player || InteractionState::InInteraction || player->CurremtInteraction != InteractionTypes::None)
        return;
    player->HandFormation->ChangeHandState(form);
    // At most one comparison holds: Paper gives false, true, false, which also turns off the
    // outline of the choice before.
    ShowOutlines(form == HandStates::Rock, form == HandStates::Paper, form == HandStates::Scissors);
}

void UIController::ShowOutlines(bool rock, bool paper, bool scissors) {
    // Rock, paper, scissors, in this order.
    _rockOutline->SetActive(rock);
    _paperOutline->SetActive(paper);
    _scissorsOutline->SetActive(scissors);
}

} // namespace formhand
