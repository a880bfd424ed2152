/*
 * Checks the geometry of rectangles on a 1080 by 1920 canvas whose origin is the bottom left.
 * Anchors, pivot, size and anchored position resolve against the parent's rectangle, and the tests
 * compare the world rectangle that comes out. They also cover the two-way link between these
 * values and the object's transform, and the mapping from window pixels to canvas units for
 * windows of other shapes.
 */
#include <gtest/gtest.h>

#include "engine/ui/rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::CanvasRect;
using engine::LayoutRect;
using engine::Vec2;
namespace ui = engine::ui;

class RectTest : public RuntimeFixture {};

// Corners pass within 0.001 canvas units, which absorbs float rounding.
void ExpectRect(const CanvasRect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST_F(RectTest, AnchorsPivotAndSizePlaceTheRectangleOnTheCanvas) {
    struct Case {
        const char* name;
        LayoutRect rect;
        Vec2 min, max;
    };
    // Fields run anchor minimum, anchor maximum, pivot, size delta, anchored position. The size
    // delta adds to the span between the anchors: stretched, 1080 - 20 = 1060 wide, hence x 10 to
    // 1070. With equal anchors it is the size itself, so the centred case starts at 540 - 200 / 2
    // = 440.
    const Case cases[] = {
        {"bottom left", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}}, {10, 20}, {110, 70}},
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}}, {440, 910}, {640, 1010}},
        {"stretched with a margin",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}},
         {10, 20},
         {1070, 1900}},
        {"top right corner", {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}}, {970, 1810}, {1070, 1910}},
        {"full width band", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 100}, {0, -50}}, {0, 910}, {1080, 1010}},
    };
    engine::SceneObject* canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* o = W().CreateObject(c.name, canvas);
        o->EnsureRect() = c.rect;
        ExpectRect(ui::WorldRect(*o), c.min, c.max);
    }
}

TEST_F(RectTest, ChildrenAreAnchoredInTheirParentsRectangle) {
    engine::SceneObject* canvas = MakeCanvas();
    engine::SceneObject* panel = MakeRect("Panel", canvas, {100, 100}, {300, 500});
    engine::SceneObject* inner = W().CreateObject("Inner", panel);
    inner->EnsureRect() = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}};
    ExpectRect(ui::WorldRect(*inner), {110, 110}, {290, 490});

    // The parent grows: the stretched child follows, its own values unchanged.
    panel->Rect()->sizeDelta = {400, 400};
    ExpectRect(ui::WorldRect(*inner), {110, 110}, {490, 490});
    EXPECT_EQ(inner->Rect()->anchoredPosition, Vec2(0.0f));

    // Scale applies about the pivot.
    inner->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ExpectRect(ui::WorldRect(*inner), {205, 205}, {395, 395});
}

TEST_F(RectTest, MovingTheTransformOrTheAnchoredPositionKeepsBothInStep) {
    engine::SceneObject* canvas = MakeCanvas();
    engine::SceneObject* knob = W().CreateObject("Knob", canvas);
    knob->EnsureRect() = {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {80, 80}, {0, 300}};
    // EnsureRect hands out the bare rectangle, so SyncRect carries the written values to the
    // transform before Position is read.
    ui::SyncRect(*knob);
    EXPECT_EQ(Vec2(knob->GetTransform().Position()), Vec2(540, 300));

    // Code puts the pivot on a canvas pixel through the transform.
    knob->GetTransform().SetPosition({700, 250, 0});
    ExpectRect(ui::WorldRect(*knob), {660, 210}, {740, 290});
    // Measured from the anchor at (540, 0), so x is 700 - 540 = 160.
    EXPECT_EQ(knob->Rect()->anchoredPosition, Vec2(160, 250));

    // Corner offsets written on the rectangle move it.
    knob->Rect()->SetOffsetMin({-50, 200});
    ExpectRect(ui::WorldRect(*knob), {490, 200}, {740, 290});
    EXPECT_EQ(Vec2(knob->GetTransform().Position()), Vec2(615, 245));
}

TEST_F(RectTest, TheCanvasFitsAnyWindowAndWindowPixelsMapBack) {
    struct Case {
        int w, h;
        float scale;
        Vec2 offset;
        Vec2 window, canvas;
    };
    // The scale is the smaller window-to-canvas ratio, and the space left over is split evenly:
    // 1080 / 1920 = 0.5625 gives a width of 607.5 and a margin of (1920 - 607.5) / 2 = 656.25.
    // Window y grows downwards, so the top left pixel maps to y 1920. Points in a margin are not
    // clamped: the bottom of the 2400 high window maps to y -240.
    const Case cases[] = {
        {540, 960, 0.5f, {0, 0}, {0, 0}, {0, 1920}},
        {540, 960, 0.5f, {0, 0}, {270, 480}, {540, 960}},
        {1920, 1080, 0.5625f, {656.25f, 0}, {960, 540}, {540, 960}},
        {1080, 2400, 1.0f, {0, 240}, {0, 2400}, {0, -240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const ui::CanvasViewport v = ui::FitCanvas(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_FLOAT_EQ(v.offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(v.offset.y, c.offset.y);
        const Vec2 p = ui::WindowToCanvas(c.window, c.w, c.h);
        EXPECT_NEAR(p.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(p.y, c.canvas.y, 1e-3f);
    }
}

} // namespace
} // namespace uitest
