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
    // The baked atlas and glyph metrics as bytes, which hold a hash of the contents of the two font files
    // they were baked from; and back: false with `error` saying what is wrong with the bytes, or that they
    // were baked from other files than `regular` and `bold`. Reading them costs a copy; baking costs the
    // rasterising of every glyph of both faces.
    std::vector<uint8_t> Baked() const;
    bool LoadBaked(const std::vector<uint8_t>& bytes, const std::filesystem::path& regular,
                   const std::filesystem::path& bold, std::string& error);
    bool Loaded() const { return _loaded; }
    friend bool operator==(const Font&, const Font&) = default;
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
        bool operator==(const Glyph&) const = default;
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
    uint64_t _faceHashes[2] = {0, 0}; // of the contents of the font files baked: regular, bold
};

// The faces text is drawn with: those of the assets' fonts folder, else those shipped with the program; the
// regular face, and for bold text (titles, the level label) the rounded bold face when the folder has it,
// else the regular face's bold. `baked` is that folder's "baked-font.bin", the faces baked once (formhand
// --bake-font writes it), which a program reads in place of baking them at its start.
struct FontFaces {
    std::filesystem::path regular, bold, baked;
};
FontFaces FindFontFaces(const std::filesystem::path& assetsDir);

// The font of `faces`: read from their baked file when it is there, else baked. False with `error` when
// neither gives a font; a baked file that cannot be used is an error in the log naming it, and the faces are
// baked then.
bool LoadFont(const FontFaces& faces, Font& font, std::string& error);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

} // namespace engine::gfx
