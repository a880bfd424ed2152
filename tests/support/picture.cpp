/*
 * Draws frames of a runtime offscreen and measures them by canvas region, so that a test can
 * compare what is shown with what should be. A view projects world points to the canvas, which
 * gives the rectangles to measure. Edits are built from scene objects beforehand and change the
 * draw list at the moment a picture is drawn; they find an object's draws by its exact world
 * matrix, so the object must not move between building the edit and drawing. Region measurements
 * turn the canvas rectangle into picture pixels, count those that pass a colour test and return
 * their share.
 */
#include "tests/support/picture.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "engine/gfx/render_subsystem.h"
#include "engine/physics/rope.h"
#include "engine/platform/window_layout.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace testsupport {

using engine::CanvasRect;
using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// The world matrices of the active, enabled mesh renderers of the object (and its children).
std::vector<Mat4> MeshMatrices(const engine::SceneObject& object, bool children) {
    std::vector<Mat4> out;
    auto add = [&](const engine::MeshRenderer* r) {
        // Inactive or disabled renderers give no matrix, so they neither widen the bounds nor
        // match a draw.
        if (r->IsActiveAndEnabled())
            out.push_back(r->GetTransform().LocalToWorld());
    };
    if (children)
        for (const engine::MeshRenderer* r : object.GetComponentsInChildren<engine::MeshRenderer>())
            add(r);
    else if (const auto* r = object.GetComponent<engine::MeshRenderer>())
        add(r);
    return out;
}

// Compares floats exactly, with no tolerance: a draw matches only with the very matrix the
// transform gave, and two objects with equal matrices both match.
bool Among(const Mat4& m, const std::vector<Mat4>& matrices) {
    return std::find(matrices.begin(), matrices.end(), m) != matrices.end();
}

} // namespace

engine::RuntimeConfig PictureConfig(const std::string& assets, const TempDir& data, int width, int height) {
    engine::RuntimeConfig cfg = ConfigFor(assets, data);
    cfg.offscreen = true;
    cfg.screenWidth = width;
    cfg.screenHeight = height;
    cfg.nativeWidth = width;
    return cfg;
}

View MainView() {
    View v;
    if (const engine::Camera* camera = engine::Camera::Main()) {
        v.view = camera->ViewMatrix();
        v.projection = camera->ProjectionMatrix();
        v.eye = camera->GetTransform().Position();
    }
    return v;
}

View LookingAt(const Vec3& eye, const Vec3& target) {
    // Starts from the main camera's view to keep its projection; only the matrix and the eye are
    // replaced. The target must not be straight above or below the eye, where the up vector gives
    // no sideways direction.
    View v = MainView();
    v.view = glm::lookAtLH(eye, target, Vec3(0.0f, 1.0f, 0.0f));
    v.eye = eye;
    return v;
}

// The returned z is the distance in eye space, not clip depth. An ndc of (0.5, 0) lands at x =
// 0.75 * 1080 = 810 and y = 0.5 * 1920 = 960.
Vec3 ToCanvas(const View& view, const Vec3& world) {
    const Vec4 eyeSpace = view.view * Vec4(world, 1.0f);
    const Vec4 clip = view.projection * eyeSpace;
    // A point in the plane of the eye has no projection; the canvas centre stands in for a
    // division by almost zero.
    if (std::abs(clip.w) < 1e-12f)
        return {engine::kCanvasWidth * 0.5f, engine::kCanvasHeight * 0.5f, eyeSpace.z};
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * engine::kCanvasWidth, (ndc.y * 0.5f + 0.5f) * engine::kCanvasHeight,
            eyeSpace.z};
}

CanvasRect CanvasBounds(const View& view, const engine::SceneObject& object) {
    // Starts inside out, so that the first corner kept sets both min and max.
    CanvasRect r{Vec2(1e9f), Vec2(-1e9f)};
    bool any = false;
    for (const Mat4& m : MeshMatrices(object, true))
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of the corner number pick the signs: 5 is binary 101, so x and z are +0.5
            // and y is -0.5.
            const Vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                             (corner & 4) ? 0.5f : -0.5f);
            const Vec3 p = ToCanvas(view, Vec3(m * Vec4(local, 1.0f)));
            // Behind the eye the perspective division mirrors the point, so such corners would
            // stretch the rectangle the wrong way. An object that straddles the eye is bounded by
            // its front corners alone.
            if (p.z <= 0.0f)
                continue;
            any = true;
            r.min = glm::min(r.min, Vec2(p));
            r.max = glm::max(r.max, Vec2(p));
        }
    return any ? r : CanvasRect{};
}

Edit Through(const View& view) {
    // Captures a copy, so the edit may outlive the view it was made from.
    return [view](engine::gfx::DrawList& list) {
        list.view.view = view.view;
        list.view.projection = view.projection;
        list.view.eye = view.eye;
    };
}

Edit Leaving(const std::vector<const engine::SceneObject*>& objects) {
    // Matrices and rope nodes are copied now; the edit holds no pointer to the objects.
    std::vector<Mat4> meshes;
    std::vector<Vec3> nodes;
    for (const engine::SceneObject* object : objects) {
        for (const Mat4& m : MeshMatrices(*object, true))
            meshes.push_back(m);
        for (const engine::Rope* rope : object->GetComponentsInChildren<engine::Rope>())
            for (const Vec3& n : rope->NodePositions())
                nodes.push_back(n);
    }
    return [meshes, nodes](engine::gfx::DrawList& list) {
        std::erase_if(list.meshes, [&](const engine::gfx::MeshDraw& d) { return Among(d.model, meshes); });
        // A line belongs to a rope when its first point equals one of the rope's nodes exactly.
        // Lines without points stay in the list.
        std::erase_if(list.lines, [&](const engine::gfx::LineDraw& l) {
            return !l.points.empty() &&
                   std::find(nodes.begin(), nodes.end(), l.points.front()) != nodes.end();
        });
    };
}

Edit Painting(const std::vector<const engine::SceneObject*>& objects, Color color) {
    std::vector<Mat4> meshes;
    for (const engine::SceneObject* o : objects)
        for (const Mat4& m : MeshMatrices(*o, false))
            meshes.push_back(m);
    return [meshes, color](engine::gfx::DrawList& list) {
        for (engine::gfx::MeshDraw& d : list.meshes)
            if (Among(d.model, meshes))
                d.color = color;
    };
}

Edit WithoutShadows(const engine::SceneObject& object) {
    std::vector<Mat4> meshes = MeshMatrices(object, true);
    return [meshes](engine::gfx::DrawList& list) {
        for (engine::gfx::MeshDraw& d : list.meshes)
            if (Among(d.model, meshes))
                d.castsShadow = false;
    };
}

Edit Both(Edit first, Edit second) {
    return [first, second](engine::gfx::DrawList& list) {
        // Calling an empty std::function throws, so an empty edit is skipped. The second edit sees
        // the list as the first left it.
        if (first)
            first(list);
        if (second)
            second(list);
    };
}

Picture::Picture(engine::Runtime& runtime, const Edit& edit) {
    // Without the render subsystem the image stays empty and Drawn() is false.
    if (auto* render = runtime.GetSubsystem<engine::gfx::RenderSubsystem>())
        _image = render->DrawNow(edit);
}

void Picture::PixelRange(const CanvasRect& region, int& x0, int& x1, int& y0, int& y1) const {
    const engine::PixelRect game = engine::LetterboxRect(_image.width, _image.height);
    // Only a region with neither width nor height stands for the whole canvas.
    const CanvasRect r = region.Width() > 0.0f || region.Height() > 0.0f
                             ? region
                             : CanvasRect{Vec2(0.0f), Vec2(engine::kCanvasWidth, engine::kCanvasHeight)};
    // Where the game rectangle fills a 270 by 480 picture both scales are 0.25: canvas x from 101
    // to 205 becomes pixels 25 up to, not including, 52, as floor and ceil keep partly covered
    // pixels.
    const float sx = static_cast<float>(game.width) / engine::kCanvasWidth;
    const float sy = static_cast<float>(game.height) / engine::kCanvasHeight;
    // Pixel rows from the bottom of the game rectangle, then turned to rows from the top of the picture.
    x0 = std::clamp(game.x + static_cast<int>(std::floor(r.min.x * sx)), game.x, game.x + game.width);
    x1 = std::clamp(game.x + static_cast<int>(std::ceil(r.max.x * sx)), game.x, game.x + game.width);
    const int b0 =
        std::clamp(game.y + static_cast<int>(std::floor(r.min.y * sy)), game.y, game.y + game.height);
    const int b1 =
        std::clamp(game.y + static_cast<int>(std::ceil(r.max.y * sy)), game.y, game.y + game.height);
    // Turning the rows over swaps the ends: the upper edge b1 gives the first row. With a height
    // of 480, b0 = 0 and b1 = 100 become rows 380 to 480.
    y0 = _image.height - b1;
    y1 = _image.height - b0;
}

// Does no range check: x and y must lie inside a drawn picture.
Color Picture::Pixel(int x, int y) const {
    const uint8_t* p = &_image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(_image.width) + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

Color Picture::At(Vec2 canvas) const {
    // Alpha 0 tells this apart from a drawn black, whose alpha is 1.
    if (!Drawn())
        return {0, 0, 0, 0};
    const engine::PixelRect game = engine::LetterboxRect(_image.width, _image.height);
    const int x = game.x + static_cast<int>(
                               std::floor(canvas.x * static_cast<float>(game.width) / engine::kCanvasWidth));
    const int fromBottom =
        game.y +
        static_cast<int>(std::floor(canvas.y * static_cast<float>(game.height) / engine::kCanvasHeight));
    // The extra -1 turns an index over, not an edge: row 0 from the bottom is row 479 of 480. The
    // clamp brings the canvas's far edge, x = 1080, back to the last column.
    return Pixel(std::clamp(x, 0, _image.width - 1),
                 std::clamp(_image.height - 1 - fromBottom, 0, _image.height - 1));
}

namespace {

// The tolerance is inclusive and holds for each channel alone; alpha is not compared.
bool Near(const Color& a, const Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace

float Picture::Share(const CanvasRect& region, const std::function<bool(int, int)>& counted) const {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    PixelRange(region, x0, x1, y0, y1);
    int total = 0, count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++total;
            count += counted(x, y) ? 1 : 0;
        }
    // A region wholly outside the canvas clamps to no pixels and counts as 0.
    return total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 0.0f;
}

float Picture::Fraction(const CanvasRect& region, Color color, float tolerance) const {
    if (!Drawn())
        return 0.0f;
    return Share(region, [&](int x, int y) { return Near(Pixel(x, y), color, tolerance); });
}

float Picture::Differs(const Picture& other, const CanvasRect& region, float tolerance) const {
    // Pictures that can't be compared count as wholly different, and the size check keeps the
    // other picture's pixel reads in range.
    if (!Drawn() || _image.width != other._image.width || _image.height != other._image.height)
        return 1.0f;
    return Share(region, [&](int x, int y) { return !Near(Pixel(x, y), other.Pixel(x, y), tolerance); });
}

CanvasRect Picture::Difference(const Picture& other, float tolerance) const {
    // Pictures that can't be compared give the same empty rectangle as equal ones, unlike Differs,
    // which returns 1.
    if (!Drawn() || _image.width != other._image.width || _image.height != other._image.height)
        return {};
    const engine::PixelRect game = engine::LetterboxRect(_image.width, _image.height);
    const float sx = engine::kCanvasWidth / static_cast<float>(game.width);
    const float sy = engine::kCanvasHeight / static_cast<float>(game.height);
    CanvasRect r{Vec2(1e9f), Vec2(-1e9f)};
    bool any = false;
    for (int y = 0; y < _image.height; ++y)
        for (int x = 0; x < _image.width; ++x)
            if (!Near(Pixel(x, y), other.Pixel(x, y), tolerance)) {
                any = true;
                // Counts rows up from the bottom of the game rectangle. The scan covers the whole
                // picture, so a difference in the bars around the game falls outside the canvas.
                const int bottom = _image.height - 1 - y - game.y;
                const Vec2 lo(static_cast<float>(x - game.x) * sx, static_cast<float>(bottom) * sy);
                r.min = glm::min(r.min, lo);
                // Adds one pixel's size to take in its far edges: at a scale of 4, column 10 spans
                // canvas x from 40 to 44, so even a single pixel gives a rectangle with an area.
                r.max = glm::max(r.max, lo + Vec2(sx, sy));
            }
    return any ? r : CanvasRect{};
}

bool Picture::Save(const std::filesystem::path& file) const {
    // Returns false without writing a file when nothing was drawn.
    return Drawn() && engine::gfx::WritePng(file, _image.width, _image.height, _image.rgba);
}

} // namespace testsupport
