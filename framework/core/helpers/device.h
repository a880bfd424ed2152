#pragma once
// The screen's aspect ratio, watched each frame, and screen density measures.

#include "framework/core/design_patterns/event_bus_listener.h"
#include "framework/core/design_patterns/singleton_auto_initialize.h"

namespace TovrinTools::Core::Helpers {

class Device : public DesignPatterns::SingletonAutoInitialize<Device> {
public:
    static constexpr float minTabletDiagonal = 6.5f; // inches
    static constexpr float inchToCm = 2.54f;
    static constexpr float fallbackDpi = 160.0f;

    // Width over height as last published.
    static float Ratio() { return ratio; }
    // The screen's current width over the display's native width.
    static float ResolutionDownScale();
    // The reported density (or the fallback when none is reported), scaled by ResolutionDownScale.
    static float ResolutionDpi();
    static float PxPerCm() { return ResolutionDpi() / inchToCm; }
    static float FixedTargetDpi();
    // The screen's diagonal in pixels.
    static float DeviceDiagonal();
    // A screen whose diagonal is shorter than minTabletDiagonal inches.
    static bool IsPhone();
    static bool IsTablet() { return !IsPhone(); }

    // Raised in the first frame that sees a new ratio; Ratio already holds it then.
    static void AddRatioChangedListener(DesignPatterns::Listener<> listener);
    static void RemoveRatioChangedListener(const DesignPatterns::Listener<>& listener);
    // Forgets the ratios and the listeners, for a process that runs the application again.
    static void ResetClassState();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    // False while the screen has no height (a minimised window), when there is no ratio to measure.
    static bool MeasureRatio(float& out);

    static inline float ratio = 0.0f;
    static inline float b_ratio = 0.0f;
    static inline DesignPatterns::Event<> OnRatioChanged;
};

} // namespace TovrinTools::Core::Helpers
