#include "engine/ui/rect.h"

#include <algorithm>
#include <vector>

#include "engine/core/world.h"

namespace engine::ui {

namespace {

// What the last sync of each object saw, by slot; an entry of another generation is for a former object.
struct SyncEntry {
    uint32_t generation = 0;
    Vec2 local{0.0f};
};

std::vector<SyncEntry>& SyncCache() {
    static std::vector<SyncEntry> cache;
    return cache;
}

SyncEntry& EntryOf(const SceneObject& object) {
    std::vector<SyncEntry>& cache = SyncCache();
    if (object.SlotIndex() >= cache.size())
        cache.resize(object.SlotIndex() + 1);
    return cache[object.SlotIndex()];
}

const Vec2 kCanvasSize{kCanvasWidth, kCanvasHeight};

struct ParentFrame {
    Vec2 size = kCanvasSize;
    Vec2 pivot{0.0f};
};

Vec2 SizeOf(const SceneObject& object);

ParentFrame FrameOfParent(const SceneObject& object) {
    ParentFrame f;
    if (SceneObject* parent = object.GetTransform().ParentObject()) {
        if (const LayoutRect* r = parent->Rect()) {
            f.size = SizeOf(*parent);
            f.pivot = r->pivot;
        }
    }
    return f;
}

// Syncs one object against the frame of its parent.
void SyncAgainst(SceneObject& object, LayoutRect& r, const ParentFrame& parent) {
    const Vec2 reference = parent.size * (r.anchorMin + (r.anchorMax - r.anchorMin) * r.pivot - parent.pivot);
    Transform& t = object.GetTransform();
    Vec3 local = t.LocalPosition();
    SyncEntry& entry = EntryOf(object);
    const bool known = entry.generation == object.Generation();
    // Code moved the transform since the last sync (or placed a new object before its first sync).
    const bool moved = known ? Vec2(local) != entry.local : Vec2(local) != Vec2(0.0f);
    if (moved) {
        r.anchoredPosition = Vec2(local) - reference;
    } else {
        local.x = reference.x + r.anchoredPosition.x;
        local.y = reference.y + r.anchoredPosition.y;
        t.SetLocalPosition(local);
    }
    entry.generation = object.Generation();
    entry.local = Vec2(local);
}

void SyncOne(SceneObject& object) {
    if (LayoutRect* r = object.Rect())
        SyncAgainst(object, *r, FrameOfParent(object));
}

Vec2 SizeOf(const SceneObject& object) {
    const LayoutRect* r = object.Rect();
    if (!r)
        return kCanvasSize;
    const ParentFrame parent = FrameOfParent(object);
    return parent.size * (r->anchorMax - r->anchorMin) + r->sizeDelta;
}

// Syncs the object and its active descendants, handing each level its parent's frame (a sync moves objects,
// never resizes them, so the frame holds for all children).
void SyncTree(SceneObject& object, const ParentFrame& parent) {
    if (!object.ActiveSelf())
        return;
    ParentFrame own;
    if (LayoutRect* r = object.Rect()) {
        SyncAgainst(object, *r, parent);
        own.size = parent.size * (r->anchorMax - r->anchorMin) + r->sizeDelta;
        own.pivot = r->pivot;
    }
    for (SceneObject* child : object.GetTransform().Children())
        SyncTree(*child, own);
}

} // namespace

Vec2 RectSize(SceneObject& object) {
    return SizeOf(object);
}

void SyncRect(SceneObject& object) {
    if (SceneObject* parent = object.GetTransform().ParentObject())
        SyncRect(*parent);
    SyncOne(object);
}

void SyncRectAlone(SceneObject& object) {
    SyncOne(object);
}

CanvasRect WorldRect(SceneObject& object) {
    SyncRect(object);
    return CurrentWorldRect(object);
}

CanvasRect CurrentWorldRect(const SceneObject& object) {
    const Vec2 size = SizeOf(object);
    const Vec2 pivot = object.Rect() ? object.Rect()->pivot : Vec2(0.0f);
    const Transform& t = object.GetTransform();
    const Vec2 scale(t.LossyScale());
    const Vec2 p(t.Position());
    const Vec2 a = p - size * pivot * scale;
    const Vec2 b = a + size * scale;
    return {glm::min(a, b), glm::max(a, b)};
}

void SyncAllRects(World& world) {
    // Each tree of user-interface objects from its top, parents before children.
    world.ForEachRectRoot([](SceneObject& o) { SyncTree(o, FrameOfParent(o)); });
}

void ForgetRectSyncs() {
    SyncCache().clear();
}

CanvasViewport FitCanvas(int width, int height) {
    CanvasViewport v;
    if (width <= 0 || height <= 0)
        return v;
    v.scale = std::min(static_cast<float>(width) / kCanvasWidth, static_cast<float>(height) / kCanvasHeight);
    v.offset = (Vec2(static_cast<float>(width), static_cast<float>(height)) - kCanvasSize * v.scale) * 0.5f;
    return v;
}

Vec2 WindowToCanvas(Vec2 windowPixels, int windowWidth, int windowHeight) {
    const CanvasViewport v = FitCanvas(windowWidth, windowHeight);
    const Vec2 fromBottomLeft(windowPixels.x, static_cast<float>(windowHeight) - windowPixels.y);
    return (fromBottomLeft - v.offset) / v.scale;
}

} // namespace engine::ui
