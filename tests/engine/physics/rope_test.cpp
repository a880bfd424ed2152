#include "engine/diag/log.h"
#include "engine/physics/rope.h"
#include "tests/engine/physics/physics_test_support.h"

using engine::Rope;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

namespace {

class RopeTest : public PhysicsTest {
protected:
    // A rope between two posts 4 units apart, 5 units up.
    Rope* MakeRope(int elements) {
        SceneObject* left = Make("LeftPost", {-2, 5, 0});
        SceneObject* right = Make("RightPost", {2, 5, 0});
        SceneObject* o = World().CreateObject("Rope");
        o->SetActive(false);
        Rope* rope = o->AddComponent<Rope>();
        rope->SetAnchors(left, Vec3(0.0f), right, Vec3(0.0f));
        SetElements(*rope, elements);
        o->SetActive(true);
        return rope;
    }
    static void SetElements(Rope& rope, int elements) {
        // Through the registry, the way level data sets it.
        engine::LoadContext ctx;
        const auto* type = engine::TypeRegistry::Instance().Of<Rope>();
        engine::LoadFields(&rope, *type, engine::Json{{"_elements", elements}}, ctx);
    }
};

TEST_F(RopeTest, TornRopeHangsInTwoHalvesFromItsAnchors) {
    struct Case {
        int elements;
        int tear;
    };
    for (const Case c : {Case{7, 3}, Case{8, 4}, Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(std::to_string(c.elements) + " elements torn at " + std::to_string(c.tear));
        Rope* rope = MakeRope(c.elements);
        ASSERT_EQ(rope->ElementCount(), c.elements);
        RunSteps(100);
        std::vector<Vec3> nodes = rope->NodePositions();
        ASSERT_EQ(nodes.size(), static_cast<size_t>(c.elements + 1));
        const float rest = 4.0f / static_cast<float>(c.elements);
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            EXPECT_LT(glm::length(nodes[i + 1] - nodes[i]), rest * 1.3f) << "element " << i << " whole";

        ASSERT_TRUE(rope->TearAt(c.tear));
        EXPECT_TRUE(rope->Elements()[c.tear].torn);
        rope->RebuildConstraints(); // as the rope obstacle asks; the tear stays
        RunSteps(250);
        nodes = rope->NodePositions();
        EXPECT_EQ(nodes.front(), Vec3(-2, 5, 0));
        EXPECT_EQ(nodes.back(), Vec3(2, 5, 0));
        // Each free end hangs below its own anchor, about its half's length down.
        const Vec3 leftEnd = nodes[c.tear], rightEnd = nodes[c.tear + 1];
        const float leftLength = rest * static_cast<float>(c.tear);
        const float rightLength = rest * static_cast<float>(c.elements - c.tear - 1);
        EXPECT_NEAR(leftEnd.x, -2.0f, 0.3f);
        EXPECT_NEAR(rightEnd.x, 2.0f, 0.3f);
        EXPECT_NEAR(leftEnd.y, 5.0f - leftLength, 0.2f * leftLength + 0.05f);
        EXPECT_NEAR(rightEnd.y, 5.0f - rightLength, 0.2f * rightLength + 0.05f);
        World().DestroyImmediate(&rope->Owner());
    }
}

TEST_F(RopeTest, TheHalvesSwingAfterTheTearAndFollowAMovingAnchor) {
    Rope* rope = MakeRope(6);
    RunSteps(50);
    rope->TearAt(3);
    RunSteps(5);
    // Falling from the line, the free ends swing in towards their anchors.
    EXPECT_GT(glm::length(rope->NodePositions()[3] - rope->NodePositions()[2]), 0.1f);
    SceneObject* right = World().FindObject("RightPost");
    right->GetTransform().SetPosition({3, 6, 1});
    RunSteps(1);
    EXPECT_EQ(rope->NodePositions().back(), Vec3(3, 6, 1));
    EXPECT_EQ(rope->EndPosition(), Vec3(3, 6, 1));
    // An anchor that goes away leaves its end where it was.
    World().DestroyImmediate(right);
    RunSteps(5);
    EXPECT_EQ(rope->NodePositions().back(), Vec3(3, 6, 1));
}

TEST_F(RopeTest, ARopeAtRestSleepsAndWakesWhenItTearsOrAnEndMoves) {
    Rope* rope = MakeRope(8);
    RunSteps(400); // sags and settles
    ASSERT_TRUE(rope->IsSleeping());
    const std::vector<Vec3> resting = rope->NodePositions();
    RunSteps(20);
    EXPECT_EQ(rope->NodePositions(), resting);
    rope->TearAt(4);
    RunSteps(5);
    EXPECT_FALSE(rope->IsSleeping());
    EXPECT_GT(glm::length(rope->NodePositions()[4] - resting[4]), 0.01f); // the halves fall
    RunSteps(600);
    ASSERT_TRUE(rope->IsSleeping());
    World().FindObject("RightPost")->GetTransform().SetPosition({3, 6, 1});
    RunSteps(1);
    EXPECT_FALSE(rope->IsSleeping());
    EXPECT_EQ(rope->NodePositions().back(), Vec3(3, 6, 1));
}

TEST_F(RopeTest, TearingOutsideTheRopeChangesNothing) {
    Rope* rope = MakeRope(4);
    engine::LogCapture log;
    for (int index : {-1, 4, 100})
        EXPECT_FALSE(rope->TearAt(index));
    EXPECT_FALSE(rope->IsTorn());
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 3u);
}

TEST_F(RopeTest, ATornRopeStaysTornWhenItIsSwitchedOffAndOn) {
    Rope* rope = MakeRope(5);
    rope->TearAt(2);
    rope->Owner().SetActive(false);
    EXPECT_TRUE(rope->NodePositions().empty());
    rope->Owner().SetActive(true);
    RunSteps(200);
    const auto nodes = rope->NodePositions();
    EXPECT_TRUE(rope->Elements()[2].torn);
    EXPECT_GT(glm::length(nodes[3] - nodes[2]), 1.0f);
}

} // namespace
