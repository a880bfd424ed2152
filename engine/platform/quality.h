#pragma once
// Quality settings of the platform layer.

namespace engine {

class QualitySettings {
public:
    // The factor by which fixed-DPI resolution scaling divides the screen's density; 1 by default.
    static float ResolutionScalingFixedDpiFactor();
    // Values that are not greater than 0 are refused (false) and the factor stays as it was.
    static bool SetResolutionScalingFixedDpiFactor(float factor);
};

} // namespace engine
