/*
 * Works out how images and labels appear from their fields and rectangle. Text::Runs returns one
 * run for a plain label and hands rich text to ParseRichText, which gathers characters in a
 * pending string and flushes them as a run when a known tag is met. Colour and size values go
 * through helpers that return false for what they cannot read, and a tag with such a value is then
 * shown as ordinary text.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/scene_object.h"

namespace engine {

CanvasRect Graphic::ScreenRect() const {
    return ui::WorldRect(Owner());
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("_sprite", &Image::_sprite)
        .Field("_type", &Image::_type)
        .Field("_pixelsPerUnitMultiplier", &Image::_pixelsPerUnitMultiplier, (checks::Positive<float>))
        .Field("_cornerRadius", &Image::_cornerRadius, (checks::NotNegative<float>))
        .Field("_fillAmount", &Image::_fillAmount, ([](const float& v) {
                   // NaN fails both comparisons and is refused as well.
                   return v >= 0.0f && v <= 1.0f ? std::string() : std::string("must be within 0 and 1");
               }));
}

void Image::SetFillAmount(float amount) {
    // std::clamp would let NaN through, so it is turned into 0 first.
    _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

float Image::DrawnCornerRadius() const {
    const CanvasRect r = ScreenRect();
    // The floor of 0 keeps the clamp's bounds in order for a rectangle of negative size. In a 200
    // by 80 rectangle the limit is 40, so a radius of 30 with multiplier 2 is drawn as 40, not 60.
    const float limit = std::max(0.0f, std::min(r.Width(), r.Height()) * 0.5f);
    return std::clamp(_cornerRadius * _pixelsPerUnitMultiplier, 0.0f, limit);
}

CanvasRect Image::DrawnRect() const {
    CanvasRect r = ScreenRect();
    // With a left edge at 100, a width of 200 and a fill of 0.25, the right edge moves to 150.
    if (_type == ImageType::Filled)
        r.max.x = r.min.x + r.Width() * _fillAmount;
    return r;
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("_text", &Text::_text)
        .Field("_font", &Text::_font)
        .Field("_fontSize", &Text::_fontSize, (checks::Positive<float>))
        .Field("_alignment", &Text::_alignment)
        .Field("_richText", &Text::_richText)
        .Field("_bold", &Text::_bold);
}

std::vector<TextRun> Text::Runs() const {
    TextRun base;
    base.bold = _bold;
    base.color = _color;
    base.size = _fontSize;
    if (_richText)
        return ParseRichText(_text, base);
    // An empty label gives no run at all, the same as the rich parser does.
    if (_text.empty())
        return {};
    base.text = _text;
    return {base};
}

namespace {

// Reads two digits per channel: "80" becomes 8 * 16 + 0 = 128, about 0.5. With six digits alpha
// stays 1, and the output is written only after every digit has proved valid.
bool ParseHexColor(const std::string& hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8)
        return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char ch = hex[k];
            int d = 0;
            if (ch >= '0' && ch <= '9')
                d = ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                d = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                d = ch - 'A' + 10;
            else
                return false;
            v = v * 16 + d;
        }
        c[i / 2] = static_cast<float>(v) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

bool ParseColorValue(std::string v, Color& out) {
    // Strips one pair of matching quotes; the length test keeps a lone quote from counting as both
    // ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#')
        return ParseHexColor(v.substr(1), out);
    static const std::pair<const char*, Color> kNamed[] = {
        {"white", Color::White()},    {"black", Color::Black()},   {"red", Color(1, 0, 0, 1)},
        {"green", Color(0, 1, 0, 1)}, {"blue", Color(0, 0, 1, 1)}, {"yellow", Color(1, 0.92f, 0.016f, 1)}};
    // Names must match exactly, in lower case.
    for (const auto& [name, color] : kNamed)
        if (v == name) {
            out = color;
            return true;
        }
    return false;
}

bool ParseSizeValue(const std::string& v, float& out) {
    const char* end = v.data() + v.size();
#if defined(__EMSCRIPTEN__)
    // The web's standard library has no floating-point from_chars: strtof, held to the same plain decimal
    // text (no leading space or sign, no hexadecimal).
    if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-' || v[0] == '.') ||
        v.find_first_of("xX") != std::string::npos)
        return false;
    char* stop = nullptr;
    out = std::strtof(v.c_str(), &stop);
    const char* p = stop;
    // strtof returns no error code; an overflow comes back as infinity, which the final check
    // refuses.
    const std::errc ec = std::errc();
#else
    auto [p, ec] = std::from_chars(v.data(), end, out);
#endif
    // The whole text must be used up, so "24px" fails, as do zero, negative and infinite sizes.
    return ec == std::errc() && p == end && std::isfinite(out) && out > 0.0f;
}

} // namespace

// "Hi <b>you</b>!" gives three runs: "Hi ", a bold "you" and "!". Tags still open at the end
// simply last to the end of the text.
std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base) {
    std::vector<TextRun> runs;
    // Bold and italic are nesting depths, while colours and sizes are stacks, so a closing tag
    // brings back the value set before it.
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
    std::string pending;
    auto style = [&] {
        TextRun r = base;
        r.text.clear();
        // The base style is combined in, so a closing tag cannot switch off a label's own bold.
        r.bold = base.bold || bold > 0;
        r.italic = base.italic || italic > 0;
        if (!colors.empty())
            r.color = colors.back();
        if (!sizes.empty())
            r.size = sizes.back();
        return r;
    };
    // Must run before a tag changes the depths or stacks, because style() reads them as they stand
    // now.
    auto flush = [&] {
        if (pending.empty())
            return;
        TextRun r = style();
        r.text = std::move(pending);
        // A moved-from string has unspecified content, so it is emptied explicitly.
        pending.clear();
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Neighbours of equal style are joined: "a<b></b>b" ends as the single run "ab".
            if (last.bold == r.bold && last.italic == r.italic && last.color == r.color &&
                last.size == r.size) {
                last.text += r.text;
                return;
            }
        }
        runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                Color c;
                float size = 0;
                if (tag == "b" || tag == "i") {
                    flush();
                    (tag == "b" ? bold : italic)++;
                } else if (tag == "/b" || tag == "/i") {
                    flush();
                    int& n = tag == "/b" ? bold : italic;
                    // A closing tag without an opening one is swallowed, and the depth never falls
                    // below zero.
                    n = std::max(0, n - 1);
                } else if (tag.rfind("color=", 0) == 0 && ParseColorValue(tag.substr(6), c)) {
                    flush();
                    colors.push_back(c);
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty())
                        colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0 && ParseSizeValue(tag.substr(5), size)) {
                    flush();
                    sizes.push_back(size);
                } else if (tag == "/size") {
                    flush();
                    if (!sizes.empty())
                        sizes.pop_back();
                } else {
                    // Reached for unknown names and for unreadable values, such as <color=pink> or
                    // <size=0>.
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, even after a rejected tag. In "1 < 2 <b>x</b>" the first
        // bracket pairs with the end of <b> and is rejected, but scanning resumes right after it,
        // so <b> still works.
        pending += text[i++];
    }
    // Emits the text after the last tag.
    flush();
    return runs;
}

} // namespace engine
