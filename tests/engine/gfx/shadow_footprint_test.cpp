// Where shadows can fall: every point of a caster's shadow, on the floor or on a receiver above it, lies in a
// footprint; the footprints stay inside the viewport, apart, and few; and a ground that only receives
// shadows, shaded with the shadow inside the footprints only, looks as it does shaded with it everywhere.
#include "engine/gfx/shadow_footprint.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/gfx/render_subsystem.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/picture.h"

namespace engine::gfx {
namespace {

constexpr PixelRect kViewport{10, 20, 540, 960};

// The eye above and behind the origin looking down the track (+z), as the game's camera does.
Mat4 TrackView() {
    const Mat4 view = glm::lookAtLH(Vec3(0, 6, -8), Vec3(0, 0, 6), Vec3(0, 1, 0));
    return glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.1f, 200.0f) * view;
}

// The pixel of a world point, or false when it is behind the eye or off the viewport.
bool PixelOf(const Mat4& viewProj, const Vec3& p, int& x, int& y) {
    const Vec4 c = viewProj * Vec4(p, 1.0f);
    if (c.w <= 1e-3f)
        return false;
    const float nx = c.x / c.w, ny = c.y / c.w;
    if (nx < -1.0f || nx >= 1.0f || ny < -1.0f || ny >= 1.0f)
        return false;
    x = kViewport.x + static_cast<int>((nx * 0.5f + 0.5f) * static_cast<float>(kViewport.width));
    y = kViewport.y + static_cast<int>((ny * 0.5f + 0.5f) * static_cast<float>(kViewport.height));
    return true;
}

bool Inside(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
            return true;
    return false;
}

TEST(ShadowFootprints, EveryShadowPointLiesInAFootprint) {
    struct Case {
        const char* what;
        Vec3 light;
        std::vector<WorldBox> casters;
        float floor;
    };
    const Case cases[] = {
        {"a hand over the ground, the light slanting",
         {0.3f, -1.0f, 0.5f},
         {{{-0.3f, 0.4f, 2}, {0.3f, 1.2f, 2.4f}}},
         0},
        {"straight down", {0, -1, 0}, {{{-0.3f, 0.4f, 2}, {0.3f, 1.2f, 2.4f}}}, 0},
        {"low from the side, at the screen's edge",
         {-1.0f, -0.3f, 0.2f},
         {{{3.0f, 0.5f, 4}, {3.5f, 1.5f, 4.5f}}},
         0},
        {"the track's edge, from behind the eye far ahead",
         {0.3f, -1.0f, 0.5f},
         {{{-4.2f, 0, -20}, {-3.8f, 0.4f, 150}}},
         0},
        {"opponents along the track, a floor below the ground",
         {0.2f, -0.8f, -0.4f},
         {{{-1, 0, 6}, {-0.4f, 1, 6.5f}},
          {{1, 0, 10}, {1.6f, 1, 10.5f}},
          {{-2, 0, 16}, {-1.4f, 1, 16.5f}},
          {{2, 0, 22}, {2.6f, 1, 22.5f}},
          {{0, 0, 30}, {0.6f, 1, 30.5f}}},
         -0.5f},
    };
    const Mat4 viewProj = TrackView();
    for (const Case& c : cases) {
        const ShadowCasters casters{c.casters, c.floor, 0.0f};
        const auto rects = ShadowFootprints(viewProj, c.light, casters, kViewport, 8);
        ASSERT_FALSE(rects.empty()) << c.what;
        const Vec3 dir = glm::normalize(c.light);
        int seen = 0;
        // Points through each box, each followed along the light to the floor: the receivers that can be
        // shadowed lie on the way.
        for (const WorldBox& b : c.casters)
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j)
                    for (int k = 0; k <= 40; ++k)
                        for (float along : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                            const Vec3 t(i / 4.0f, j / 4.0f, k / 40.0f);
                            const Vec3 p = b.lo + (b.hi - b.lo) * t;
                            const Vec3 shadow = p + dir * ((p.y - c.floor) / -dir.y * along);
                            int x = 0, y = 0;
                            if (!PixelOf(viewProj, shadow, x, y))
                                continue;
                            ++seen;
                            ASSERT_TRUE(Inside(rects, x, y)) << c.what << ": pixel " << x << ", " << y;
                        }
        EXPECT_GT(seen, 0) << c.what;
        int area = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect& r = rects[i];
            EXPECT_TRUE(r.width > 0 && r.height > 0 && r.x >= kViewport.x && r.y >= kViewport.y &&
                        r.x + r.width <= kViewport.x + kViewport.width &&
                        r.y + r.height <= kViewport.y + kViewport.height)
                << c.what;
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const PixelRect& o = rects[j];
                EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height &&
                             o.y < r.y + r.height)
                    << c.what << ": footprints " << i << " and " << j << " overlap";
            }
            area += r.width * r.height;
        }
        // Small casters leave most of the screen without a shadow to look up.
        EXPECT_LT(area, kViewport.width * kViewport.height / 2) << c.what;
    }
}

TEST(ShadowFootprints, NoneWithoutCastersAllWithALevelLightAndAtMostTheNumberAsked) {
    const Mat4 viewProj = TrackView();
    const WorldBox hand{{-0.3f, 0.4f, 2}, {0.3f, 1.2f, 2.4f}};
    EXPECT_TRUE(ShadowFootprints(viewProj, {0.3f, -1, 0.5f}, {{}, 0, 0}, kViewport, 8).empty());
    EXPECT_TRUE(ShadowFootprints(viewProj, {0.3f, -1, 0.5f}, {{hand}, 2.0f, 0}, kViewport, 8).empty())
        << "a caster wholly below every receiver";
    EXPECT_EQ(ShadowFootprints(viewProj, {1, -0.01f, 0}, {{hand}, 0, 0}, kViewport, 8),
              std::vector<PixelRect>{kViewport})
        << "a level light's shadows run on without end";
    std::vector<WorldBox> scattered;
    for (int i = 0; i < 40; ++i)
        scattered.push_back({{(i % 5) * 1.5f - 3.0f, 0, 3.0f + i}, {(i % 5) * 1.5f - 2.7f, 0.5f, 3.3f + i}});
    EXPECT_LE(ShadowFootprints(viewProj, {0.3f, -1, 0.5f}, {scattered, 0, 0}, kViewport, 3).size(), 3u);
}

// The floating box of the shadow fixture over its ground, the light as each case has it: the ground drawn as
// a receiver only (its shadow looked up inside the footprints) against the same ground casting a shadow too
// (looked up everywhere).
TEST(ShadowFootprints, AReceiverLooksAsItDoesWithTheShadowLookedUpEverywhere) {
    testsupport::TempDir data;
    StandardRuntime runtime(testsupport::PictureConfig("tests/fixtures/render/shadow", data));
    auto* render = runtime.GetSubsystem<RenderSubsystem>();
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(runtime.LoadMainScene());
    for (const Vec3 light : {Vec3(0, -1, 0), Vec3(0.6f, -1, 0.3f), Vec3(-1, -0.5f, -0.4f)}) {
        const auto draw = [&](bool groundReceivesOnly, const Vec3& boxAt) {
            return render->DrawNow([&](DrawList& list) {
                list.light.direction = light;
                for (MeshDraw& d : list.meshes) {
                    if (d.shape == MeshKind::Plane)
                        d.castsShadow = !groundReceivesOnly;
                    else
                        d.model[3] = Vec4(boxAt, 1.0f);
                }
            });
        };
        for (const Vec3 boxAt : {Vec3(0, 1.5f, 0), Vec3(-2.5f, 0.8f, 2)}) {
            const Image receiver = draw(true, boxAt), everywhere = draw(false, boxAt);
            ASSERT_EQ(receiver.rgba.size(), everywhere.rgba.size());
            int differing = 0, darker = 0;
            for (size_t i = 0; i < receiver.rgba.size(); i += 4) {
                int most = 0;
                for (size_t c = 0; c < 3; ++c)
                    most = std::max(most, std::abs(receiver.rgba[i + c] - everywhere.rgba[i + c]));
                differing += most > 2 ? 1 : 0;
                darker += receiver.rgba[i] < 100 ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << "light " << light.x << ", " << light.y << ", " << light.z;
            EXPECT_GT(darker, 200) << "the box's shadow shows";
        }
    }
}

} // namespace
} // namespace engine::gfx
