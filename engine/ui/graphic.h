#pragma once
// Things the user interface draws: images and text labels. Each is plain data for the drawing layer; see
// draw_list.h for the order they are drawn in.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect.h"

namespace engine {

// The base of everything drawn on a canvas: a colour, and whether it takes pointer events.
class Graphic : public Component {
public:
    static void Describe(TypeBuilder<Graphic>& t) {
        t.Field("_color", &Graphic::_color).Field("_raycastTarget", &Graphic::_raycastTarget);
    }

    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    // Takes pointer events (and blocks the elements below it) while active and enabled.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // The rectangle the graphic covers on the canvas, in canvas pixels.
    CanvasRect ScreenRect() const;

protected:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };

// An image: a sprite by name, or a plain rounded rectangle when no sprite is named.
//
// Corners: the drawn corner radius is `_cornerRadius` times the pixels-per-unit multiplier, in canvas
// pixels, at most half the shorter side. Fill: a Filled image shows the part [0, fill amount] of its width,
// from the left edge.
class Image : public Graphic {
public:
    static void Describe(TypeBuilder<Image>& t);

    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    ImageType GetImageType() const { return _type; }
    void SetImageType(ImageType type) { _type = type; }
    float PixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }
    void SetPixelsPerUnitMultiplier(float m) { _pixelsPerUnitMultiplier = m; }
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float r) { _cornerRadius = r; }
    // The fill fraction, always within 0 to 1 (values outside are clamped when set).
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    // The corner radius as drawn, in canvas pixels.
    float DrawnCornerRadius() const;
    // The part of the rectangle that is drawn: the whole rectangle, or its left part for a Filled image.
    CanvasRect DrawnRect() const;

private:
    std::string _sprite;
    ImageType _type = ImageType::Simple;
    float _pixelsPerUnitMultiplier = 1.0f;
    float _cornerRadius = 0.0f;
    float _fillAmount = 1.0f;
};

// Where text sits in its rectangle.
enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One piece of text with one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Color color;    // the label's colour unless a colour tag set one
    float size = 0; // the label's font size unless a size tag set one
    bool operator==(const TextRun&) const = default;
};

// A text label, plain or rich. Rich text understands <b>, <i>, <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=NAME> (white, black, red, green, blue, yellow), <size=N> and their closing tags; anything else in
// angle brackets is shown as written. A plain label shows its text as written.
class Text : public Graphic {
public:
    static void Describe(TypeBuilder<Text>& t);

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment a) { _alignment = a; }
    bool RichText() const { return _richText; }
    void SetRichText(bool rich) { _richText = rich; }
    bool Bold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }
    const std::string& Font() const { return _font; }

    // The text split into styled runs, in reading order.
    std::vector<TextRun> Runs() const;

private:
    std::string _text;
    std::string _font;
    float _fontSize = 36.0f;
    TextAlignment _alignment = TextAlignment::MiddleCenter;
    bool _richText = true;
    bool _bold = false;
};

// Parses rich text into runs starting from `base`.
std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base);

} // namespace engine
