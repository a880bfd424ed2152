#pragma once
// A flat button drawn with depth: its face (`body`) stands `height` layout units above its base, and the
// face's drop shadow, in a darker shade of the button colour, shows as the button's side. Pressing sinks the
// face smoothly to the base, releasing lets it rise again; a shine stripe can sweep across it now and then.
//
// Contract:
//   - On creation it adds a ButtonEventTrigger to its object: a press there calls Press(), every release of
//     such a press calls Released(), over the button or not. A button missing `body`, `background` or
//     `shadow` removes itself at the end of that frame.
//   - Each frame `ratio` (1 up, 0 down) moves towards its target by the fraction frameTime * `speed`
//     (clamped to 1, so a long frame lands at once), and the face is laid out for it.
//   - `down` and `up` are one-shot: cleared, then called, at the next Press() or Released().
//   - Settings reach the pieces only through Refresh() (or SetSpacing); the first frame sizes the side
//     strip, raises the target and starts the shine when `shinyAtStart`.
//   - The shine sweeps from -0.6 to +0.6 of the button's width in `shinyDuration` seconds, hides for
//     `shinyDelay` seconds, and again; put the stripe under a Mask on the face to keep it on the button.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/effects.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "ui/widgets/button_event_trigger.h"

namespace formhand::ui {

class PerspectiveButton : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PerspectiveButton>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Applies every setting to the pieces.
    void Refresh();
    // Sets the button colour and the side colour (the colour times `darkenRatio`, opaque).
    void SetColor(const engine::Color& c);
    // Sets the text; the empty text hides both labels, any other shows the one `legacy` chooses.
    void SetText(const std::string& t);
    // Sets the icon by sprite name; the empty name hides it.
    void SetIcon(const std::string& i);
    void SetSpacing(int _value);
    // Switches the shine on (its first sweep starts at once) or off.
    void Shiny(bool _value);
    // Lays the pieces out for the raise `ratio` (clamped to 0..1; not stored).
    void Set(float ratio);
    // Press and Released fire the pending one-shot callback; Down and Up do not.
    void Press();
    void Down();
    void Up();
    void Released();

    // References.
    engine::Handle<engine::SceneObject> self;
    engine::Handle<engine::SceneObject> body;
    engine::Handle<engine::SceneObject> outlineRT;
    engine::Handle<engine::SceneObject> shinyRT;
    engine::Handle<engine::Image> background;
    engine::Handle<engine::Image> shadowFill;
    engine::Handle<engine::Image> iconImage;
    engine::Handle<engine::Image> outlineImage;
    engine::Handle<engine::Shadow> shadow;
    engine::Handle<engine::HorizontalLayoutGroup> layout;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Text> textLegacy;
    engine::Handle<engine::Button> button;
    // Body.
    engine::Color color = engine::Color::White();
    float darkenRatio = 0.5f;
    float height = 10.0f;
    float roundness = 10.0f;
    float speed = 1.0f;
    float ratio = 0.0f;
    // Outline.
    engine::Color outlineColor = engine::Color::White();
    float outlineWidth = 10.0f;
    // Content.
    std::string content = "...";
    std::string icon;
    int padding = 10;
    int spacing = 10;
    bool legacy = false;
    std::function<void()> down;
    std::function<void()> up;
    // Shiny.
    bool shinyAtStart = false;
    float shinyDuration = 0.25f;
    float shinyDelay = 0.5f;
    // State, set by the button itself.
    bool isShiny = false;
    bool isShinyWaiting = false;
    float shinyTimer = 0.0f;
    bool isDown = false;
    float target = 0.0f;
    engine::Handle<ButtonEventTrigger> trigger;
};

} // namespace formhand::ui
