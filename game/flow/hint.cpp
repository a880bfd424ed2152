/*
 * Finds the hint volume the player stands in and puts its text on a panel. HintBoard::OnFrame asks
 * the hints in turn through Holds and stops at the first yes; Show then updates _shown, the label
 * and the panel together, and runs only when something differs. Both OnCreate methods throw on
 * unset data, so OnFrame and Show use the panel and label without testing them.
 */
#include "game/flow/hint.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/hands/player.h"

namespace formhand {

namespace {
// Returns the complaint, or an empty string when the text is acceptable.
std::string NotEmpty(const std::string& text) {
    return text.empty() ? "a hint shows a short text; it must not be empty" : "";
}
} // namespace

void Hint::Describe(engine::TypeBuilder<Hint>& t) {
    t.Field("Text", &Hint::Text, NotEmpty);
}

void Hint::OnCreate() {
    if (Text.empty())
        throw engine::DataError(Owner().ToString() + ": Hint.Text is empty; " + NotEmpty(Text));
    _box = engine::Handle<engine::BoxCollider>(GetComponent<engine::BoxCollider>());
    if (_box.IsEmpty())
        throw engine::MissingReference(Owner().ToString() +
                                       ": a Hint needs a BoxCollider (its volume) on its object");
}

bool Hint::Holds(const engine::Vec3& position) const {
    const engine::BoxCollider* box = _box.Get();
    if (!box)
        return false;
    // Measured in the object's own space, so a turned or scaled hint still fits its box. With a
    // size of 4 along x the half is 2: a local x of 2 is inside, 2.1 is not.
    const engine::Vec3 local = GetTransform().InverseTransformPoint(position) - box->Center();
    const engine::Vec3 half = box->Size() * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
}

void HintBoard::Describe(engine::TypeBuilder<HintBoard>& t) {
    t.Field("_panel", &HintBoard::_panel).Field("_label", &HintBoard::_label);
}

void HintBoard::OnCreate() {
    std::string missing;
    if (_panel.IsEmpty())
        missing += "_panel";
    if (_label.IsEmpty())
        missing += std::string(missing.empty() ? "" : ", ") + "_label";
    if (!missing.empty())
        throw engine::MissingReference(Owner().ToString() + ": HintBoard is missing " + missing);
    Show(nullptr);
}

void HintBoard::OnFrame() {
    const Player* player = engine::World::Current().FindFirst<Player>();
    Hint* holding = nullptr;
    if (player) {
        const engine::Vec3 at = player->GetTransform().Position();
        for (Hint* hint : engine::World::Current().FindAll<Hint>())
            if (hint->Holds(at)) {
                holding = hint;
                break;
            }
    }
    // A hint whose object went away leaves the panel as well.
    if (holding != _shown.Get() || _panel->ActiveSelf() != (holding != nullptr))
        Show(holding);
}

void HintBoard::Show(Hint* hint) {
    _shown = engine::Handle<Hint>(hint);
    // On null the label keeps its old text, which goes out of sight with the panel.
    if (hint)
        _label->SetText(hint->Text);
    _panel->SetActive(hint != nullptr);
}

} // namespace formhand
