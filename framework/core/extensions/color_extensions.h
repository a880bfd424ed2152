#pragma once
// Colour helpers: hexadecimal text, channel replacement and a one-colour texture.

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace TovrinTools::Core::Extensions {

// A texture's pixels in memory; Apply() marks them ready for drawing.
struct Texture2D {
    int width = 0;
    int height = 0;
    std::vector<engine::Color> pixels;
    bool applied = false;
    void Apply() { applied = true; }
};

class ColorExtensions {
public:
    // Characters 0-1, 2-3 and 4-5 as red, green and blue bytes (white space around a pair is allowed),
    // alpha 1. Throws std::out_of_range for fewer than six characters, std::invalid_argument for a pair that
    // is not a hexadecimal byte.
    static engine::Color HexToColor(const std::string& s);
    static engine::Color WithColor(const engine::Color& _colorA, const engine::Color& _colorB) {
        return {_colorB.r, _colorB.g, _colorB.b, _colorA.a};
    }
    static engine::Color WithAlpha(const engine::Color& _colorA, float _alpha) {
        return {_colorA.r, _colorA.g, _colorA.b, _alpha};
    }
    static Texture2D ToTexture2D(const engine::Color& _color, int _width, int _height);
};

} // namespace TovrinTools::Core::Extensions
