#include "engine/gfx/text.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine::gfx {

namespace {

constexpr uint32_t kFirst = 32;
constexpr uint32_t kLast = 255; // printable ASCII and Latin-1
constexpr uint32_t kReplacement = '?';

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f)
        return {};
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= n + (extra == 0 ? 1u : 0u)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + static_cast<size_t>(k)] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool Font::Load(const std::filesystem::path& regular, const std::filesystem::path& bold, std::string& error) {
    _loaded = false;
    _atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, _atlas.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) {
        error = "cannot start the glyph atlas";
        return false;
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    const std::filesystem::path files[2] = {regular, bold};
    for (int face = 0; face < 2; ++face) {
        const std::vector<uint8_t> data = ReadFile(files[face]);
        stbtt_fontinfo info;
        if (data.empty() || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
            !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
            stbtt_PackEnd(&pack);
            error = files[face].string() + ": not a readable TrueType font";
            return false;
        }
        if (face == 0) {
            int ascent = 0, descent = 0, gap = 0;
            stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
            const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
            _ascent = static_cast<float>(ascent) * scale;
            _lineHeight = static_cast<float>(ascent - descent + gap) * scale;
        }
        std::vector<stbtt_packedchar> chars(kLast - kFirst + 1);
        if (!stbtt_PackFontRange(&pack, data.data(), 0, kBakeSize, static_cast<int>(kFirst),
                                 static_cast<int>(chars.size()), chars.data())) {
            stbtt_PackEnd(&pack);
            error = files[face].string() + ": its glyphs do not fit the atlas";
            return false;
        }
        auto& glyphs = _glyphs[face];
        glyphs.assign(chars.size(), {});
        for (size_t i = 0; i < chars.size(); ++i) {
            const auto& c = chars[i];
            glyphs[i] = {float(c.x0), float(c.y0), float(c.x1), float(c.y1), c.xoff,
                         c.yoff,      c.xoff2,     c.yoff2,     c.xadvance,  true};
        }
    }
    stbtt_PackEnd(&pack);
    _loaded = true;
    return true;
}

const Font::Glyph* Font::Find(uint32_t codepoint, bool bold) const {
    const auto& glyphs = _glyphs[bold ? 1 : 0];
    if (codepoint < kFirst || codepoint > kLast)
        codepoint = kReplacement;
    const size_t i = codepoint - kFirst;
    return i < glyphs.size() && glyphs[i].present ? &glyphs[i] : nullptr;
}

float Font::Advance(uint32_t codepoint, bool bold, float fontSize) const {
    const Glyph* g = Find(codepoint, bold);
    return g ? g->advance * fontSize / kBakeSize : 0.0f;
}

struct Font::Char {
    uint32_t cp;
    bool bold;
    float size;
    Color color;
    float advance;
};

struct Font::Line {
    size_t begin, end;
    float width = 0.0f, size = 0.0f;
};

std::vector<GlyphQuad> Font::Layout(const TextDraw& text) const {
    if (!_loaded)
        return {};
    float lastSize = 0.0f;
    const std::vector<Char> chars = Chars(text, lastSize);
    if (chars.empty())
        return {};
    return Place(text, chars, BreakLines(chars, text.rect.Width(), lastSize));
}

// Every character of the runs that have a size, with its style and advance; `lastSize` is the size of the
// last such run.
std::vector<Font::Char> Font::Chars(const TextDraw& text, float& lastSize) const {
    std::vector<Char> chars;
    for (const TextRun& r : text.runs) {
        if (!(r.size > 0.0f))
            continue;
        lastSize = r.size;
        for (uint32_t cp : DecodeUtf8(r.text))
            chars.push_back({cp, r.bold, r.size, r.color, Advance(cp, r.bold, r.size)});
    }
    return chars;
}

// Break into lines: at newlines, and before a word that would pass the rectangle's width.
std::vector<Font::Line> Font::BreakLines(const std::vector<Char>& chars, float maxWidth, float lastSize) {
    std::vector<Line> lines;
    size_t lineStart = 0, lastSpace = std::string::npos;
    float width = 0.0f;
    auto endLine = [&](size_t end, size_t next) {
        Line l{lineStart, end};
        for (size_t k = lineStart; k < end; ++k) {
            l.width += chars[k].advance;
            l.size = std::max(l.size, chars[k].size);
        }
        if (l.size <= 0.0f)
            l.size = next < chars.size() ? chars[next].size : lastSize;
        lines.push_back(l);
        lineStart = next;
        lastSpace = std::string::npos;
        width = 0.0f;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].cp == '\n') {
            endLine(i, i + 1);
            continue;
        }
        if (chars[i].cp == ' ')
            lastSpace = i;
        if (width + chars[i].advance > maxWidth && lastSpace != std::string::npos && lastSpace > lineStart) {
            const size_t next = lastSpace + 1;
            endLine(lastSpace, next);
            for (size_t k = next; k < i; ++k)
                width += chars[k].advance;
        }
        width += chars[i].advance;
    }
    endLine(chars.size(), chars.size());
    return lines;
}

// The block of lines placed in the rectangle by the alignment, each line's glyphs along its baseline.
std::vector<GlyphQuad> Font::Place(const TextDraw& text, const std::vector<Char>& chars,
                                   const std::vector<Line>& lines) const {
    std::vector<GlyphQuad> out;
    const float maxWidth = text.rect.Width();
    float blockHeight = 0.0f;
    for (const Line& l : lines)
        blockHeight += LineHeight(l.size);
    const int column = static_cast<int>(text.align) % 3; // left, centre, right
    const int row = static_cast<int>(text.align) / 3;    // upper, middle, lower
    float top = text.rect.max.y;
    if (row == 1)
        top = text.rect.Center().y + blockHeight * 0.5f;
    else if (row == 2)
        top = text.rect.min.y + blockHeight;
    for (const Line& l : lines) {
        const float baseline = top - _ascent * l.size / kBakeSize;
        top -= LineHeight(l.size);
        float x = text.rect.min.x;
        if (column == 1)
            x += (maxWidth - l.width) * 0.5f;
        else if (column == 2)
            x += maxWidth - l.width;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Glyph* g = Find(chars[i].cp, chars[i].bold);
            if (!g)
                continue;
            const float scale = chars[i].size / kBakeSize;
            if (g->x1 > g->x0 && g->y1 > g->y0) {
                GlyphQuad q;
                q.rect.min = {x + g->xoff * scale, baseline - g->yoff2 * scale};
                q.rect.max = {x + g->xoff2 * scale, baseline - g->yoff * scale};
                q.uvMin = {g->x0 / kAtlasSize, g->y0 / kAtlasSize};
                q.uvMax = {g->x1 / kAtlasSize, g->y1 / kAtlasSize};
                q.color = chars[i].color;
                out.push_back(q);
            }
            x += g->advance * scale;
        }
    }
    return out;
}

} // namespace engine::gfx
