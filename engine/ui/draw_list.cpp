#include "engine/ui/draw_list.h"

#include <algorithm>
#include <functional>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
void Walk(SceneObject& o, int order, std::vector<UiDrawEntry>& out) {
    if (!o.ActiveSelf())
        return;
    // Parents come first, so each object is synced once.
    ui::SyncRectAlone(o);
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->Enabled())
            out.push_back({Handle<Graphic>(g), ui::CurrentWorldRect(o), order});
    for (SceneObject* child : o.GetTransform().Children())
        Walk(*child, order, out);
}
} // namespace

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
        if (SceneObject* parent = c->Owner().GetTransform().ParentObject())
            ui::SyncRect(*parent);
        Walk(c->Owner(), c->SortOrder(), out);
    }
    return out;
}

} // namespace engine
