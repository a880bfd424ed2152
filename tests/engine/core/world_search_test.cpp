/*
 * Checks the world's typed searches against a plain walk over its objects. A random script
 * creates, parents, clones, toggles and destroys objects and components, and after each step
 * FindAll and FindFirst must agree with the walk, first without inactive objects and then with
 * them.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/core/world.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

class Searched : public engine::Component {};
class SearchedMore : public Searched {};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    // Searched is registered before SearchedMore, which names it as its base.
    reg.Register<Searched, engine::Component>("Formhand.Tests.Search.Searched", "Formhand.Tests");
    reg.Register<SearchedMore, Searched>("Formhand.Tests.Search.SearchedMore", "Formhand.Tests");
});

class WorldSearchTest : public testsupport::RuntimeTest {
protected:
    // What a search must give: every searchable object visited in creation order.
    std::vector<Searched*> Walk(bool includeInactive) {
        std::vector<Searched*> out;
        World().ForEachObject(includeInactive, [&](engine::SceneObject& o) {
            for (Searched* s : o.GetComponents<Searched>())
                out.push_back(s);
            return true;
        });
        return out;
    }
};

TEST_F(WorldSearchTest, SearchesFollowComponentsAndObjectsAsTheyComeAndGo) {
    // The fixed seed repeats the same script on each run, so the step number in a failure message
    // is enough to reproduce it.
    std::mt19937 rng(11);
    std::vector<engine::Handle<engine::SceneObject>> objects;
    for (int step = 0; step < 600; ++step) {
        // Handles are resolved afresh each step, because an earlier step may have destroyed the
        // object; those that give null are passed over.
        std::vector<engine::SceneObject*> alive;
        for (const auto& h : objects)
            if (engine::SceneObject* o = h.Get())
                alive.push_back(o);
        engine::SceneObject* some = alive.empty() ? nullptr : alive[rng() % alive.size()];
        // With nothing alive the choice is forced to 0, since the cases from 2 on dereference
        // `some`.
        switch (some ? rng() % 7 : 0) {
        case 0:
        case 1: // a new object, under another one now and then
            objects.emplace_back(
                World().CreateObject("o" + std::to_string(step), rng() % 3 ? nullptr : some));
            break;
        case 2:
            if (rng() % 2)
                some->AddComponent<Searched>();
            else
                some->AddComponent<SearchedMore>();
            break;
        case 3:
            if (Searched* s = some->GetComponent<Searched>())
                World().DestroyImmediate(s);
            break;
        case 4:
            World().DestroyImmediate(some);
            break;
        case 5:
            objects.emplace_back(World().Instantiate(*some));
            break;
        case 6:
            // Toggling changes what the active-only search may return without creating or
            // destroying a component.
            some->SetActive(!some->ActiveSelf());
            break;
        }
        for (bool includeInactive : {false, true}) {
            const std::vector<Searched*> expected = Walk(includeInactive);
            ASSERT_EQ(World().FindAll<Searched>(includeInactive), expected) << "step " << step;
            ASSERT_EQ(World().FindFirst<Searched>(includeInactive), expected.empty() ? nullptr : expected[0])
                << "step " << step;
        }
    }
}

} // namespace
