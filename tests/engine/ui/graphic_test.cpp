/*
 * Checks how user-interface graphics turn their settings into what is drawn: text split into
 * styled runs, a filled and rounded image, the order of the draw list and the placement of a row's
 * children. The rich-text test calls the parser directly; the others build a canvas with objects
 * below it in the fixture's world and read the results back. Canvas y grows upwards, so an upper
 * edge has the larger y. The layout test steps the runtime before it reads positions.
 */
#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "engine/ui/effects.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Color;
using engine::TextRun;
using engine::Vec2;

// Leaving a tag restores the style outside it: in the nested case A is bold and red, while B keeps
// the bold but returns to white. An empty string gives no run at all, not one empty run.
TEST(RichText, TagsSplitTheTextIntoStyledRuns) {
    TextRun base;
    base.color = Color::White();
    base.size = 36;
    // Whatever a tag does not touch comes from base, so each expected run starts as a copy of it.
    auto run = [&](std::string text, bool bold, Color color, float size = 36, bool italic = false) {
        TextRun r = base;
        r.text = std::move(text);
        r.bold = bold;
        r.italic = italic;
        r.color = color;
        r.size = size;
        return r;
    };
    const Color red(1, 0, 0, 1);
    struct Case {
        std::string text;
        std::vector<TextRun> runs;
    };
    // Eight hex digits carry alpha last: 80 is 128, giving 128/255. A tag that is unknown or has
    // an unusable value stays in the text as written, as do the u tag, the colour #zz and the
    // sizes ., -3 and 1e99. A closing b tag with no bold open is dropped instead, and the text
    // around it remains one run.
    const Case cases[] = {
        {"Level 3", {run("Level 3", false, Color::White())}},
        {"Level <b>3</b>", {run("Level ", false, Color::White()), run("3", true, Color::White())}},
        {"<color=#FF0000>hot</color> cold", {run("hot", false, red), run(" cold", false, Color::White())}},
        {"<color=#FF000080>x</color>", {run("x", false, Color(1, 0, 0, 128.0f / 255.0f))}},
        {"<b><color=red>A</color>B</b>", {run("A", true, red), run("B", true, Color::White())}},
        {"<size=72>Big</size><i>it</i>",
         {run("Big", false, Color::White(), 72), run("it", false, Color::White(), 36, true)}},
        {"1 < 2 <u>and</b> <color=#zz>", {run("1 < 2 <u>and <color=#zz>", false, Color::White())}},
        {"<size=.>a<size=-3>b<size=1e99>c", {run("<size=.>a<size=-3>b<size=1e99>c", false, Color::White())}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::ParseRichText(c.text, base), c.runs);
    }
}

class GraphicTest : public RuntimeFixture {};

TEST_F(GraphicTest, APlainLabelShowsTagsAsWritten) {
    engine::SceneObject* canvas = MakeCanvas();
    auto* text = MakeRect("Label", canvas, {0, 0}, {100, 100})->AddComponent<engine::Text>();
    text->SetText("<b>7</b>");
    // Rich text is switched off after the text is set, so Runs has to reflect the setting in force
    // when it is read.
    text->SetRichText(false);
    ASSERT_EQ(text->Runs().size(), 1u);
    EXPECT_EQ(text->Runs()[0].text, "<b>7</b>");
    EXPECT_FALSE(text->Runs()[0].bold);
}

TEST_F(GraphicTest, FillAndCornersFollowTheImageSettings) {
    engine::SceneObject* canvas = MakeCanvas();
    auto* bar = MakeImage("Bar", canvas, {100, 100}, {500, 140})->GetComponent<engine::Image>();
    bar->SetImageType(engine::ImageType::Filled);
    struct FillCase {
        float set, stored, right;
    };
    // The bar is 400 wide from x 100, so a fill of 0.25 ends at 100 + 0.25 * 400 = 200. Amounts
    // outside 0 to 1 read back clamped: -0.05 becomes 0 and leaves no width, 1.5 becomes 1.
    for (const FillCase& c :
         {FillCase{0.25f, 0.25f, 200}, FillCase{-0.05f, 0, 100}, FillCase{1.5f, 1, 500}}) {
        bar->SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(bar->FillAmount(), c.stored);
        EXPECT_FLOAT_EQ(bar->DrawnRect().max.x, c.right);
    }
    // Corner radius times the pixels-per-unit multiplier, at most half the shorter side.
    struct CornerCase {
        float radius, multiplier, drawn;
    };
    // The bar is 40 high, so the limit is 20: 2 * 5 = 10 passes, while 10 * 10 = 100 is cut to 20.
    for (const CornerCase& c : {CornerCase{2, 5, 10}, CornerCase{2, 0.5f, 1}, CornerCase{10, 10, 20}}) {
        bar->SetCornerRadius(c.radius);
        bar->SetPixelsPerUnitMultiplier(c.multiplier);
        EXPECT_FLOAT_EQ(bar->DrawnCornerRadius(), c.drawn);
    }
}

// The canvas with sort order 5 is created first yet must come last, which tells sorting apart from
// creation order. A parent precedes its children, and its whole subtree precedes the next sibling,
// so Icon and Label come between Panel and Last.
TEST_F(GraphicTest, DrawOrderIsCanvasOrderThenHierarchyOrder) {
    engine::SceneObject* front = MakeCanvas(5);
    engine::SceneObject* back = MakeCanvas(0);
    MakeImage("Front", front, {0, 0}, {10, 10});
    engine::SceneObject* panel = MakeImage("Panel", back, {0, 0}, {10, 10});
    MakeImage("Icon", panel, {0, 0}, {10, 10});
    MakeRect("Label", panel, {0, 0}, {10, 10})->AddComponent<engine::Text>();
    // An inactive object and a disabled component are separate switches; either one keeps the
    // graphic out of the list.
    MakeImage("Hidden", back, {0, 0}, {10, 10})->SetActive(false);
    MakeImage("Off", back, {0, 0}, {10, 10})->GetComponent<engine::Image>()->SetEnabled(false);
    MakeImage("Last", back, {0, 0}, {10, 10});
    std::vector<std::string> names;
    for (const engine::UiDrawEntry& e : engine::CollectUiDrawList(W()))
        names.push_back(e.graphic->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Icon", "Label", "Last", "Front"}));
}

TEST_F(GraphicTest, AHorizontalLayoutGroupRowsItsChildrenInsideThePadding) {
    engine::SceneObject* canvas = MakeCanvas();
    engine::SceneObject* row = MakeRect("Row", canvas, {100, 100}, {500, 200});
    auto* group = row->AddComponent<engine::HorizontalLayoutGroup>();
    // The order is left, right, top, bottom: x runs from 100 + 10 to 500 - 20, y from 100 + 15 to
    // 200 - 5.
    group->SetPadding({10, 20, 5, 15});
    group->SetSpacing(10);
    engine::SceneObject* icon = MakeImage("Icon", row, {0, 0}, {50, 50});
    engine::SceneObject* text = MakeImage("Text", row, {0, 0}, {100, 30});
    // A centred pivot on one child checks that the group places corners rather than pivots.
    text->EnsureRect().pivot = {0.5f, 0.5f};
    // Being inactive, this child must take neither width nor spacing; counted, it would push the
    // row far past the inner area.
    MakeImage("Gone", row, {0, 0}, {500, 500})->SetActive(false);

    struct Case {
        engine::TextAlignment alignment;
        Vec2 iconMin, textMin;
    };
    // Inner area: x 110..480, y 115..195; the row is 160 wide.
    const Case cases[] = {
        {engine::TextAlignment::UpperLeft, {110, 145}, {170, 165}},
        {engine::TextAlignment::MiddleCenter, {215, 130}, {275, 140}},
        {engine::TextAlignment::LowerRight, {320, 115}, {380, 115}},
    };
    // Icon 50, gap 10 and text 100 make the 160. Centred, the row starts at 110 + (370 - 160) / 2
    // = 215, and each child is centred by its own height: the icon at 115 + (80 - 50) / 2 = 130,
    // the text at 115 + (80 - 30) / 2 = 140.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        group->SetChildAlignment(c.alignment);
        Rt().Step();
        EXPECT_EQ(engine::ui::WorldRect(*icon).min, c.iconMin);
        EXPECT_EQ(engine::ui::WorldRect(*text).min, c.textMin);
    }
}

} // namespace
} // namespace uitest
