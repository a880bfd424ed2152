#include "engine/gfx/shadow_footprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine::gfx {
namespace {

// A box of normalised device coordinates, x and y from -1 to 1.
struct Box {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = -std::numeric_limits<float>::max(), y1 = -std::numeric_limits<float>::max();
};

// A box's corners where it starts and where it ends its sweep along the light.
using SweptCorners = std::array<Vec3, 16>;

// Grows `box` by the picture of the part in front of the eye of the convex hull of `points`: the points
// there, and where the segment between one there and one behind crosses into view.
void AddHull(const Mat4& viewProj, const SweptCorners& points, Box& box) {
    constexpr float kNear = 1e-3f;
    std::array<Vec4, std::tuple_size_v<SweptCorners>> clip;
    for (size_t i = 0; i < points.size(); ++i)
        clip[i] = viewProj * Vec4(points[i], 1.0f);
    const auto add = [&](const Vec4& c) {
        box.x0 = std::min(box.x0, c.x / c.w);
        box.y0 = std::min(box.y0, c.y / c.w);
        box.x1 = std::max(box.x1, c.x / c.w);
        box.y1 = std::max(box.y1, c.y / c.w);
    };
    for (size_t i = 0; i < clip.size(); ++i) {
        if (clip[i].w < kNear)
            continue;
        add(clip[i]);
        for (const Vec4& behind : clip)
            if (behind.w < kNear)
                add(glm::mix(clip[i], behind, (clip[i].w - kNear) / (clip[i].w - behind.w)));
    }
}

constexpr int kMostPieces = 32;

int Area(const PixelRect& r) {
    return r.width * r.height;
}

PixelRect Join(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

std::vector<PixelRect> ShadowFootprints(const Mat4& viewProj, const Vec3& lightDir,
                                        const ShadowCasters& casters, const PixelRect& viewport,
                                        size_t most) {
    if (casters.boxes.empty() || viewport.width <= 0 || viewport.height <= 0 || most == 0)
        return {};
    const std::vector<PixelRect> whole{viewport};
    const float length = glm::length(lightDir);
    if (length < 1e-6f)
        return whole;
    const Vec3 dir = lightDir / length;
    if (dir.y > -0.05f) // level or rising: the shadow runs on without end
        return whole;

    std::array<std::array<bool, kFootprintColumns>, kFootprintRows> cells{};
    SweptCorners corners;
    bool any = false;
    const auto mark = [&](const Vec3& lo, const Vec3& hi) {
        const float drop = hi.y - casters.floor; // from the box's top down to the floor
        if (drop < 0.0f)
            return; // wholly below every receiver
        const Vec3 sweep = dir * (drop / -dir.y);
        size_t n = 0;
        for (float x : {lo.x, hi.x})
            for (float y : {lo.y, hi.y})
                for (float z : {lo.z, hi.z}) {
                    corners[n++] = Vec3(x, y, z);
                    corners[n++] = Vec3(x, y, z) + sweep;
                }
        Box box;
        AddHull(viewProj, corners, box);
        const float x0 = std::max(box.x0, -1.0f), x1 = std::min(box.x1, 1.0f);
        const float y0 = std::max(box.y0, -1.0f), y1 = std::min(box.y1, 1.0f);
        if (x0 >= x1 || y0 >= y1)
            return; // off the screen
        // The pixel a point falls in, then the cell that pixel is in.
        const auto cell = [](float ndc, int pixels, int count) {
            const int pixel =
                std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * static_cast<float>(pixels))), 0,
                           pixels - 1);
            return pixel * count / pixels;
        };
        const int rowTo = cell(y1, viewport.height, kFootprintRows);
        const int columnTo = cell(x1, viewport.width, kFootprintColumns);
        for (int row = cell(y0, viewport.height, kFootprintRows); row <= rowTo; ++row)
            for (int column = cell(x0, viewport.width, kFootprintColumns); column <= columnTo; ++column)
                cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = true;
        any = true;
    };
    for (const WorldBox& caster : casters.boxes) {
        const Vec3 lo = caster.lo - Vec3(casters.margin), hi = caster.hi + Vec3(casters.margin);
        // A long box (the edge along a track) goes in pieces, so that its picture, which runs across the
        // screen, is not taken for the rectangle round it.
        const Vec3 size = hi - lo;
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
        const float across = std::max(std::max(size[(axis + 1) % 3], size[(axis + 2) % 3]), 0.5f);
        const int pieces =
            std::clamp(static_cast<int>(std::ceil(size[axis] / (2.0f * across))), 1, kMostPieces);
        for (int i = 0; i < pieces; ++i) {
            Vec3 pieceLo = lo, pieceHi = hi;
            pieceLo[axis] = lo[axis] + size[axis] * static_cast<float>(i) / static_cast<float>(pieces);
            pieceHi[axis] = lo[axis] + size[axis] * static_cast<float>(i + 1) / static_cast<float>(pieces);
            mark(pieceLo, pieceHi);
        }
    }
    if (!any)
        return {};

    // Cell edges in pixels: cell i holds the pixels p from edge(i) up to edge(i + 1), those with
    // p * count / pixels = i.
    const auto edgeX = [&](int i) {
        return viewport.x + (viewport.width * i + kFootprintColumns - 1) / kFootprintColumns;
    };
    const auto edgeY = [&](int i) {
        return viewport.y + (viewport.height * i + kFootprintRows - 1) / kFootprintRows;
    };
    // Runs along each row, joined with the run below that spans the same columns.
    struct Run {
        int first, last, topRow, bottomRow;
    };
    std::vector<Run> open, done;
    for (int row = 0; row < kFootprintRows; ++row) {
        std::vector<Run> next;
        for (int column = 0; column < kFootprintColumns;) {
            if (!cells[static_cast<size_t>(row)][static_cast<size_t>(column)]) {
                ++column;
                continue;
            }
            int last = column;
            while (last + 1 < kFootprintColumns &&
                   cells[static_cast<size_t>(row)][static_cast<size_t>(last + 1)])
                ++last;
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const Run& r) { return r.first == column && r.last == last; });
            if (same != open.end()) {
                next.push_back({column, last, same->topRow, row});
                open.erase(same);
            } else {
                next.push_back({column, last, row, row});
            }
            column = last + 1;
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());

    std::vector<PixelRect> rects;
    for (const Run& r : done)
        rects.push_back({edgeX(r.first), edgeY(r.topRow), edgeX(r.last + 1) - edgeX(r.first),
                         edgeY(r.bottomRow + 1) - edgeY(r.topRow)});
    // Joining two may make the joined one overlap a third, which is joined in turn.
    auto joinOverlaps = [&] {
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < rects.size() && !joined; ++i)
                for (size_t j = i + 1; j < rects.size() && !joined; ++j)
                    if (Overlap(rects[i], rects[j])) {
                        rects[i] = Join(rects[i], rects[j]);
                        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                        joined = true;
                    }
        }
    };
    while (rects.size() > most) {
        size_t bestI = 0, bestJ = 1;
        int bestGrowth = std::numeric_limits<int>::max();
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int growth = Area(Join(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        rects[bestI] = Join(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
        joinOverlaps();
    }
    return rects;
}

} // namespace engine::gfx
