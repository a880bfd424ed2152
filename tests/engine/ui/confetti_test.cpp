// Confetti: its pieces fill the upper part of its rectangle when shown, flutter down and are gone below it;
// the same seed scatters the same pieces; it never takes the pointer from what lies beneath.
#include "engine/ui/confetti.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

class ConfettiTest : public testing::Test {
protected:
    ConfettiTest() : rt(Config()) {}
    static RuntimeConfig Config() {
        RuntimeConfig cfg;
        cfg.dataDir = testing::TempDir() + "formhand-confetti";
        return cfg;
    }
    // Confetti over the whole canvas, shown after one frame of layout.
    Confetti& Show() {
        SceneObject* canvas = rt.GetWorld().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject* o = rt.GetWorld().CreateObject("Confetti");
        o->GetTransform().SetParent(canvas, false);
        LayoutRect& rect = o->EnsureRect();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        o->SetActive(false);
        auto* confetti = o->AddComponent<Confetti>();
        rt.Step();
        o->SetActive(true);
        return *confetti;
    }
    Runtime rt;
};

TEST_F(ConfettiTest, PiecesFillTheUpperPartWhenShownFallAndAreGoneBelow) {
    Confetti& confetti = Show();
    EXPECT_FALSE(confetti.RaycastTarget());
    const CanvasRect area = confetti.ScreenRect();
    ASSERT_GT(area.Height(), 1000.0f);
    const std::vector<Confetti::Piece> first = confetti.Pieces();
    ASSERT_EQ(static_cast<int>(first.size()), confetti.Count());
    for (const Confetti::Piece& p : first) {
        EXPECT_GE(p.at.y, area.min.y + 0.35f * area.Height());
        EXPECT_GE(p.at.x, area.min.x);
        EXPECT_LE(p.at.x, area.max.x);
    }
    EXPECT_EQ(confetti.Drawn().size(), first.size());
    confetti.Advance(0.5f);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_LT(confetti.Pieces()[i].at.y, first[i].at.y) << i;
    confetti.Advance(30.0f);
    EXPECT_TRUE(confetti.Pieces().empty()) << "all fallen out of the rectangle";

    // Shown again: the same pieces in the same places.
    confetti.Owner().SetActive(false);
    confetti.Owner().SetActive(true);
    ASSERT_EQ(confetti.Pieces().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(confetti.Pieces()[i].at, first[i].at) << i;
}

} // namespace
} // namespace engine
