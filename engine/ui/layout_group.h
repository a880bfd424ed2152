#pragma once
// A horizontal layout group places its active children in a row, left to right in child order, inside its
// rectangle less the padding, with `spacing` pixels between them; each child keeps its own size. The row as a
// whole, and each child within the row's height, sit as the child alignment says. The user-interface
// subsystem lays groups out before drawing; ApplyLayout does it at once.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace engine {

struct Padding {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    static void Describe(TypeBuilder<Padding>& t) {
        t.Field("left", &Padding::left)
            .Field("right", &Padding::right)
            .Field("top", &Padding::top)
            .Field("bottom", &Padding::bottom);
    }
    bool operator==(const Padding&) const = default;
};

class HorizontalLayoutGroup : public Component {
public:
    static void Describe(TypeBuilder<HorizontalLayoutGroup>& t) {
        t.Field("_padding", &HorizontalLayoutGroup::_padding)
            .Field("_spacing", &HorizontalLayoutGroup::_spacing)
            .Field("_childAlignment", &HorizontalLayoutGroup::_childAlignment);
    }

    const Padding& GetPadding() const { return _padding; }
    void SetPadding(const Padding& p) { _padding = p; }
    float Spacing() const { return _spacing; }
    void SetSpacing(float s) { _spacing = s; }
    TextAlignment ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAlignment a) { _childAlignment = a; }

    void ApplyLayout();

private:
    Padding _padding;
    float _spacing = 0.0f;
    TextAlignment _childAlignment = TextAlignment::MiddleCenter;
};

} // namespace engine
