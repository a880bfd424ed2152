#pragma once
// Helpers on a camera's 32-bit culling mask, the set of layers it draws. Any camera with an integer
// `cullingMask` serves.

#include <cstdint>
#include <string>

#include "framework/core/extensions/math_x.h"

namespace TovrinTools::Core::Extensions {

class CameraX {
public:
    template <class Camera>
    static void LayerCullingShow(Camera& cam, int32_t layerMask) {
        cam.cullingMask = static_cast<decltype(cam.cullingMask)>(Bits(cam.cullingMask) | Bits(layerMask));
    }
    template <class Camera>
    static void LayerCullingHide(Camera& cam, int32_t layerMask) {
        cam.cullingMask = static_cast<decltype(cam.cullingMask)>(Bits(cam.cullingMask) & ~Bits(layerMask));
    }
    // (mask AND layerMask), read as a signed 32-bit integer, is above 0: bit 31 alone never counts.
    template <class Camera>
    static bool LayerCullingIncludes(const Camera& cam, int32_t layerMask) {
        return static_cast<int32_t>(Bits(cam.cullingMask) & Bits(layerMask)) > 0;
    }
    template <class Camera>
    static void LayerCullingShow(Camera& cam, const std::string& layer) {
        LayerCullingShow(cam, MaskOf(layer));
    }
    template <class Camera>
    static void LayerCullingHide(Camera& cam, const std::string& layer) {
        LayerCullingHide(cam, MaskOf(layer));
    }
    template <class Camera>
    static bool LayerCullingIncludes(const Camera& cam, const std::string& layer) {
        return LayerCullingIncludes(cam, MaskOf(layer));
    }

    // 1 shifted left by the layer's number, modulo 32 (a name that is no layer selects bit 31).
    static int32_t MaskOf(const std::string& layer) {
        return static_cast<int32_t>(1u << (static_cast<unsigned>(LayerMaskX::NameToLayer(layer)) & 31u));
    }

private:
    template <class I>
    static uint32_t Bits(I v) {
        return static_cast<uint32_t>(v);
    }
};

} // namespace TovrinTools::Core::Extensions
