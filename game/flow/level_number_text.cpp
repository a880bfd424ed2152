/*
 * Writes the displayed level number into the Text on the same object by filling a placeholder in
 * _format. The number is read in OnEnable only, so a later change of CurrentLevelBarId shows when
 * the component is next enabled.
 */
#include "game/flow/level_number_text.h"

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/flow/game_manager.h"

namespace formhand {

void LevelNumberText::OnCreate() {
    if (_format.find(kPlaceholder) == std::string::npos)
        throw engine::DataError(Owner().ToString() + ": LevelNumberText._format \"" + _format + "\" has no " +
                                kPlaceholder);
    if (!Owner().GetComponent<engine::Text>())
        throw engine::MissingReference(Owner().ToString() + ": LevelNumberText needs a Text on its object");
}

void LevelNumberText::OnEnable() {
    if (engine::Text* text = Owner().GetComponent<engine::Text>())
        text->SetText(Format(GameManager::CurrentLevelBarId));
}

std::string LevelNumberText::Format(int level) const {
    std::string out = _format;
    const size_t at = out.find(kPlaceholder);
    // Only the first placeholder is filled, and in a copy, so _format can be used again.
    if (at != std::string::npos)
        out.replace(at, std::string(kPlaceholder).size(), std::to_string(level));
    return out;
}

} // namespace formhand
