/*
 * Checks the perspective button's motion, callbacks, settings and shine against the widgets
 * fixture scene. Some tests send pointer events through the whole runtime, others call the
 * button's methods directly and read the pieces it controls. Starting the fixture runs no frame,
 * so the first Step in a test is also the one that runs OnFirstFrame, which sets the target and
 * restarts the shine. Values that a test wants to survive have to be set with that in mind.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/rect.h"
#include "tests/ui/widget_fixture.h"

namespace {

using engine::Color;
using engine::InputEventKind;

class PerspectiveButtonTest : public uitest::WidgetTest {};

// The tolerance absorbs float rounding in products such as 0.2 * 0.25.
void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what;
}

TEST_F(PerspectiveButtonTest, ANewButtonHasTheDefaultSettings) {
    // Made outside any world, so no scene data or callback has touched the values.
    formhand::ui::PerspectiveButton fresh;
    EXPECT_EQ(fresh.color, Color::White());
    EXPECT_EQ(fresh.darkenRatio, 0.5f);
    EXPECT_EQ(fresh.height, 10.0f);
    EXPECT_EQ(fresh.roundness, 10.0f);
    EXPECT_EQ(fresh.speed, 1.0f);
    EXPECT_EQ(fresh.ratio, 0.0f);
    EXPECT_EQ(fresh.outlineColor, Color::White());
    EXPECT_EQ(fresh.outlineWidth, 10.0f);
    EXPECT_EQ(fresh.content, "...");
    EXPECT_EQ(fresh.icon, "");
    EXPECT_EQ(fresh.padding, 10);
    EXPECT_EQ(fresh.spacing, 10);
    EXPECT_FALSE(fresh.legacy);
    EXPECT_FALSE(fresh.shinyAtStart);
    EXPECT_EQ(fresh.shinyDuration, 0.25f);
    EXPECT_EQ(fresh.shinyDelay, 0.5f);
}

// ratio += (target - ratio) * clamp(frameTime * speed, 0, 1), from 0 towards 1 after the first frame.
TEST_F(PerspectiveButtonTest, TheFaceApproachesItsTargetByFrameTimeTimesSpeed) {
    struct Case {
        float frameDelta;
        float speed;
        float afterOne, afterTwo;
    };
    const float f = 1.0f / 60.0f;
    // At 0.25 s and speed 2 the factor is 0.5: the ratio goes 0, 0.5, then 0.5 + 0.5 * 0.5 = 0.75.
    // At 0.5 s and speed 3 the factor 1.5 is clamped to 1, so the face lands on its target without
    // overshooting.
    const Case cases[] = {
        {f, 1.0f, f, f + (1.0f - f) * f}, {f, 60.0f, 1.0f, 1.0f},     {0.5f, 2.0f, 1.0f, 1.0f},
        {0.5f, 3.0f, 1.0f, 1.0f},         {0.25f, 2.0f, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        Start(c.frameDelta);
        // The expected values count from 0, whatever ratio the scene gives the button.
        button->ratio = 0.0f;
        button->speed = c.speed;
        runtime->Step();
        EXPECT_NEAR(button->ratio, c.afterOne, 1e-6f) << c.frameDelta << " s at speed " << c.speed;
        EXPECT_NEAR(FaceY(), c.afterOne * button->height, 1e-4f);
        runtime->Step();
        EXPECT_NEAR(button->ratio, c.afterTwo, 1e-6f) << c.frameDelta << " s at speed " << c.speed;
    }
}

TEST_F(PerspectiveButtonTest, PressingSinksTheFaceAndReleasingOffTheButtonRaisesIt) {
    // Lets the face rise fully first, so that the press has the whole distance to sink.
    runtime->RunFrames(30);
    ASSERT_NEAR(button->ratio, 1.0f, 1e-3f);
    Pointer(InputEventKind::PointerMove, kOnButton);
    Pointer(InputEventKind::PointerDown, kOnButton);
    EXPECT_TRUE(button->isDown);
    EXPECT_EQ(button->target, 0.0f);
    runtime->RunFrames(60);
    EXPECT_NEAR(button->ratio, 0.0f, 1e-3f);
    EXPECT_NEAR(FaceY(), 0.0f, 0.05f);
    // The shadow's offset is minus the ratio times the height, so it vanishes together with the
    // lift.
    EXPECT_NEAR(button->shadow->EffectDistance().y, 0.0f, 0.05f) << "no side shows when pressed";
    // Leaving before the release means the relay skips `up`; the face rises again because the
    // button listens to `released`.
    Pointer(InputEventKind::PointerMove, kOffButton);
    Pointer(InputEventKind::PointerUp, kOffButton);
    EXPECT_FALSE(button->isDown);
    EXPECT_EQ(button->target, 1.0f);
}

TEST_F(PerspectiveButtonTest, CallbacksFireOnceAndMayArmTheNextOne) {
    std::vector<std::string> heard;
    button->down = [&] { heard.push_back("down"); };
    button->up = [&] {
        heard.push_back("up");
        // Arming from inside the running callback works because Released has already moved that
        // callback out and cleared the member.
        button->up = [&] { heard.push_back("second up"); };
    };
    // The first round gives "down" and "up", the second finds just the newly armed `up`, and the
    // third finds nothing to call.
    for (int i = 0; i < 3; ++i) {
        button->Press();
        button->Released();
    }
    button->Down();
    button->Up();
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "second up"}));
}

TEST_F(PerspectiveButtonTest, PressAndReleasedStillFireInTheStateAlreadyReached) {
    int downs = 0;
    // With the button already down, the Down inside Press changes nothing, yet Press still runs
    // the callback.
    button->Down();
    button->down = [&] { ++downs; };
    button->Press();
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(button->isDown);
}

TEST_F(PerspectiveButtonTest, TheTextShowsExactlyTheLabelThatLegacyChooses) {
    struct Case {
        bool legacy;
        const char* text;
        bool richShown, plainShown;
    };
    const Case cases[] = {{false, "Go", true, false},
                          {true, "Go", false, true},
                          {false, "", false, false},
                          {true, "", false, false}};
    for (const Case& c : cases) {
        button->legacy = c.legacy;
        button->SetText(c.text);
        EXPECT_EQ(button->content, c.text);
        EXPECT_EQ(button->text->Owner().ActiveSelf(), c.richShown) << c.legacy << " '" << c.text << "'";
        EXPECT_EQ(button->textLegacy->Owner().ActiveSelf(), c.plainShown)
            << c.legacy << " '" << c.text << "'";
        // For an empty text neither label is given the string, so there is no shown label to
        // compare.
        const engine::Text* shown = c.richShown    ? button->text.Get()
                                    : c.plainShown ? button->textLegacy.Get()
                                                   : nullptr;
        if (shown) {
            EXPECT_EQ(shown->GetText(), c.text);
        }
    }
}

TEST_F(PerspectiveButtonTest, TheSideColourIsTheColourDarkenedAndOpaque) {
    struct Case {
        Color color;
        float darken;
        Color side;
    };
    // In the second row 0.8 * 0.25 gives 0.2 for blue, and the face's alpha of 0.5 becomes 1 on
    // the side.
    const Case cases[] = {{Color(1, 0.5f, 0, 1), 0.5f, Color(0.5f, 0.25f, 0, 1)},
                          {Color(0.2f, 0.4f, 0.8f, 0.5f), 0.25f, Color(0.05f, 0.1f, 0.2f, 1)},
                          {Color(1, 1, 1, 1), 0.0f, Color(0, 0, 0, 1)}};
    for (const Case& c : cases) {
        button->darkenRatio = c.darken;
        button->SetColor(c.color);
        ExpectColor(button->color, c.color, "stored");
        ExpectColor(button->background->GetColor(), c.color, "face");
        ExpectColor(button->shadowFill->GetColor(), c.side, "side strip");
        ExpectColor(button->shadow->EffectColor(), c.side, "side shadow");
    }
}

TEST_F(PerspectiveButtonTest, RefreshAppliesTheSettingsToThePieces) {
    // Plain assignments reach no piece by themselves; SetSpacing below ends in Refresh, which
    // applies them all.
    button->padding = 7;
    button->roundness = 4;
    button->outlineWidth = 0;
    button->icon = "Star.png";
    button->SetSpacing(12);
    EXPECT_EQ(button->layout->GetPadding(), (engine::Padding{7, 7, 7, 7}));
    EXPECT_EQ(button->layout->Spacing(), 12.0f);
    EXPECT_EQ(button->background->PixelsPerUnitMultiplier(), 4.0f);
    EXPECT_FALSE(button->outlineImage->Enabled());
    EXPECT_TRUE(button->iconImage->Owner().ActiveSelf());
    EXPECT_EQ(button->iconImage->Sprite(), "Star.png");
    button->outlineWidth = 5;
    button->SetIcon("");
    // SetIcon takes effect at once, but the new outline width needs Refresh to enable the image
    // again.
    button->Refresh();
    EXPECT_TRUE(button->outlineImage->Enabled());
    EXPECT_FLOAT_EQ(button->outlineImage->PixelsPerUnitMultiplier(), 4.0f * 0.9f);
    EXPECT_FALSE(button->iconImage->Owner().ActiveSelf());
}

TEST_F(PerspectiveButtonTest, TheOutlineReachesBeyondTheButtonAndOverTheRaisedFace) {
    button->outlineWidth = 10;
    // Half raised, the outline extends 10 units past the button on each side, plus half of
    // `height` at the top.
    button->Set(0.5f);
    engine::ui::SyncAllRects(runtime->GetWorld());
    const engine::CanvasRect self = engine::ui::CurrentWorldRect(*button->self);
    const engine::CanvasRect outline = engine::ui::CurrentWorldRect(*button->outlineRT);
    EXPECT_NEAR(outline.min.x, self.min.x - 10, 0.6f);
    EXPECT_NEAR(outline.max.x, self.max.x + 10, 0.6f);
    EXPECT_NEAR(outline.min.y, self.min.y - 10, 0.6f);
    EXPECT_NEAR(outline.max.y, self.max.y + 10 + 0.5f * button->height, 0.6f);
}

// Shown for shinyDuration, hidden for shinyDelay: with the defaults, shown again 0.75 s after it started.
TEST_F(PerspectiveButtonTest, TheShineSweepsAndRestsInACycleOfThreeQuartersOfASecond) {
    button->shinyDuration = 0.25f;
    button->shinyDelay = 0.5f;
    // Runs OnFirstFrame before the shine starts; its own call to Shiny would otherwise override
    // the one below.
    runtime->Step();
    button->Shiny(true);
    const double start = runtime->GetTime().unscaledTime;
    std::vector<double> changes;
    bool shown = button->shinyRT->ActiveSelf();
    EXPECT_TRUE(shown);
    const float width = engine::ui::RectSize(*button->self).x;
    // Lies below any position of the stripe, so the first comparison passes.
    float lastX = -1e9f;
    // 100 frames of 1/60 s last about 1.67 s, enough for the fourth change at 1.5 s.
    for (int frame = 0; frame < 100; ++frame) {
        runtime->Step();
        const bool now = button->shinyRT->ActiveSelf();
        // Taken before the change is recorded, because the stripe still moves to its end position
        // in the frame that hides it.
        const bool firstSweep = changes.empty(); // this frame included, when the sweep ends in it
        if (now != shown)
            changes.push_back(runtime->GetTime().unscaledTime - start);
        shown = now;
        if (firstSweep) {
            const float x = button->shinyRT->GetTransform().LocalPosition().x;
            EXPECT_GT(x, lastX) << "the stripe moves one way";
            EXPECT_GE(x, -0.6f * width - 1e-3f);
            EXPECT_LE(x, 0.6f * width + 1e-3f);
            lastX = x;
        }
    }
    const double frame = 1.0 / 60.0;
    ASSERT_GE(changes.size(), 4u);
    // Hidden after the 0.25 s sweep, shown after the 0.5 s rest, then both once more. Each may be
    // off by about one frame.
    const double expected[] = {0.25, 0.75, 1.0, 1.5};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(changes[i], expected[i], frame * 1.01) << "change " << i;
    EXPECT_NEAR(lastX, 0.6f * width, 1e-3f) << "the sweep ends at the right edge";
    button->Shiny(false);
    // One second exceeds the 0.5 s rest, so a cycle still running would have shown the stripe
    // again.
    runtime->RunFrames(60);
    EXPECT_FALSE(button->shinyRT->ActiveSelf());
    EXPECT_FALSE(button->isShiny);
}

// With no references set, OnCreate requests the component's destruction but carries on to add the
// relay. The handle stays valid until the next Step carries the request out.
TEST_F(PerspectiveButtonTest, AButtonWithoutItsFaceRemovesItselfAtTheEndOfTheFrame) {
    engine::World& world = runtime->GetWorld();
    engine::SceneObject* o = world.CreateObject("Bare");
    o->SetActive(false);
    auto* bare = o->AddComponent<formhand::ui::PerspectiveButton>();
    const engine::Handle<formhand::ui::PerspectiveButton> handle(bare);
    o->SetActive(true);
    EXPECT_TRUE(handle) << "still there during the frame";
    EXPECT_TRUE(o->GetComponent<formhand::ui::ButtonEventTrigger>()) << "the relay is added all the same";
    runtime->Step();
    EXPECT_FALSE(handle);
}

} // namespace
