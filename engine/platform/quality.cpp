/*
 * Holds one process-wide scaling factor and refuses values that cannot serve as one.
 */
#include "engine/platform/quality.h"

#include <cmath>

namespace engine {

namespace {
float& FixedDpiFactor() {
    static float factor = 1.0f;
    return factor;
}
} // namespace

float QualitySettings::ResolutionScalingFixedDpiFactor() {
    return FixedDpiFactor();
}

bool QualitySettings::SetResolutionScalingFixedDpiFactor(float factor) {
    // NaN needs the first test: it compares false with 0 and would pass the second.
    if (!std::isfinite(factor) || factor <= 0.0f)
        return false;
    FixedDpiFactor() = factor;
    return true;
}

} // namespace engine
