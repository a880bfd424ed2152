#include "engine/gfx/text.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/diag/log.h"

namespace engine::gfx {

namespace {

constexpr uint32_t kFirst = 32;
constexpr uint32_t kLast = 255; // printable ASCII and Latin-1
constexpr uint32_t kReplacement = '?';

// The whole file in one read (a font's file or the baked one, up to a megabyte); empty when unreadable.
std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary | std::ios::ate);
    if (!f)
        return {};
    const std::streamoff size = f.tellg();
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {};
    return bytes;
}

// A file's contents in 64 bits (FNV-1a over 8 bytes at a time, the last few one by one): a font file
// edited since its glyphs were baked, even to the same size, no longer matches its baked file. It is read at
// every start, so it takes words rather than bytes (little-endian on every platform the game builds for).
uint64_t ContentHash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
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
        _faceHashes[face] = ContentHash(data);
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

namespace {

// The baked file: this tag, the layout the program bakes with (atlas size, the code points, the bake size),
// the sizes of the two font files, the ascent and line height, then each face's glyphs, then the atlas's
// rows down to its last one with ink (the rows below are empty). Numbers as this machine holds them; the
// program's targets all keep them little-endian.
constexpr char kBakedTag[8] = {'f', 'h', 'f', 'o', 'n', 't', '2', '\n'};
static_assert(std::endian::native == std::endian::little, "the baked font is read as little-endian");

struct BakedHeader {
    char tag[8];
    uint32_t atlasSize, first, last;
    float bakeSize;
    uint64_t faceHashes[2]; // of the contents of the font files baked: regular, bold
    float ascent, lineHeight;
    uint32_t rows;
};

struct BakedGlyph {
    float x0, y0, x1, y1, xoff, yoff, xoff2, yoff2, advance;
    uint32_t present;
};

template <class T>
void Append(std::vector<uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

} // namespace

std::vector<uint8_t> Font::Baked() const {
    size_t rows = 0;
    for (size_t r = 0; r < static_cast<size_t>(kAtlasSize); ++r)
        if (std::any_of(_atlas.begin() + static_cast<long>(r * kAtlasSize),
                        _atlas.begin() + static_cast<long>((r + 1) * kAtlasSize),
                        [](uint8_t v) { return v; }))
            rows = r + 1;
    BakedHeader header{};
    std::copy(std::begin(kBakedTag), std::end(kBakedTag), header.tag);
    header.atlasSize = kAtlasSize;
    header.first = kFirst;
    header.last = kLast;
    header.bakeSize = kBakeSize;
    header.faceHashes[0] = _faceHashes[0];
    header.faceHashes[1] = _faceHashes[1];
    header.ascent = _ascent;
    header.lineHeight = _lineHeight;
    header.rows = static_cast<uint32_t>(rows);
    std::vector<uint8_t> out;
    Append(out, header);
    for (const auto& glyphs : _glyphs)
        for (const Glyph& g : glyphs)
            Append(out, BakedGlyph{g.x0, g.y0, g.x1, g.y1, g.xoff, g.yoff, g.xoff2, g.yoff2, g.advance,
                                   g.present ? 1u : 0u});
    out.insert(out.end(), _atlas.begin(), _atlas.begin() + static_cast<long>(rows * kAtlasSize));
    return out;
}

bool Font::LoadBaked(const std::vector<uint8_t>& bytes, const std::filesystem::path& regular,
                     const std::filesystem::path& bold, std::string& error) {
    _loaded = false;
    constexpr size_t kCount = kLast - kFirst + 1;
    BakedHeader header{};
    if (bytes.size() < sizeof header ||
        !std::equal(std::begin(kBakedTag), std::end(kBakedTag), bytes.begin())) {
        error = "not a baked font";
        return false;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.atlasSize != kAtlasSize || header.first != kFirst || header.last != kLast ||
        header.bakeSize != kBakeSize) {
        error = "baked for another atlas (" + std::to_string(header.atlasSize) + " pixels, code points " +
                std::to_string(header.first) + " to " + std::to_string(header.last) + ")";
        return false;
    }
    const std::filesystem::path faces[2] = {regular, bold};
    for (int face = 0; face < 2; ++face) {
        const std::vector<uint8_t> data = ReadFile(faces[face]);
        if (data.empty() || ContentHash(data) != header.faceHashes[face]) {
            error = "baked from another " + faces[face].filename().string();
            return false;
        }
    }
    const size_t glyphBytes = 2 * kCount * sizeof(BakedGlyph);
    if (header.rows > kAtlasSize ||
        bytes.size() != sizeof header + glyphBytes + static_cast<size_t>(header.rows) * kAtlasSize) {
        error = "cut short or too long (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    const uint8_t* p = bytes.data() + sizeof header;
    for (auto& glyphs : _glyphs) {
        glyphs.assign(kCount, {});
        for (Glyph& g : glyphs) {
            BakedGlyph b{};
            std::memcpy(&b, p, sizeof b);
            p += sizeof b;
            g = {b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xoff2, b.yoff2, b.advance, b.present != 0};
        }
    }
    _atlas.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    std::copy(p, bytes.data() + bytes.size(), _atlas.begin());
    _ascent = header.ascent;
    _lineHeight = header.lineHeight;
    _faceHashes[0] = header.faceHashes[0];
    _faceHashes[1] = header.faceHashes[1];
    _loaded = true;
    return true;
}

FontFaces FindFontFaces(const std::filesystem::path& assetsDir) {
    std::filesystem::path fonts = assetsDir / "fonts";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fonts / "DejaVuSans.ttf", ec))
        fonts = std::filesystem::path(FORMHAND_SOURCE_DIR) / "assets" / "fonts";
    const std::filesystem::path rounded = fonts / "Quicksand-Bold.ttf";
    return {fonts / "DejaVuSans.ttf",
            std::filesystem::is_regular_file(rounded, ec) ? rounded : fonts / "DejaVuSans-Bold.ttf",
            fonts / "baked-font.bin"};
}

bool LoadFont(const FontFaces& faces, Font& font, std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(faces.baked, ec)) {
        const std::vector<uint8_t> bytes = ReadFile(faces.baked);
        std::string problem;
        if (font.LoadBaked(bytes, faces.regular, faces.bold, problem))
            return true;
        Log::Error(faces.baked.string() + ": " + problem +
                   "; the fonts are baked at start instead (formhand " + "--bake-font " +
                   faces.baked.string() + " writes it again)");
    }
    return font.Load(faces.regular, faces.bold, error);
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
