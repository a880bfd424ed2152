#pragma once
// Hints: short texts on the play screen that tell a new player what to do where the level needs it.
//
// A Hint is level data (the kit's "Hint" prefab): its object carries a trigger box, the hint's volume, and
// the Hint its Text. The hand is inside a hint while its position, seen from above, lies within the box
// (height does not count). The kit's HintBoard, a panel with a label on the play screen, shows each frame
// the text of the first hint, in the order the level creates them, that holds the player's hand, and hides
// itself while none does.
//
//     { "prefab": "Hint", "name": "RunHint", "position": [0, 0, 2],
//       "overrides": [ { "component": "Hint", "fields": { "Text": "Drag to run" } } ] }
//
// A hint without text, or an object without the box, is an error naming the object.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace engine {
class BoxCollider;
}

namespace formhand {

class Hint : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Hint>& t);
    void OnCreate() override;

    // Whether `position` (world) lies within the box, seen from above.
    bool Holds(const engine::Vec3& position) const;

    std::string Text;

private:
    engine::Handle<engine::BoxCollider> _box;
};

class HintBoard : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HintBoard>& t);
    void OnCreate() override;
    void OnFrame() override;

    // The hint shown now; null while the panel is hidden.
    const Hint* Shown() const { return _shown.Get(); }

private:
    void Show(Hint* hint);

    engine::Handle<engine::SceneObject> _panel;
    engine::Handle<engine::Text> _label;
    engine::Handle<Hint> _shown;
};

} // namespace formhand
