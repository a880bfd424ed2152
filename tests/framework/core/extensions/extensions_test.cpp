/*
 * Checks the framework's small helpers for text, numbers, vectors, colours, lists and random draws
 * against literal results. Where a helper takes many kinds of input, a local table is looped over.
 * Float results are compared exactly where the arithmetic comes out the same, and through MaxDiff
 * with a limit of 1e-6 where normalising or turning may round. Random draws are checked by range,
 * by set of values or by repeating a seed, so no expectation depends on the sequence a generator
 * yields.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "framework/core/extensions/camera_x.h"
#include "framework/core/extensions/color_extensions.h"
#include "framework/core/extensions/list_x.h"
#include "framework/core/extensions/math_x.h"
#include "framework/core/extensions/random_x.h"
#include "framework/core/extensions/string_x.h"
#include "framework/core/extensions/vector_x.h"

namespace {

using namespace TovrinTools::Core::Extensions;

TEST(StringX, SeparateThousands) {
    const struct {
        int64_t value;
        const char* separator;
        const char* expected;
    } cases[] = {{1234567, ",", "1,234,567"},
                 {123456, " ", "123 456"},
                 {123456, ".", ".123.456"},
                 {-1234, ",", "-1,234"},
                 {0, ",", "0"},
                 {999, ",", "999"}};
    for (const auto& c : cases)
        EXPECT_EQ(StringX::SeparateThousands(c.value, c.separator), c.expected) << c.value;
}

// From 1000 up, the value is scaled down by thousands and cut, not rounded, to two decimals:
// 123456 is 123.456 thousands and gives "123.45K". Whole units lose their decimals ("1K"), while
// 1500 keeps both ("1.50K").
TEST(StringX, CompactNumbers) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {{0, "0"},          {0.5, "0,5"},        {12.25, "12,25"},   {999, "999"},
                 {1000, "1K"},      {1010, "1.01K"},     {1234, "1.23K"},    {1500, "1.50K"},
                 {12345, "12.34K"}, {123456, "123.45K"}, {1234567, "1.23M"}, {1000000000, "1B"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StringX::ToStringFormated(c.value), c.expected) << c.value;
        // Each value in the table is exact as a float, so the float overload has to give the same
        // text as the double one.
        EXPECT_EQ(StringX::ToStringFormated(static_cast<float>(c.value)), c.expected) << c.value;
        if (c.value == static_cast<int32_t>(c.value)) {
            EXPECT_EQ(StringX::ToStringFormated(static_cast<int32_t>(c.value)), c.expected) << c.value;
        }
    }
    EXPECT_EQ(StringX::Format("-999"), "-.99K");
    EXPECT_EQ(StringX::RenderTwoDecimals(-0.5), "-.5");
    EXPECT_EQ(StringX::RenderTwoDecimals(2.999), "3");
}

// The letters repeat with a period of five, and each full five adds one Q: 11 is two fives and a
// rest of 1, so K is followed by QQ.
TEST(StringX, Suffixes) {
    const struct {
        int n;
        const char* expected;
    } cases[] = {{1, "K"}, {2, "M"}, {3, "B"}, {4, "T"}, {5, "Q"}, {6, "KQ"}, {10, "QQ"}, {11, "KQQ"}};
    for (const auto& c : cases)
        EXPECT_EQ(StringX::GetSuffix(c.n), c.expected) << c.n;
}

TEST(MathX, DivisionDivisorsAndRemap) {
    int r = 0;
    // The quotient is cut towards zero and the remainder, returned through r, keeps the dividend's
    // sign: 3 * -2 + -1 is -7. Rounding down would give -3 and 2 instead.
    EXPECT_EQ(MathX::EuclidianDivision(-7, 3, r), -2);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(MathX::EuclidianDivision(7, 3, r), 2);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(MathX::PGCD(12, 18), 6);
    EXPECT_EQ(MathX::PGCD(7, 13), 1);
    EXPECT_EQ(MathX::Remap(5, 0, 10, 100, 200), 150);
    EXPECT_EQ(MathX::Remap(20, 0, 10, 100, 200), 200);
    EXPECT_EQ(MathX::Remap(-3, 0, 10, 100, 200), 100);
    // A source range of zero width has no fraction to compute, so the target's lower end is
    // expected instead of a division by zero.
    EXPECT_EQ(MathX::Remap(4, 2, 2, 100, 200), 100);
    EXPECT_TRUE(MathX::Inside(1, 1, 2));
    EXPECT_FALSE(MathX::Inside(std::nanf(""), 0, 2));
}

TEST(LayerMaskX, BitsWrapAtThirtyTwo) {
    EXPECT_TRUE(LayerMaskX::Contains(0b10, 1));
    // Layer numbers wrap at 32: 33 is 32 + 1 and tests the same bit as layer 1.
    EXPECT_TRUE(LayerMaskX::Contains(0b10, 33));
    EXPECT_FALSE(LayerMaskX::Contains(0b10, 2));
    EXPECT_TRUE(LayerMaskX::Contains(INT32_MIN, 31));
}

TEST(CameraX, CullingMask) {
    // A local type with nothing but cullingMask is enough, because the helpers are templates over
    // the camera type.
    struct Camera {
        int32_t cullingMask = 0;
    } cam;
    CameraX::LayerCullingShow(cam, 0b101);
    EXPECT_EQ(cam.cullingMask, 0b101);
    CameraX::LayerCullingHide(cam, 0b100);
    EXPECT_EQ(cam.cullingMask, 0b1);
    EXPECT_TRUE(CameraX::LayerCullingIncludes(cam, 0b11));
    cam.cullingMask = -1;
    EXPECT_FALSE(CameraX::LayerCullingIncludes(cam, INT32_MIN));
    EXPECT_FALSE(CameraX::LayerCullingIncludes(cam, "NoSuchLayer"));
    EXPECT_TRUE(CameraX::LayerCullingIncludes(cam, "Default"));
}

TEST(QuaternionX, AngleTolerance) {
    const engine::Quat q = engine::math::EulerToQuat({10, 20, 30});
    // A quaternion and its negative describe the same rotation, so they match even with a
    // tolerance of zero.
    EXPECT_TRUE(QuaternionX::IsEqualTo(q, -q, 0));
    const engine::Quat turned = q * engine::math::EulerToQuat({0, 5, 0});
    EXPECT_TRUE(QuaternionX::IsEqualTo(q, turned, 5.01f));
    EXPECT_TRUE(QuaternionX::IsEqualTo(q, turned, -5.01f));
    EXPECT_FALSE(QuaternionX::IsEqualTo(q, turned, 4.9f));
}

// The letters in each name say where v.x and v.y go, in that order, and the axis left out gets 0:
// ToVector3ZX puts 1 in z and 2 in x.
TEST(VectorX, ComponentsAndConversions) {
    const engine::Vec2 v{1, 2};
    const struct {
        engine::Vec3 got, expected;
    } cases[] = {{VectorX::ToVector3XY(v), {1, 2, 0}},
                 {VectorX::ToVector3YX(v), {2, 1, 0}},
                 {VectorX::ToVector3XZ(v), {1, 0, 2}},
                 {VectorX::ToVector3ZX(v), {2, 0, 1}},
                 {VectorX::ToVector3YZ(v), {0, 1, 2}},
                 {VectorX::ToVector3ZY(v), {0, 2, 1}},
                 {VectorX::WithY(engine::Vec3(1, 2, 3), 9), {1, 9, 3}}};
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(VectorX::ToVector2XZ({1, 2, 3}), engine::Vec2(1, 3));
    EXPECT_EQ(VectorX::Lerp({10, 20}, 2.0f), 20.0f);
    EXPECT_EQ(VectorX::Lerp({10, 20}, 0.25f), 12.5f);
}

TEST(CollisionX, Averages) {
    Collision c{{{{0, 0, 0}, {0, 2, 0}}, {{2, 4, 0}, {2, 0, 0}}}};
    EXPECT_LT(engine::math::MaxDiff(CollisionX::GetAverageNormal(c), glm::normalize(engine::Vec3(1, 1, 0))),
              1e-6f);
    EXPECT_EQ(CollisionX::GetAverageCenter(c), engine::Vec3(1, 2, 0));
    // Opposite normals add up to zero, which has no direction. The answer must be the zero vector,
    // not the NaN that dividing by a zero length would give.
    Collision opposed{{{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, -1, 0}}}};
    EXPECT_EQ(CollisionX::GetAverageNormal(opposed), engine::Vec3(0));
}

TEST(RectTransformX, Offsets) {
    engine::LayoutRect rt;
    // Each setter takes an inward distance from its own edge. Left and bottom reach OffsetMin
    // unchanged; right and top reach OffsetMax negated.
    RectTransformX::SetLeft(rt, 10);
    RectTransformX::SetRight(rt, 20);
    RectTransformX::SetTop(rt, 5);
    RectTransformX::SetBottom(rt, 7);
    EXPECT_EQ(rt.OffsetMin(), engine::Vec2(10, 7));
    EXPECT_EQ(rt.OffsetMax(), engine::Vec2(-20, -5));
}

TEST(ColorExtensions, HexAndChannels) {
    const engine::Color c = ColorExtensions::HexToColor("ff8000ignored");
    EXPECT_EQ(c, engine::Color(1, 128 / 255.0f, 0, 1));
    // The first pair is a blank and f, which reads as 15. The blank uses up one of the six
    // characters.
    EXPECT_EQ(ColorExtensions::HexToColor(" f0a0b"), engine::Color(15 / 255.0f, 10 / 255.0f, 11 / 255.0f, 1));
    EXPECT_THROW(ColorExtensions::HexToColor("ff80"), std::out_of_range);
    EXPECT_THROW(ColorExtensions::HexToColor("#ff8000"), std::invalid_argument);
    EXPECT_THROW(ColorExtensions::HexToColor("zz8000"), std::invalid_argument);
    EXPECT_EQ(ColorExtensions::WithColor({1, 1, 1, 0.5f}, {0.2f, 0.3f, 0.4f, 1}),
              engine::Color(0.2f, 0.3f, 0.4f, 0.5f));
    EXPECT_EQ(ColorExtensions::WithAlpha({1, 1, 1, 1}, 0.25f).a, 0.25f);
    const Texture2D t = ColorExtensions::ToTexture2D({1, 0, 0, 1}, 3, 2);
    EXPECT_EQ(t.pixels.size(), 6u);
    EXPECT_TRUE(t.applied);
}

TEST(ListX, PicksShufflesAndSets) {
    const std::vector<int> empty;
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto call : {+[](const std::vector<int>& l) { ListX::RandomIndex(l); },
                      +[](const std::vector<int>& l) { ListX::RandomItem(l, 3); },
                      +[](const std::vector<int>& l) { ListX::ShuffleRandomItem(l, 3); }}) {
        try {
            call(empty);
            ADD_FAILURE();
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Can't get a random item from an empty list !");
        }
    }
    EXPECT_THROW(ListX::FirstItem(empty), std::out_of_range);
    EXPECT_THROW(ListX::LastItem(empty), std::out_of_range);

    const std::vector<int> items{10, 20, 30, 40, 50};
    std::set<int> bag;
    // Five seeds must reach five different items; a repeat would leave the set with fewer entries.
    for (int seed = 0; seed < 5; ++seed)
        bag.insert(ListX::ShuffleRandomItem(items, seed));
    EXPECT_EQ(bag, (std::set<int>{10, 20, 30, 40, 50}));
    std::vector<int> a = items, b = items;
    ListX::Shuffle(a, 42);
    ListX::Shuffle(b, 42);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::multiset<int>(a.begin(), a.end()), std::multiset<int>(items.begin(), items.end()));
    EXPECT_EQ(ListX::RandomItem(items, 9), ListX::RandomItem(items, 9));

    // The 2 is already there, the first 3 is added and the second is then found, giving {1, 2, 2,
    // 3}. Removal takes out a single 2, not both.
    std::vector<int> list{1, 2, 2};
    ListX::AddIfNotContains(list, 2);
    ListX::AddIfNotContains(list, std::vector<int>{3, 3});
    ListX::RemoveIfContains(list, 2);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ListX::LastItem(list), 3);
}

TEST(RandomX, DrawsStayInTheirRanges) {
    RandomSource::Seed(7);
    const std::vector<int> unique = RandomX::GetRandomNumbers(3, 8, 7, true);
    // The range 3 to 7 holds five distinct values but seven are asked for, so the last two places
    // stay 0.
    EXPECT_EQ(std::set<int>(unique.begin(), unique.begin() + 5), (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(unique[5], 0);
    EXPECT_EQ(unique[6], 0);
    for (int v : RandomX::GetRandomNumbers(3, 8, 50, false))
        EXPECT_TRUE(v >= 3 && v < 8) << v;
    EXPECT_EQ(RandomX::PickRandomFromWeightedProbabilityArray({0, 0, 5, 0}), 2);
    EXPECT_THROW(RandomX::PickRandomFromWeightedProbabilityArray({}), std::out_of_range);
    for (int i = 0; i < 20; ++i) {
        // The first vector gives the lower limits with their signs turned, the second the upper
        // limits: x runs from -1 to 4.
        const engine::Vec3 v = RandomX::RandomVector3(engine::Vec3(1, 2, 3), engine::Vec3(4, 5, 6));
        EXPECT_TRUE(v.x >= -1 && v.x <= 4 && v.y >= -2 && v.y <= 5 && v.z >= -3 && v.z <= 6);
        // The rectangle is a centre and a size: 10 plus or minus half of 4 gives x from 8 to 12.
        const engine::Vec2 p = RectX::GetRandomPosition({10, 20, 4, 6});
        EXPECT_TRUE(p.x >= 8 && p.x <= 12 && p.y >= 17 && p.y <= 23);
    }
    const engine::Vec3 straight = RandomX::RandomVector3(engine::Vec3(0, 0, 1), 0.0f, false);
    EXPECT_LT(engine::math::MaxDiff(straight, {0, 0, 1}), 1e-6f);
    // With no spread, the negative last argument turns the ray round, and the direction keeps
    // length one instead of 2.
    const Ray ray = RandomX::RandomRay({1, 1, 1}, {0, 0, 1}, {0, 0}, -2.0f);
    EXPECT_LT(engine::math::MaxDiff(ray.direction, {0, 0, -1}), 1e-6f);
}

} // namespace
