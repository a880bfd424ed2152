#pragma once
// The root of a screen-space user interface: 1080 by 1920 logical pixels, drawn over the 3D view. The canvas
// object's rectangle and placement are kept at the full canvas (pivot at its centre, at (540, 960)).
// Canvases draw in their sort order, lowest first; the topmost element under a pointer is found in the
// same order.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr int ExecutionOrder = -500;
    static void Describe(TypeBuilder<Canvas>& t) { t.Field("_sortOrder", &Canvas::_sortOrder); }

    void OnCreate() override { FitToCanvas(); }
    // Puts the object's rectangle and transform on the full canvas.
    void FitToCanvas();

    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

private:
    int _sortOrder = 0;
};

} // namespace engine
