#pragma once
// Text: a TrueType font baked into an alpha atlas, and styled runs laid out into glyph quads in canvas
// pixels. Nothing here touches OpenGL.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gfx/draw_list.h"

namespace engine::gfx {

struct GlyphQuad {
    CanvasRect rect; // canvas pixels
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    Color color;
};

class Font {
public:
    static constexpr int kAtlasSize = 1024;
    static constexpr float kBakeSize = 64.0f;

    // Reads and bakes a regular and a bold face; false with `error` naming the file on failure.
    bool Load(const std::filesystem::path& regular, const std::filesystem::path& bold, std::string& error);
    bool Loaded() const { return _loaded; }
    const std::vector<uint8_t>& Atlas() const { return _atlas; }

    // Lays runs out in their rectangle: words wrap at the rectangle's width; each line is as tall as its
    // largest run; lines and the block of lines follow the alignment. Italic runs are drawn upright.
    std::vector<GlyphQuad> Layout(const TextDraw& text) const;
    float LineHeight(float fontSize) const { return _lineHeight * fontSize / kBakeSize; }
    float Advance(uint32_t codepoint, bool bold, float fontSize) const;

private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // atlas pixels
        float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0, advance = 0;
        bool present = false;
    };
    const Glyph* Find(uint32_t codepoint, bool bold) const;
    // The steps of Layout.
    struct Char;
    struct Line;
    std::vector<Char> Chars(const TextDraw& text, float& lastSize) const;
    static std::vector<Line> BreakLines(const std::vector<Char>& chars, float maxWidth, float lastSize);
    std::vector<GlyphQuad> Place(const TextDraw& text, const std::vector<Char>& chars,
                                 const std::vector<Line>& lines) const;

    bool _loaded = false;
    std::vector<uint8_t> _atlas;
    std::vector<Glyph> _glyphs[2]; // regular, bold; indexed by codepoint - kFirst
    float _ascent = 0, _lineHeight = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

} // namespace engine::gfx
