#include "engine/gfx/text.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace engine::gfx {

namespace {

constexpr uint32_t kFirst = 32;
constexpr uint32_t kLast = 255; // printable ASCII and Latin-1
constexpr uint32_t kReplacement = '?';

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    if (!f)
        return {};
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

std::optional<Color> ParseColor(const std::string& text) {
    static const std::map<std::string, Color> names = {
        {"red", {1, 0, 0}},        {"green", {0, 0.5f, 0}},      {"blue", {0, 0, 1}},
        {"white", {1, 1, 1}},      {"black", {0, 0, 0}},         {"yellow", {1, 0.92f, 0.016f}},
        {"orange", {1, 0.65f, 0}}, {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
        {"cyan", {0, 1, 1}},       {"magenta", {1, 0, 1}},
    };
    if (auto it = names.find(text); it != names.end())
        return it->second;
    if (text.size() != 7 && text.size() != 9)
        return std::nullopt;
    if (text[0] != '#')
        return std::nullopt;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color(c[0], c[1], c[2], c[3]);
}

std::vector<TextSpan> ParseRichText(const std::string& text, bool bold) {
    std::vector<TextSpan> spans;
    int boldDepth = 0;
    std::vector<Color> colours;
    std::string current;
    auto flush = [&] {
        if (current.empty())
            return;
        TextSpan s{current, bold || boldDepth > 0, std::nullopt};
        if (!colours.empty())
            s.color = colours.back();
        if (!spans.empty() && spans.back().bold == s.bold && spans.back().color == s.color)
            spans.back().text += current;
        else
            spans.push_back(std::move(s));
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > 0) {
                    flush();
                    --boldDepth;
                } else if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6))) {
                    flush();
                    colours.push_back(*ParseColor(tag.substr(6)));
                } else if (tag == "/color" && !colours.empty()) {
                    flush();
                    colours.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        current += text[i++];
    }
    flush();
    return spans;
}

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

std::vector<GlyphQuad> Font::Layout(const TextRun& run) const {
    std::vector<GlyphQuad> out;
    if (!_loaded || run.fontSize <= 0.0f)
        return out;
    struct Char {
        uint32_t cp;
        bool bold;
        Color color;
    };
    std::vector<Char> chars;
    const auto spans =
        run.rich ? ParseRichText(run.text, run.bold) : std::vector<TextSpan>{{run.text, run.bold, {}}};
    for (const auto& s : spans)
        for (uint32_t cp : DecodeUtf8(s.text))
            chars.push_back({cp, s.bold, s.color.value_or(run.color)});

    // Break into lines: at newlines, and before a word that would pass the rectangle's width.
    const float scale = run.fontSize / kBakeSize;
    std::vector<std::pair<size_t, size_t>> lines; // [begin, end) into chars
    std::vector<float> widths;
    size_t lineStart = 0, lastSpace = std::string::npos;
    float width = 0.0f, widthAtSpace = 0.0f;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].cp == '\n') {
            lines.push_back({lineStart, i});
            widths.push_back(width);
            lineStart = i + 1;
            width = 0.0f;
            lastSpace = std::string::npos;
            continue;
        }
        const float adv = Advance(chars[i].cp, chars[i].bold, run.fontSize);
        if (chars[i].cp == ' ') {
            lastSpace = i;
            widthAtSpace = width;
        }
        if (width + adv > run.rect.width && lastSpace != std::string::npos && lastSpace > lineStart) {
            lines.push_back({lineStart, lastSpace});
            widths.push_back(widthAtSpace);
            lineStart = lastSpace + 1;
            width = 0.0f;
            for (size_t k = lineStart; k < i; ++k)
                width += Advance(chars[k].cp, chars[k].bold, run.fontSize);
            lastSpace = std::string::npos;
        }
        width += adv;
    }
    lines.push_back({lineStart, chars.size()});
    widths.push_back(width);

    const float lineHeight = LineHeight(run.fontSize);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = run.rect.y + run.rect.height * 0.5f + blockHeight * 0.5f;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float baseline = top - _ascent * scale - lineHeight * static_cast<float>(l);
        float x = run.rect.x;
        if (run.align == TextAlign::Center)
            x += (run.rect.width - widths[l]) * 0.5f;
        else if (run.align == TextAlign::Right)
            x += run.rect.width - widths[l];
        for (size_t i = lines[l].first; i < lines[l].second; ++i) {
            const Glyph* g = Find(chars[i].cp, chars[i].bold);
            if (!g)
                continue;
            if (g->x1 > g->x0 && g->y1 > g->y0) {
                GlyphQuad q;
                q.rect = {x + g->xoff * scale, baseline - g->yoff2 * scale, (g->xoff2 - g->xoff) * scale,
                          (g->yoff2 - g->yoff) * scale};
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
