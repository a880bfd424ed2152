#include "engine/physics/destruction.h"
#include "tests/engine/physics/physics_test_support.h"

using engine::Body;
using engine::Bomb;
using engine::Breakable;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

namespace {

class DestructionTest : public PhysicsTest {
protected:
    // A 3 x 3 block of small bricks standing on the ground at `position`, with no bodies yet.
    Breakable* MakeModel(const Vec3& position) {
        SceneObject* root = Make("Model", position);
        Breakable* model = root->AddComponent<Breakable>();
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                SceneObject* piece = World().CreateObject("Piece", root);
                piece->GetTransform().SetLocalPosition({(col - 1) * 0.31f, 0.15f + row * 0.31f, 0});
                piece->GetTransform().SetLocalScale(Vec3(0.3f));
            }
        return model;
    }
    Bomb* MakeBomb(const Vec3& position) {
        SceneObject* hand = Make("Hand", position);
        return hand->AddComponent<Bomb>();
    }
    static float MeanTravel(const Breakable& model, const std::vector<Vec3>& start) {
        float sum = 0;
        const auto pieces = model.Pieces();
        for (size_t i = 0; i < pieces.size(); ++i)
            sum += glm::length(pieces[i]->GetTransform().Position() - start[i]);
        return sum / static_cast<float>(pieces.size());
    }
    static std::vector<Vec3> Positions(const Breakable& model) {
        std::vector<Vec3> out;
        for (SceneObject* p : model.Pieces())
            out.push_back(p->GetTransform().Position());
        return out;
    }
};

TEST_F(DestructionTest, StrongerBombsScatterFartherAndTheWeakestBarelyMove) {
    const float strengths[] = {0.001f, 0.01f, 0.1f, 0.2f};
    std::vector<float> travel;
    for (float strength : strengths) {
        MakeGround();
        Breakable* model = MakeModel({0, 0, 0});
        const std::vector<Vec3> start = Positions(*model);
        Bomb* bomb = MakeBomb({0, 0.5f, -1.0f});
        bomb->SetStrength(strength);
        bomb->Explode();
        RunSteps(100);
        travel.push_back(MeanTravel(*model, start));
        for (SceneObject* o : World().RootObjects(World().ActiveScene()))
            World().DestroyImmediate(o);
    }
    EXPECT_LT(travel[0], 0.1f);
    EXPECT_LT(travel[1], 0.3f);
    EXPECT_GT(travel[2], 1.0f);
    EXPECT_GT(travel[3], travel[2]);
    EXPECT_GT(travel[3], 5.0f * travel[1]);
}

TEST_F(DestructionTest, PiecesHoldStillUntilABombBreaksThemAfterItsDelay) {
    Breakable* model = MakeModel({0, 2, 0}); // in the air: loose pieces would fall
    SceneObject* held = model->Pieces()[4];
    held->AddComponent<engine::BoxCollider>();
    held->AddComponent<Body>(); // a body from the level data is kept kinematic
    const std::vector<Vec3> start = Positions(*model);
    Bomb* bomb = MakeBomb({0, 2, -1});
    bomb->SetStrength(0.1f);
    bomb->Explode(0.2f);
    RunSteps(9);
    EXPECT_EQ(Positions(*model), start);
    EXPECT_FALSE(model->IsBroken());
    RunSteps(2);
    for (SceneObject* piece : model->Pieces()) {
        EXPECT_TRUE(model->IsBroken(*piece));
        ASSERT_NE(piece->GetComponent<Body>(), nullptr);
        EXPECT_FALSE(piece->GetComponent<Body>()->IsKinematic());
    }
    RunSteps(60);
    EXPECT_LT(model->Pieces()[4]->GetTransform().Position().y, start[4].y - 1.0f); // loose now, it falls
}

TEST_F(DestructionTest, OnlyUnbrokenPiecesWithinRangeBreak) {
    Breakable* near = MakeModel({0, 0, 0});
    Breakable* far = MakeModel({20, 0, 0});
    Bomb* bomb = MakeBomb({0, 0, -1});
    EXPECT_EQ(bomb->ExplodeNow(0.1f), 9);
    EXPECT_TRUE(near->IsBroken());
    EXPECT_FALSE(far->IsBroken());
    EXPECT_EQ(bomb->ExplodeNow(0.1f), 0); // already broken
}

TEST_F(DestructionTest, BrokenPiecesComeToRestOnTheGroundAndCanBeDeleted) {
    MakeGround();
    Breakable* model = MakeModel({0, 0, 0});
    MakeBomb({0, 0.3f, -0.8f})->ExplodeNow(0.2f);
    RunSteps(400);
    for (SceneObject* piece : model->Pieces()) {
        Body* body = piece->GetComponent<Body>();
        EXPECT_LT(glm::length(body->Velocity()), 0.05f);
        EXPECT_GT(piece->GetTransform().Position().y, 0.1f);
        EXPECT_LT(piece->GetTransform().Position().y, 0.5f);
    }
    const size_t bodies = Physics().BodyCount();
    World().Destroy(model->Pieces()[0]);
    RunSteps(1);
    EXPECT_EQ(Physics().BodyCount(), bodies - 1);
    World().Destroy(&model->Owner());
    RunSteps(1);
    EXPECT_EQ(Physics().BodyCount(), 0u);
}

// Two pieces that start one inside the other, as the segments of a jointed model do, and a box dropped on
// the second: pieces that meet are forced apart, pieces that pass through one another stay where the weak
// bomb left them. Either way each lands on the ground and the dropped box lands on the piece.
TEST_F(DestructionTest, PiecesThatPassThroughOneAnotherStillMeetTheGroundAndOtherBodies) {
    for (const bool collide : {true, false}) {
        SCOPED_TRACE(collide ? "pieces collide" : "pieces pass through one another");
        MakeGround();
        SceneObject* root = Make("Model", {0, 0, 0});
        Breakable* model = root->AddComponent<Breakable>();
        model->SetPiecesCollide(collide);
        for (const float x : {0.0f, 0.15f}) {
            SceneObject* piece = World().CreateObject("Piece", root);
            piece->GetTransform().SetLocalPosition({x, 0.15f, 0});
            piece->GetTransform().SetLocalScale(Vec3(0.3f));
        }
        SceneObject* box = Make("Box", {0.15f, 0.6f, 0});
        box->GetTransform().SetLocalScale(Vec3(0.2f));
        box->AddComponent<engine::BoxCollider>();
        box->AddComponent<Body>();
        MakeBomb({0, 0.15f, -1.0f})->ExplodeNow(0.001f);
        RunSteps(100);
        const auto pieces = model->Pieces();
        const float apart =
            glm::length(pieces[1]->GetTransform().Position() - pieces[0]->GetTransform().Position());
        if (collide)
            EXPECT_GT(apart, 0.25f);
        else
            EXPECT_LT(apart, 0.2f);
        for (SceneObject* piece : pieces) {
            EXPECT_EQ(piece->GetComponent<Body>()->LoosePiece(), !collide);
            EXPECT_GT(piece->GetTransform().Position().y, 0.1f);
        }
        EXPECT_GT(box->GetTransform().Position().y, 0.35f) << "the box rests on the piece under it";
        for (SceneObject* o : World().RootObjects(World().ActiveScene()))
            World().DestroyImmediate(o);
    }
}

TEST_F(DestructionTest, ABombWhoseHandWentAwayNeverGoesOff) {
    Breakable* model = MakeModel({0, 0, 0});
    Bomb* bomb = MakeBomb({0, 0, -1});
    bomb->Explode(0.2f);
    World().Destroy(&bomb->Owner());
    RunSteps(20);
    EXPECT_FALSE(model->IsBroken());
}

} // namespace
