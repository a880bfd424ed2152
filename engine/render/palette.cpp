/*
 * Fills a map of colours from the asset's JSON and answers lookups by name, with an error for a
 * missing one.
 */
#include "engine/render/palette.h"

namespace engine {

void Palette::Read(const Json& document, LoadContext& ctx) {
    if (!document.contains("colors") || !document.at("colors").is_object())
        ctx.Fail("a palette needs \"colors\": an object of colours by name");
    LoadContext::Scope scope(ctx, "colors");
    for (const auto& [name, value] : document.at("colors").items()) {
        LoadContext::Scope each(ctx, name);
        Color color;
        FieldCodec<Color>::Load(color, value, ctx);
        _colors[name] = color;
    }
}

Color Palette::Get(const std::string& name) const {
    const auto it = _colors.find(name);
    if (it == _colors.end())
        throw DataError("the palette \"" + AssetName() + "\" has no colour \"" + name + "\"");
    return it->second;
}

// Each channel covers `amount` of its distance to 1: 0.6 with amount 0.5 becomes 0.6 + 0.4 * 0.5 =
// 0.8.
Color Lighter(const Color& c, float amount) {
    return {c.r + (1.0f - c.r) * amount, c.g + (1.0f - c.g) * amount, c.b + (1.0f - c.b) * amount, c.a};
}

} // namespace engine
