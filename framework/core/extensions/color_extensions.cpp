/*
 * Turns the first six characters of a text into an opaque colour, and fills an in-memory texture
 * with one colour. Parsing goes from the text to two-character pairs to single digits, and a bad
 * pair throws, so a half-parsed colour is never returned.
 */
#include "framework/core/extensions/color_extensions.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace TovrinTools::Core::Extensions {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// Two characters as one hexadecimal byte, white space around the digits allowed.
float Byte(const std::string& s, size_t at) {
    std::string digits;
    // Indexing two characters ahead relies on HexToColor having checked the length first.
    for (size_t i = at; i < at + 2; ++i)
        if (!std::isspace(static_cast<unsigned char>(s[i])))
            digits += s[i];
    int value = 0;
    for (char c : digits) {
        if (HexDigit(c) < 0)
            throw std::invalid_argument("\"" + s + "\" is not a hexadecimal colour");
        value = value * 16 + HexDigit(c);
    }
    // Two spaces pass the digit loop untouched, so they are rejected here instead of reading as 0.
    if (digits.empty())
        throw std::invalid_argument("\"" + s + "\" is not a hexadecimal colour");
    // "FF" gives 15 * 16 + 15 = 255, hence 1.0.
    return static_cast<float>(value) / 255.0f;
}

} // namespace

engine::Color ColorExtensions::HexToColor(const std::string& s) {
    if (s.size() < 6)
        throw std::out_of_range("\"" + s + "\" is shorter than six characters");
    return {Byte(s, 0), Byte(s, 2), Byte(s, 4), 1.0f};
}

Texture2D ColorExtensions::ToTexture2D(const engine::Color& _color, int _width, int _height) {
    Texture2D texture;
    // Clamping first keeps a negative size from becoming a huge unsigned pixel count.
    texture.width = std::max(0, _width);
    texture.height = std::max(0, _height);
    texture.pixels.assign(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height), _color);
    texture.Apply();
    return texture;
}

} // namespace TovrinTools::Core::Extensions
