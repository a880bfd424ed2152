#pragma once
// Effects drawn with a graphic of the same object, before it: a drop shadow (one copy of the graphic shifted
// by the offset, in the effect colour) and an outline (four such copies, shifted by the offset's x and y in
// each diagonal direction). A shadow with a softness is drawn soft: as copies spread that many pixels round
// its offset, sharing its alpha.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

class Shadow : public Component {
public:
    static void Describe(TypeBuilder<Shadow>& t) {
        t.Field("_effectColor", &Shadow::_effectColor)
            .Field("_effectDistance", &Shadow::_effectDistance)
            .Field("_useGraphicAlpha", &Shadow::_useGraphicAlpha)
            .Field("_softness", &Shadow::_softness);
    }

    Color EffectColor() const { return _effectColor; }
    void SetEffectColor(const Color& c) { _effectColor = c; }
    // The offset in canvas pixels (x right, y up).
    Vec2 EffectDistance() const { return _effectDistance; }
    void SetEffectDistance(Vec2 d) { _effectDistance = d; }
    // The effect's alpha is multiplied by the graphic's alpha.
    bool UseGraphicAlpha() const { return _useGraphicAlpha; }
    // Canvas pixels the shadow's edge spreads over; 0 for a sharp copy.
    float Softness() const { return _softness; }
    void SetSoftness(float pixels) { _softness = pixels; }

protected:
    Color _effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 _effectDistance{1.0f, -1.0f};
    bool _useGraphicAlpha = true;
    float _softness = 0.0f;
};

class Outline : public Shadow {};

} // namespace engine
