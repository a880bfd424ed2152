/*
 * Flattens the active user interface into one back-to-front list. CollectUiDrawList picks the
 * enabled outermost canvases, sorts them and runs Walk on each; Walk appends an object's graphics
 * before its children and passes down a clip narrowed by each enabled mask.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <functional>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"

namespace engine {

namespace {
void Walk(SceneObject& o, int order, const UiClip& clip, std::vector<UiDrawEntry>& out) {
    // An inactive object takes its whole subtree out of the list.
    if (!o.ActiveSelf())
        return;
    // Parents come first, so each object is synced once.
    ui::SyncRectAlone(o);
    const CanvasRect rect = ui::CurrentWorldRect(o);
    // These entries carry the clip from above: a mask limits its children, not its own graphics.
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->Enabled())
            out.push_back({Handle<Graphic>(g), rect, order, clip});
    UiClip inner = clip;
    const Mask* mask = o.GetComponent<Mask>();
    if (mask && mask->Enabled()) {
        inner.rect.min = glm::max(clip.rect.min, rect.min);
        // Keeps a clip that misses the mask empty instead of inverted: x 0 to 100 against 150 to
        // 200 becomes 150 to 150.
        inner.rect.max = glm::max(inner.rect.min, glm::min(clip.rect.max, rect.max));
        const Image* image = o.GetComponent<Image>();
        inner.cornerRadius = image ? image->DrawnCornerRadius() : 0.0f;
    }
    for (SceneObject* child : o.GetTransform().Children())
        Walk(*child, order, inner, out);
}
} // namespace

bool UiClip::Contains(Vec2 p) const {
    if (!rect.Contains(p))
        return false;
    const Vec2 half = rect.Size() * 0.5f;
    const float radius = std::min({cornerRadius, half.x, half.y});
    if (radius <= 0.0f)
        return true;
    // Outside the rounding of a corner: farther than the radius from the corner circle's centre.
    const Vec2 q = glm::abs(p - rect.Center()) - half + Vec2(radius);
    // In a 100 by 100 clip with radius 20, the point (98, 98) gives q = (18, 18), length 25.5, so
    // it is outside; (98, 50) gives q.y = -30 and is inside.
    return q.x <= 0.0f || q.y <= 0.0f || glm::length(q) <= radius;
}

std::vector<UiDrawEntry> CollectUiDrawList(World& world) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindAll<Canvas>()) {
        if (!c->Enabled())
            continue;
        // A canvas inside another draws as part of it.
        SceneObject* parent = c->Owner().GetTransform().ParentObject();
        if (parent && parent->GetComponentInParent<Canvas>())
            continue;
        canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
    std::vector<UiDrawEntry> out;
    for (Canvas* c : canvases) {
        // Walk syncs one object at a time and relies on its parent being current, so the ancestors
        // above the canvas are synced first.
        if (SceneObject* parent = c->Owner().GetTransform().ParentObject())
            ui::SyncRect(*parent);
        Walk(c->Owner(), c->SortOrder(), UiClip{}, out);
    }
    return out;
}

} // namespace engine
