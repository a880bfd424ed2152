/*
 * Resets a canvas object to the full canvas size, unrotated and unscaled, then syncs its
 * rectangle.
 */
#include "engine/ui/canvas.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect.h"

namespace engine {

void Canvas::FitToCanvas() {
    SceneObject& o = Owner();
    LayoutRect& r = o.EnsureRect();
    r.anchorMin = r.anchorMax = Vec2(0.0f);
    r.pivot = Vec2(0.5f);
    r.sizeDelta = Vec2(kCanvasWidth, kCanvasHeight);
    r.anchoredPosition = r.sizeDelta * 0.5f;
    Transform& t = o.GetTransform();
    // Only a root object gets its position here: half the size, (540, 960).
    if (!t.ParentObject())
        t.SetLocalPosition(Vec3(r.anchoredPosition, 0.0f));
    t.SetLocalRotation(Quat(1, 0, 0, 0));
    t.SetLocalScale(Vec3(1.0f));
    ui::SyncRect(o);
}

} // namespace engine
