#pragma once
// Arithmetic, layer-mask and rotation helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace TovrinTools::Core::Extensions {

class MathX {
public:
    // min <= value <= max; false for NaN.
    static bool Inside(float value, float min, float max) { return min <= value && value <= max; }
    // p / d truncated toward zero; r gets the remainder, with the sign of p.
    static int EuclidianDivision(int p, int d, int& r);
    // Greatest common divisor of two positive integers.
    static int PGCD(int A, int B);
    // value mapped from [iMin, iMax] onto [fMin, fMax], never leaving it (fMin when iMin equals iMax).
    static float Remap(float value, float iMin, float iMax, float fMin, float fMax);
};

class LayerMaskX {
public:
    // Bit `layer` (modulo 32) of the mask is set.
    static bool Contains(int32_t layerMask, int layer);
    // The layer number of a layer name; -1 for a name that is not a layer.
    static int NameToLayer(const std::string& layerName);
    // The layer names, by number (the game's project layers; "Default" is layer 0).
    static void SetLayerNames(std::vector<std::string> names);
};

class QuaternionX {
public:
    // The angle between the two rotations, in degrees, is at most |tolerance|.
    static bool IsEqualTo(const engine::Quat& _quaternion, const engine::Quat& _other, float tolerance);
    // Euler angles x, y, z drawn in that order between -180 and 180 degrees from the global source.
    static engine::Quat RandomQuaternion();
};

} // namespace TovrinTools::Core::Extensions
