#pragma once
// Pictures in tests: a frame drawn offscreen (no display needed) from a runtime made with `offscreen` set,
// read back by canvas pixel (1080 by 1920, origin bottom left), with the camera's projection of objects to
// the canvas. A picture may be drawn from an edited draw list (another view, parts painted or left out), so
// that a test compares what is drawn with what should be, without touching the game's state.
//
//     engine::StandardRuntime runtime(testsupport::PictureConfig("assets", data));
//     ...
//     const testsupport::View view = testsupport::MainView();
//     testsupport::Picture shown(runtime);
//     testsupport::Picture without(runtime, testsupport::Leaving({&hand}));
//     EXPECT_GT(shown.Differs(without, testsupport::CanvasBounds(view, hand)), 0.2f);

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/renderer.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "engine/ui/rect.h"
#include "tests/support/runtime_fixture.h"

namespace testsupport {

// Pictures are small, a quarter of the phone's screen each way: software drawing stays cheap.
inline constexpr int kPictureWidth = 270;
inline constexpr int kPictureHeight = 480;

// A headless runtime's config that draws offscreen, at kPictureWidth by kPictureHeight unless told.
engine::RuntimeConfig PictureConfig(const std::string& assets, const TempDir& data, int width = kPictureWidth,
                                    int height = kPictureHeight);

// What the 3D view is drawn through.
struct View {
    engine::Mat4 view{1.0f};
    engine::Mat4 projection{1.0f};
    engine::Vec3 eye{0.0f};
};
// The main camera's view (an identity view when there is no camera).
View MainView();
// The main camera's lens at `eye`, looking at `target` (up is +y).
View LookingAt(const engine::Vec3& eye, const engine::Vec3& target);
// A world point on the canvas through `view` (z: its distance in front of the eye).
engine::Vec3 ToCanvas(const View& view, const engine::Vec3& world);
// The canvas rectangle around the unit-sized bounds of the object's active mesh renderers (its own and its
// children's) through `view`; an empty rectangle when none is in front of the eye.
engine::CanvasRect CanvasBounds(const View& view, const engine::SceneObject& object);

// A change to a draw list before it is drawn.
using Edit = std::function<void(engine::gfx::DrawList&)>;
// Draws through `view` instead of the main camera.
Edit Through(const View& view);
// Leaves out the meshes and ropes of these objects and their children.
Edit Leaving(const std::vector<const engine::SceneObject*>& objects);
// Paints the meshes of these objects (each alone, without children) in `color`.
Edit Painting(const std::vector<const engine::SceneObject*>& objects, engine::Color color);
// Draws the meshes of the object and its children without their shadows.
Edit WithoutShadows(const engine::SceneObject& object);
// One edit after the other.
Edit Both(Edit first, Edit second);

class Picture {
public:
    // Draws the world as it is now, after `edit`; nothing is drawn without offscreen drawing.
    explicit Picture(engine::Runtime& runtime, const Edit& edit = {});
    bool Drawn() const { return !_image.rgba.empty(); }
    // The colour at a canvas pixel (alpha 1).
    engine::Color At(engine::Vec2 canvas) const;
    // The fraction of the region's pixels (all the canvas when empty) within `tolerance` of `color` in every
    // channel (0 to 1).
    float Fraction(const engine::CanvasRect& region, engine::Color color, float tolerance = 0.05f) const;
    float Coverage(engine::Color color, float tolerance = 0.05f) const {
        return Fraction({}, color, tolerance);
    }
    // The fraction of the region's pixels (all the canvas when empty) that differ from `other`'s by more than
    // `tolerance` in a channel.
    float Differs(const Picture& other, const engine::CanvasRect& region = {}, float tolerance = 0.02f) const;
    // The canvas rectangle around the pixels that differ from `other`'s; empty when none does.
    engine::CanvasRect Difference(const Picture& other, float tolerance = 0.02f) const;
    // Writes the picture as a PNG, to look at when a case fails.
    bool Save(const std::filesystem::path& file) const;

private:
    // Canvas rectangle to picture pixels [x0, x1) by [y0, y1), rows from the top.
    void PixelRange(const engine::CanvasRect& region, int& x0, int& x1, int& y0, int& y1) const;
    engine::Color Pixel(int x, int y) const;
    // The fraction of the region's pixels (picture x, y) that `counted` counts.
    float Share(const engine::CanvasRect& region, const std::function<bool(int, int)>& counted) const;
    engine::gfx::Image _image;
};

} // namespace testsupport
