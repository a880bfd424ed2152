#pragma once
// A palette: colours by name, read from an asset file, so that everything drawn in one colour (a hand, the
// button that chooses it, the pieces it breaks into) takes it from one place.
//
//     {"type": "Palette", "colors": {"rock": [0.6, 0.5, 0.42, 1], "paper": [0.96, 0.94, 0.86, 1]}}
//
// Asking for a name the palette does not hold is an error that names the palette and the colour.

#include <map>
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/math.h"

namespace engine {

class Palette : public Asset {
public:
    static void Describe(TypeBuilder<Palette>&) {}
    void Read(const Json& document, LoadContext& ctx) override;

    bool Has(const std::string& name) const { return _colors.count(name) != 0; }
    // The colour of that name; throws DataError when the palette has none.
    Color Get(const std::string& name) const;
    void Set(const std::string& name, const Color& color) { _colors[name] = color; }

private:
    std::map<std::string, Color> _colors;
};

// The colour `c` moved the fraction `amount` (0 to 1) of the way to white, alpha kept.
Color Lighter(const Color& c, float amount);

} // namespace engine
