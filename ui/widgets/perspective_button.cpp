/*
 * Moves a button face between its base and a raised position, and sweeps a shine stripe across it.
 * Pointer events arrive through the relay added in OnCreate, and Press and Released turn them into
 * a target of 0 or 1. OnFrame eases `ratio` towards that target, and Set turns the ratio into
 * positions for face, shadow and outline. The setters and Refresh copy the settings to the pieces,
 * which are mostly optional and skipped when absent.
 */
#include "ui/widgets/perspective_button.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime.h"
#include "engine/ui/rect.h"

namespace formhand::ui {

using engine::Vec2;
using engine::Vec3;

void PerspectiveButton::Describe(engine::TypeBuilder<PerspectiveButton>& t) {
    using P = PerspectiveButton;
    const auto unit = [](const float& v) {
        return v >= 0.0f && v <= 1.0f ? std::string() : std::string("must be within 0 and 1");
    };
    // shinyDuration must be positive because OnFrame divides by it. A shinyDelay of 0 is allowed
    // and still hides the stripe for one frame.
    t.Field("self", &P::self)
        .Field("body", &P::body)
        .Field("outlineRT", &P::outlineRT)
        .Field("shinyRT", &P::shinyRT)
        .Field("background", &P::background)
        .Field("shadowFill", &P::shadowFill)
        .Field("iconImage", &P::iconImage)
        .Field("outlineImage", &P::outlineImage)
        .Field("shadow", &P::shadow)
        .Field("layout", &P::layout)
        .Field("text", &P::text)
        .Field("textLegacy", &P::textLegacy)
        .Field("button", &P::button)
        .Field("color", &P::color)
        .Field("darkenRatio", &P::darkenRatio, unit)
        .Field("height", &P::height)
        .Field("roundness", &P::roundness, (engine::checks::Positive<float>))
        .Field("speed", &P::speed)
        .Field("ratio", &P::ratio, unit)
        .Field("outlineColor", &P::outlineColor)
        .Field("outlineWidth", &P::outlineWidth)
        .Field("content", &P::content)
        .Field("icon", &P::icon)
        .Field("padding", &P::padding)
        .Field("spacing", &P::spacing)
        .Field("legacy", &P::legacy)
        .Field("shinyAtStart", &P::shinyAtStart)
        .Field("shinyDuration", &P::shinyDuration, (engine::checks::Positive<float>))
        .Field("shinyDelay", &P::shinyDelay, (engine::checks::NotNegative<float>))
        .Attribute("fieldHeadings", std::map<std::string, std::string>{{"self", "References"},
                                                                       {"color", "Body"},
                                                                       {"outlineColor", "Outline"},
                                                                       {"content", "Content"},
                                                                       {"shinyAtStart", "Shiny"}});
}

void PerspectiveButton::OnCreate() {
    // The destruction takes effect at the end of the frame, so the rest of this method still runs
    // and adds the relay.
    if (!body || !background || !shadow)
        engine::TheWorld().Destroy(this);
    trigger = engine::Handle<ButtonEventTrigger>(Owner().AddComponent<ButtonEventTrigger>());
    // The relay may outlive this component: its listeners reach the button through a handle.
    const engine::Handle<PerspectiveButton> me(this);
    trigger->down.AddListener([me] {
        if (me)
            me->Press();
    });
    // Uses `released` rather than `up`, so the face also rises when the pointer has left the
    // button before letting go.
    trigger->released.AddListener([me] {
        if (me)
            me->Released();
    });
}

void PerspectiveButton::OnFirstFrame() {
    if (shadowFill) {
        engine::SceneObject& fill = shadowFill->Owner();
        shadowFill->SetColor(shadow ? shadow->EffectColor() : shadowFill->GetColor());
        const float drawnHeight = engine::ui::RectSize(fill).y;
        // Corrects the size by the difference from what is drawn, which holds for stretched
        // anchors too: drawn 12 with a height of 30 adds 18.
        fill.EnsureRect().sizeDelta.y += std::abs(height) - drawnHeight;
        // Centres the strip halfway up the lift; a negative height puts it below instead.
        fill.GetTransform().SetLocalPosition(Vec3(0.0f, height * 0.5f, 0.0f));
    }
    target = 1.0f;
    Shiny(shinyAtStart);
}

void PerspectiveButton::OnFrame() {
    const float dt = engine::GameTime().deltaTime;
    // The clamp keeps a long frame or a high speed from carrying the face past its target.
    const float f = std::clamp(dt * speed, 0.0f, 1.0f);
    ratio = ratio + (target - ratio) * f;
    Set(ratio);
    if (!isShiny)
        return;
    // A phase ends in the frame its time runs out, so a sweep and a rest take shinyDuration and shinyDelay
    // to the frame (0.75 s a cycle with the defaults) instead of a frame more each.
    constexpr float kRunOut = 1e-5f; // what a sum of frame times leaves over
    if (shinyTimer > kRunOut) {
        shinyTimer -= dt;
        if (!isShinyWaiting && shinyRT && self) {
            const float width = engine::ui::RectSize(*self).x;
            // With a duration of 0.25 and 0.125 left, progress is 0.5 and the stripe is centred.
            // The sweep runs from -0.6 to +0.6 of the button's width.
            const float progress = std::clamp(1.0f - shinyTimer / shinyDuration, 0.0f, 1.0f);
            engine::Transform& t = shinyRT->GetTransform();
            const Vec3 p = t.LocalPosition();
            t.SetLocalPosition(Vec3((progress * 2.0f - 1.0f) * (width * 0.6f), p.y, p.z));
        }
    }
    // Tested after the subtraction above, so the phase can change in the same frame. The next
    // phase starts with its full length, and any time overrun is dropped.
    if (shinyTimer <= kRunOut) {
        isShinyWaiting = !isShinyWaiting;
        shinyTimer = isShinyWaiting ? shinyDelay : shinyDuration;
        if (shinyRT)
            shinyRT->SetActive(!isShinyWaiting);
    }
}

// Copies the settings fields to the pieces. Most fields do nothing when merely assigned; `height`
// and the outline's offsets also follow on the next frame, because Set reads them there.
void PerspectiveButton::Refresh() {
    if (layout) {
        layout->SetPadding({padding, padding, padding, padding});
        layout->SetSpacing(static_cast<float>(spacing));
    }
    if (background)
        background->SetPixelsPerUnitMultiplier(roundness);
    if (shadow)
        shadow->SetEffectDistance(Vec2(shadow->EffectDistance().x, -height));
    if (outlineImage) {
        // A width of zero or less turns the outline image off instead of drawing it with no
        // border.
        if (outlineWidth > 0.0f) {
            outlineImage->SetEnabled(true);
            outlineImage->SetColor(outlineColor);
            outlineImage->SetPixelsPerUnitMultiplier(roundness * 0.9f);
        } else {
            outlineImage->SetEnabled(false);
        }
    }
    SetColor(color);
    SetText(content);
    SetIcon(icon);
    Set(ratio);
}

void PerspectiveButton::SetColor(const engine::Color& c) {
    color = c;
    if (background)
        background->SetColor(c);
    // darkenRatio is the share of brightness kept, so smaller is darker: 0.8 at 0.25 gives 0.2.
    // Alpha is fixed at 1, so a translucent face keeps an opaque side.
    const engine::Color side(color.r * darkenRatio, color.g * darkenRatio, color.b * darkenRatio, 1.0f);
    if (shadowFill)
        shadowFill->SetColor(side);
    if (shadow)
        shadow->SetEffectColor(side);
}

void PerspectiveButton::SetText(const std::string& t) {
    content = t;
    const bool shown = !t.empty();
    // A label being hidden keeps its old string. `legacy` is read here, so changing it needs
    // another SetText or Refresh to swap the labels.
    const auto show = [&](const engine::Handle<engine::Text>& label, bool on) {
        if (!label)
            return;
        label->Owner().SetActive(on);
        if (on)
            label->SetText(t);
    };
    show(text, shown && !legacy);
    show(textLegacy, shown && legacy);
}

void PerspectiveButton::SetIcon(const std::string& i) {
    icon = i;
    if (!iconImage)
        return;
    iconImage->Owner().SetActive(!i.empty());
    if (!i.empty())
        iconImage->SetSprite(i);
}

void PerspectiveButton::SetSpacing(int _value) {
    // Refresh also applies any other fields assigned since the last one.
    spacing = _value;
    Refresh();
}

void PerspectiveButton::Shiny(bool _value) {
    if (shinyRT && self) {
        const Vec2 size = engine::ui::RectSize(*self);
        // The stripe becomes half as wide and five times as tall as the button: 300 by 1000 on a
        // button of 600 by 200.
        engine::LayoutRect& r = shinyRT->EnsureRect();
        // The stripe's own anchors may stretch it: its size delta makes up the rest.
        r.sizeDelta += Vec2(size.x * 0.5f, size.y * 5.0f) - engine::ui::RectSize(*shinyRT);
    }
    isShiny = _value;
    // Calling this during a cycle restarts it with a full sweep.
    isShinyWaiting = false;
    shinyTimer = shinyDuration;
    if (shinyRT)
        shinyRT->SetActive(_value);
}

// Places the pieces for a lift of `r` without storing it; the next OnFrame places them from
// `ratio` again. With height 30 and r 0.5 the face sits at 15 and the shadow reaches 15 back down.
void PerspectiveButton::Set(float r) {
    r = std::clamp(r, 0.0f, 1.0f);
    if (shadow)
        shadow->SetEffectDistance(Vec2(0.0f, -r * height));
    float bodyX = 0.0f;
    if (body) {
        engine::Transform& t = body->GetTransform();
        bodyX = t.LocalPosition().x;
        t.SetLocalPosition(Vec3(bodyX, r * height, 0.0f));
    }
    if (outlineRT) {
        engine::LayoutRect& rect = outlineRT->EnsureRect();
        // Just the top edge takes the lift: a width of 10 and a lift of 15 put it 25 above the
        // anchor, while the other edges stay 10 out.
        rect.SetOffsetMax(Vec2(outlineWidth, outlineWidth + r * height));
        rect.SetOffsetMin(Vec2(-outlineWidth, -outlineWidth));
        const float pivotY = self && self->Rect() ? self->Rect()->pivot.y : 0.5f;
        outlineRT->GetTransform().SetLocalPosition(Vec3(bodyX, (1.0f - pivotY) + r * height * 0.5f, 0.0f));
    }
}

void PerspectiveButton::Press() {
    Down();
    if (down) {
        // Moved out and cleared before the call, so it fires once and may arm a successor that is
        // not wiped afterwards. The explicit nullptr is needed because a move need not leave the
        // member empty.
        auto callback = std::move(down);
        down = nullptr;
        callback();
    }
}

// Changes the state and target without running callbacks; the movement follows in OnFrame. A
// repeated call has no effect.
void PerspectiveButton::Down() {
    if (!isDown) {
        target = 0.0f;
        isDown = true;
    }
}

void PerspectiveButton::Up() {
    if (isDown) {
        target = 1.0f;
        isDown = false;
    }
}

// This `up` runs on each release the relay reports, even off the button, unlike the relay's own
// `up`. The state is already updated when the callback runs.
void PerspectiveButton::Released() {
    Up();
    if (up) {
        auto callback = std::move(up);
        up = nullptr;
        callback();
    }
}

} // namespace formhand::ui
