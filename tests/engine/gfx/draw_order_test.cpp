// The order of the opaque objects: front to back by the far side of each.
#include "engine/gfx/draw_order.h"

#include <gtest/gtest.h>

namespace engine::gfx {
namespace {

TEST(DrawOrderTest, NearestFarSideFirstTheGroundLastEqualDepthsInListOrder) {
    // The eye at the origin looking along +z (the identity view), and from behind, turned round.
    const Mat4 ahead(1.0f);
    const Mat4 turned = glm::rotate(Mat4(1.0f), glm::radians(180.0f), Vec3(0, 1, 0));
    struct Case {
        const char* what;
        Mat4 view;
        std::vector<DrawBounds> bounds;
        std::vector<uint32_t> order;
    };
    const Case cases[] = {
        {"far, near, middle", ahead, {{{0, 0, 9}, 0.5f}, {{0, 0, 2}, 0.5f}, {{1, 0, 5}, 0.5f}}, {1, 2, 0}},
        {"the ground under them all comes last",
         ahead,
         {{{0, -0.5f, 10}, 40.0f}, {{0, 0, 3}, 0.5f}, {{0, 0, 12}, 1.0f}},
         {1, 2, 0}},
        {"equal depths keep the list's order", ahead, {{{-1, 0, 4}, 1.0f}, {{1, 0, 4}, 1.0f}}, {0, 1}},
        {"seen the other way round", turned, {{{0, 0, 9}, 0.5f}, {{0, 0, 2}, 0.5f}}, {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> order{7, 7, 7, 7, 7};
        OrderFrontToBack(c.view, c.bounds, order);
        EXPECT_EQ(order, c.order) << c.what;
    }
}

} // namespace
} // namespace engine::gfx
