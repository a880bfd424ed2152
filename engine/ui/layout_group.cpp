/*
 * Lays out a row in two passes. The first collects the active children that have a rectangle and
 * adds up their scaled widths and the gaps; the second walks a cursor from the row's left edge,
 * sets each child's pivot position and syncs its rectangle.
 */
#include "engine/ui/layout_group.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect.h"

namespace engine {

namespace {
// 0 left (or upper), 1 centre (or middle), 2 right (or lower).
int Column(TextAlignment a) {
    // Relies on alignment values running row by row, three to a row: 5 gives column 2 here and row
    // 1 below.
    return static_cast<int>(a) % 3;
}
int Row(TextAlignment a) {
    return static_cast<int>(a) / 3;
}
} // namespace

void HorizontalLayoutGroup::ApplyLayout() {
    SceneObject& self = Owner();
    if (!self.Rect())
        return;
    const Vec2 size = ui::RectSize(self);
    const Vec2 pivot = self.Rect()->pivot;
    // The inner area in local coordinates (origin at this object's pivot).
    const float left = -size.x * pivot.x + static_cast<float>(_padding.left);
    const float right = size.x * (1.0f - pivot.x) - static_cast<float>(_padding.right);
    const float bottom = -size.y * pivot.y + static_cast<float>(_padding.bottom);
    const float top = size.y * (1.0f - pivot.y) - static_cast<float>(_padding.top);

    std::vector<SceneObject*> items;
    for (SceneObject* child : self.GetTransform().Children())
        if (child->ActiveSelf() && child->Rect())
            items.push_back(child);
    if (items.empty())
        return;
    std::vector<Vec2> sizes;
    // The early return above keeps size() - 1, which is unsigned, from wrapping.
    float total = _spacing * static_cast<float>(items.size() - 1);
    for (SceneObject* child : items) {
        const Vec2 s = ui::RectSize(*child) * Vec2(child->GetTransform().LocalScale());
        sizes.push_back(s);
        total += s.x;
    }
    float x = left;
    if (Column(_childAlignment) == 1)
        x = (left + right - total) * 0.5f;
    else if (Column(_childAlignment) == 2)
        x = right - total;
    for (size_t i = 0; i < items.size(); ++i) {
        Transform& t = items[i]->GetTransform();
        const Vec2 childPivot = items[i]->Rect()->pivot;
        const Vec2 s = sizes[i];
        float y = 0.0f;
        switch (Row(_childAlignment)) {
        case 0:
            y = top - s.y * (1.0f - childPivot.y);
            break;
        case 1:
            y = (bottom + top) * 0.5f - s.y * 0.5f + s.y * childPivot.y;
            break;
        default:
            y = bottom + s.y * childPivot.y;
            break;
        }
        // A position is that of the pivot, so a child 40 wide with pivot 0.5 and its left edge at
        // -90 goes to -70.
        t.SetLocalPosition({x + s.x * childPivot.x, y, t.LocalPosition().z});
        ui::SyncRect(*items[i]);
        x += s.x + _spacing;
    }
}

} // namespace engine
