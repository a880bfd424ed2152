/*
 * Exercises the type registry and the loading and saving of described fields. Most tests build a
 * small registry of their own, register classes in a chosen order, and check either the resulting
 * type information or the text of the error thrown; a refused registration must leave no trace.
 * The field tests pass JSON through a described type to show how current keys and old aliases are
 * treated. One test reads the project's own source text to hold field keys to the member names,
 * and the last ones load scene data in a running engine.
 */
#include "engine/core/type_registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/physics/body.h"
#include "engine/scene/scene_loader.h"
#include "tests/support/runtime_fixture.h"

namespace registry_test {

using testing::AllOf;
using testing::HasSubstr;

// Classes that only these tests register, each in a registry of its own.
struct Hand : engine::Component {};
struct Player : Hand {};
struct Opponent : Hand {};
namespace game {
struct Rope : engine::Component {};
} // namespace game
struct Rope : engine::Component {};

// A registry with the engine's roots, as every layer's registration finds it.
struct Registry {
    engine::TypeRegistry reg;
    Registry() {
        // Object goes first, because a class whose base is not registered yet is refused.
        reg.Register<engine::Object>("Formhand.Engine.Object", "Formhand.Engine");
        reg.Register<engine::Component, engine::Object>("Formhand.Engine.Component", "Formhand.Engine");
    }
};

// The message of the std::logic_error that `run` throws; empty when it throws none.
std::string ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::logic_error& e) {
        // Only logic_error is turned into text; any other exception passes through and fails the
        // calling test.
        return e.what();
    }
    return "";
}

TEST(TypeRegistryTest, ConflictingRegistrationsFailNamingBothClasses) {
    struct Case {
        const char* name;
        std::function<void(engine::TypeRegistry&)> run;
        std::vector<std::string> named; // what the message names
    };
    // The last registration in each row is the one that fails, and the message has to name the
    // class being added and, where there is one, the entry it collides with. Player2 clashes by
    // class although its full name is new; the two Ropes clash by short name although their full
    // names differ.
    const Case cases[] = {
        {"a derived class before its base",
         [](engine::TypeRegistry& reg) {
             reg.Register<Player, Hand>("Formhand.Game.Player", "Formhand.Game");
         },
         {"\"Formhand.Game.Player\" (registry_test::Player)", "registry_test::Hand", "not registered yet"}},
        {"the same class twice under one name",
         [](engine::TypeRegistry& reg) {
             reg.Register<Hand, engine::Component>("Formhand.Game.Hand", "Formhand.Game");
             reg.Register<Hand, engine::Component>("Formhand.Game.Hand", "Formhand.Game");
         },
         {"registry_test::Hand", "registered already, as \"Formhand.Game.Hand\""}},
        {"the same class twice under another name and base",
         [](engine::TypeRegistry& reg) {
             reg.Register<Hand, engine::Component>("Formhand.Game.Hand", "Formhand.Game");
             reg.Register<Player, Hand>("Formhand.Game.Player", "Formhand.Game");
             reg.Register<Player, engine::Component>("Formhand.Game.Player2", "Formhand.Game");
         },
         {"\"Formhand.Game.Player2\" (registry_test::Player) below Formhand.Engine.Component",
          "as \"Formhand.Game.Player\" below Formhand.Game.Hand"}},
        {"two classes under one full name",
         [](engine::TypeRegistry& reg) {
             reg.Register<Player, engine::Component>("Formhand.Game.Hand", "Formhand.Game");
             reg.Register<Opponent, engine::Component>("Formhand.Game.Hand", "Formhand.Game");
         },
         {"\"Formhand.Game.Hand\" (registry_test::Opponent)",
          "\"Formhand.Game.Hand\" (registry_test::Player)"}},
        {"two classes with one short name",
         [](engine::TypeRegistry& reg) {
             reg.Register<Rope, engine::Component>("Formhand.Engine.Rope", "Formhand.Engine");
             reg.Register<game::Rope, engine::Component>("Formhand.Game.Rope", "Formhand.Game");
         },
         {"\"Formhand.Game.Rope\" (registry_test::game::Rope)", "short name \"Rope\"",
          "\"Formhand.Engine.Rope\" (registry_test::Rope)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry per row, so that classes registered by one row cannot cause the next
        // one's error.
        Registry r;
        const std::string message = ErrorOf([&] { c.run(r.reg); });
        ASSERT_FALSE(message.empty()) << "no error";
        for (const std::string& part : c.named)
            EXPECT_THAT(message, HasSubstr(part));
    }
}

TEST(TypeRegistryTest, AFailedRegistrationLeavesTheRegistryAsItWas) {
    Registry r;
    r.reg.Register<Rope, engine::Component>("Formhand.Engine.Rope", "Formhand.Engine");
    const size_t count = r.reg.All().size();
    EXPECT_THROW((r.reg.Register<game::Rope, engine::Component>("Formhand.Game.Rope", "Formhand.Game")),
                 std::logic_error);
    EXPECT_EQ(r.reg.All().size(), count);
    EXPECT_EQ(r.reg.Of<game::Rope>(), nullptr);
    EXPECT_EQ(r.reg.FindByName("Rope"), r.reg.Of<Rope>());
    EXPECT_EQ(r.reg.FindByName("Formhand.Game.Rope"), nullptr);
    // The refused class was the only one from Formhand.Game, so that module must not be listed
    // either. The roots and Rope share the one entry.
    EXPECT_EQ(r.reg.Modules(), std::vector<std::string>{"Formhand.Engine"});
}

TEST(TypeRegistryTest, RegisteredInOrderTheBaseChainAndNamesAreAsDeclared) {
    Registry r;
    // The class is called Hand but takes the name it is given here, so names come from the
    // registration and not from C++.
    r.reg.Register<Hand, engine::Component>("Formhand.Game.AbstractHand", "Formhand.Game");
    const engine::TypeInfo& player = r.reg.Register<Player, Hand>("Formhand.Game.Player", "Formhand.Game");
    EXPECT_EQ(player.base, r.reg.Of<Hand>());
    EXPECT_TRUE(player.IsA(*r.reg.Of<engine::Object>()));
    EXPECT_EQ(player.module, "Formhand.Game");
    EXPECT_EQ(r.reg.FindByName("Player"), &player);
    EXPECT_EQ(r.reg.FindByName("Formhand.Game.Player"), &player);
    EXPECT_EQ(r.reg.ModuleTypes("Formhand.Game").size(), 2u);
}

// Test types register after the engine's (tests/support/test_registration.h): the roots are as the engine
// declares them, not taken implicitly by a test class registered first.
TEST(TypeRegistryTest, TheProcessRegistryHoldsTheEngineRootsAsTheEngineDeclaresThem) {
    // The shared registry of the process, unlike the private ones above, so the result depends on
    // what was registered at startup.
    const auto& reg = engine::TypeRegistry::Instance();
    const engine::TypeInfo* object = reg.Of<engine::Object>();
    for (const engine::TypeInfo* root : {reg.Of<engine::Component>(), reg.Of<engine::Asset>()}) {
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->module, "Formhand.Engine") << root->fullName;
        EXPECT_EQ(root->base, object) << root->fullName;
    }
    EXPECT_EQ(reg.Of<engine::Component>()->fullName, "Formhand.Engine.Component");
    EXPECT_EQ(reg.Of<engine::Asset>()->fullName, "Formhand.Engine.Asset");
    EXPECT_EQ(reg.Of<engine::Body>()->base, reg.Of<engine::Component>());
}

TEST(TypeRegistryTest, ShortNamesLeaveDotsInTemplateArgumentsAlone) {
    EXPECT_EQ(engine::detail::ShortName("Formhand.Game.Player"), "Player");
    EXPECT_EQ(engine::detail::ShortName("Player"), "Player");
    // The last dot in the text is inside the angle brackets; the cut is made at the last dot
    // before them, after Core.
    EXPECT_EQ(engine::detail::ShortName("TovrinTools.Core.Store<Formhand.Game.Card>"),
              "Store<Formhand.Game.Card>");
}

// ---- Field keys --------------------------------------------------------------------------------------

struct Tuned : engine::Component {
    float _speed = 1.0f;
    int laps = 0;
    static void Describe(engine::TypeBuilder<Tuned>& t) {
        // Alias applies to the field declared just before it, so it must follow _speed directly,
        // before laps is declared.
        t.Field("_speed", &Tuned::_speed, engine::checks::Positive<float>).Alias("speed");
        t.Field("laps", &Tuned::laps);
    }
};

struct FieldKeys : testing::Test {
    // Has to stay above type, since members are initialised in the order they are declared and
    // type's initialiser uses r.
    Registry r;
    const engine::TypeInfo& type =
        r.reg.Register<Tuned, engine::Component>("Formhand.Tests.Tuned", "Formhand.Tests");
    Tuned tuned;
    void Load(const engine::Json& fields) {
        engine::LoadContext ctx;
        ctx.file = "level.json";
        engine::LoadFields(&tuned, type, fields, ctx);
    }
};

TEST_F(FieldKeys, AFieldIsReadByItsMemberNameAndByItsOldKey) {
    Load({{"_speed", 2.5}});
    EXPECT_EQ(tuned._speed, 2.5f);
    Load({{"speed", 4.0}, {"laps", 3}});
    EXPECT_EQ(tuned._speed, 4.0f);
    EXPECT_EQ(tuned.laps, 3);
}

TEST_F(FieldKeys, AFieldReadByItsOldKeyIsCheckedAndNamedAsTheFileWroteIt) {
    try {
        // The check given with _speed also runs on the alias, and the message says speed, the key
        // found in the data, so a reader can find it there.
        Load({{"speed", -1.0}});
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_STREQ(e.what(), "level.json: speed: must be greater than 0");
    }
}

TEST_F(FieldKeys, GivingBothTheKeyAndTheOldKeyFailsNamingBoth) {
    for (const engine::Json& fields : {engine::Json{{"_speed", 2.0}, {"speed", 3.0}},
                                       engine::Json{{"speed", 3.0}, {"laps", 1}, {"_speed", 2.0}}}) {
        SCOPED_TRACE(fields.dump());
        try {
            Load(fields);
            FAIL() << "no error";
        } catch (const engine::DataError& e) {
            EXPECT_THAT(e.what(), AllOf(HasSubstr("level.json: "), HasSubstr("\"_speed\""),
                                        HasSubstr("\"speed\""), HasSubstr("given twice")));
        }
    }
}

TEST_F(FieldKeys, FieldsAreWrittenUnderTheMemberName) {
    tuned._speed = 3.0f;
    // The alias is for reading only. laps is written although it still has its starting value 0.
    EXPECT_EQ(engine::SaveFields(&tuned, type), (engine::Json{{"_speed", 3.0}, {"laps", 0}}));
}

// Its own key speed collides with the alias of the inherited _speed, so keys are compared along
// the base chain as well.
struct SpeedTwice : Tuned {
    float speed = 0.0f;
    static void Describe(engine::TypeBuilder<SpeedTwice>& t) { t.Field("speed", &SpeedTwice::speed); }
};
// Here the alias of one field collides with the key of another in the same class.
struct LapsAgain : engine::Component {
    int laps = 0;
    int rounds = 0;
    static void Describe(engine::TypeBuilder<LapsAgain>& t) {
        t.Field("laps", &LapsAgain::laps).Field("rounds", &LapsAgain::rounds).Alias("laps");
    }
};
// With no field declared yet, the alias has nothing to attach to.
struct AliasFirst : engine::Component {
    static void Describe(engine::TypeBuilder<AliasFirst>& t) { t.Alias("old"); }
};

TEST(TypeRegistryTest, KeysThatTwoFieldsShareFailAtRegistration) {
    Registry r;
    r.reg.Register<Tuned, engine::Component>("Formhand.Tests.Tuned", "Formhand.Tests");
    EXPECT_THAT(
        ErrorOf([&] { r.reg.Register<SpeedTwice, Tuned>("Formhand.Tests.SpeedTwice", "Formhand.Tests"); }),
        AllOf(HasSubstr("\"speed\""), HasSubstr("field \"_speed\" (alias \"speed\") of Formhand.Tests.Tuned"),
              HasSubstr("field \"speed\" of Formhand.Tests.SpeedTwice")));
    EXPECT_THAT(ErrorOf([&] {
                    r.reg.Register<LapsAgain, engine::Component>("Formhand.Tests.LapsAgain",
                                                                 "Formhand.Tests");
                }),
                AllOf(HasSubstr("field \"laps\" of"), HasSubstr("field \"rounds\" (alias \"laps\")")));
    EXPECT_THAT(ErrorOf([&] {
                    r.reg.Register<AliasFirst, engine::Component>("Formhand.Tests.AliasFirst",
                                                                  "Formhand.Tests");
                }),
                HasSubstr("Alias(\"old\") comes before any field"));
    // A class refused because of its fields must not stay behind half registered.
    EXPECT_EQ(r.reg.Of<SpeedTwice>(), nullptr);
    EXPECT_EQ(r.reg.Of<LapsAgain>(), nullptr);
}

// The rule for keys, over every source file of the project: in a field declaration, Field("key",
// &Class::member), the key is the member's name as written. A C++ class cannot name its members at run time,
// so the sources are read.
TEST(FieldKeyRule, EveryFieldKeyIsTheMemberName) {
    namespace fs = std::filesystem;
    // Group 1 is the key, group 2 the class, group 3 the member: Field("count", &Probe::count)
    // gives count, Probe, count. The \s* parts let a declaration run over several lines, and the
    // end may be a closing parenthesis or the comma before a check.
    const std::regex call(R"re(\.Field\(\s*"([^"]*)"\s*,\s*&\s*([\w:<>, ]+?)::(\w+)\s*[,)])re");
    // Finds each call whatever its arguments. The source is read as raw text, so a call written in
    // a comment or string counts too; these two patterns do not match themselves, because a
    // backslash stands before their parenthesis.
    const std::regex anyCall(R"re(\.Field\()re");
    size_t checked = 0;
    for (const char* layer : {"engine", "framework", "game", "ui", "app", "tests", "bench"}) {
        const fs::path dir = fs::path(FORMHAND_SOURCE_DIR) / layer;
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            std::ifstream f(entry.path());
            std::stringstream text;
            text << f.rdbuf();
            const std::string source = text.str();
            const auto where = [&](std::ptrdiff_t at) {
                return entry.path().string() + ":" +
                       std::to_string(std::count(source.begin(), source.begin() + at, '\n') + 1);
            };
            size_t matched = 0;
            for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m, ++matched)
                EXPECT_EQ((*m)[1].str(), (*m)[3].str())
                    << where(m->position()) << ": the key of " << (*m)[2] << "::" << (*m)[3]
                    << " is the member's name; keep the old key with .Alias(\"" << (*m)[1] << "\")";
            const auto calls = std::distance(std::sregex_iterator(source.begin(), source.end(), anyCall),
                                             std::sregex_iterator());
            // If more calls exist than the strict pattern matched, some key is written in a form
            // the name check could not read, and it would otherwise pass unchecked.
            EXPECT_EQ(static_cast<size_t>(calls), matched)
                << entry.path() << ": a field whose key is not written as a literal before &Class::member";
            checked += matched;
        }
    }
    // Guards against a wrong source folder or a broken pattern: with nothing scanned, every check
    // above would pass.
    EXPECT_GT(checked, 100u);
}

// ---- Use before registration -------------------------------------------------------------------------

struct Unlisted : engine::Component {};
// A plain record, not derived from a component, so it may be used without registration, unlike
// Unlisted.
struct Note {
    int value = 0;
    static void Describe(engine::TypeBuilder<Note>& t) { t.Field("value", &Note::value); }
};

TEST(TypeRegistryTest, AnObjectClassIsUsedOnlyOnceRegistered) {
    Registry r;
    EXPECT_THAT(ErrorOf([&] { r.reg.Ensure<Unlisted>(); }),
                AllOf(HasSubstr("registry_test::Unlisted"), HasSubstr("not registered")));
}

// Ensure creates the entry on first use; it can be reached by class but is not found by name and
// has no module. Registering it afterwards is an error and does not upgrade that entry, so a
// record that needs a name has to be registered before anything uses it.
TEST(TypeRegistryTest, ARecordMetBeforeItsRegistrationIsTakenByClassOnlyAndCannotBeRegisteredLater) {
    Registry r;
    const engine::TypeInfo& note = r.reg.Ensure<Note>();
    EXPECT_TRUE(note.implicit);
    EXPECT_NE(note.FindField("value"), nullptr);
    EXPECT_EQ(r.reg.FindByName("Note"), nullptr);
    EXPECT_EQ(note.module, "");
    EXPECT_THAT(ErrorOf([&] { r.reg.Register<Note>("Formhand.Tests.Note", "Formhand.Tests"); }),
                AllOf(HasSubstr("\"Formhand.Tests.Note\" (registry_test::Note)"),
                      HasSubstr("used before it was registered")));
}

// ---- The engine's own keys ---------------------------------------------------------------------------

// Scene files written before the keys followed the member names keep loading.
class EngineKeysTest : public testsupport::RuntimeTest {
protected:
    EngineKeysTest() : RuntimeTest("physics") {}
    engine::Body* LoadBody(const engine::Json& fields) {
        // Body is the second component, after the collider, which is why errors about it name
        // components[1].
        const engine::Json doc = {
            {"objects",
             {{{"name", "Thing"},
               {"components", {{{"type", "SphereCollider"}}, {{"type", "Body"}, {"fields", fields}}}}}}}};
        engine::SceneLoader loader(World(), runtime->GetAssets());
        auto roots = loader.LoadScene(doc, "old.json", World().ActiveScene());
        return roots.at(0)->GetComponent<engine::Body>();
    }
};

TEST_F(EngineKeysTest, TheOldKeyOfAnEngineFieldStillLoadsAndTheNewOneIsWritten) {
    engine::Body* old = LoadBody({{"mass", 3}, {"useGravity", false}});
    EXPECT_EQ(old->Mass(), 3.0f);
    engine::Body* now = LoadBody({{"_mass", 4}});
    EXPECT_EQ(now->Mass(), 4.0f);
    // SaveFields gets an untyped address, and Type() describes the object's actual class, so the
    // address must be that of the whole object. dynamic_cast to const void* gives just that, even
    // if the Body part lies at another offset.
    const engine::Json saved = engine::SaveFields(dynamic_cast<const void*>(now), *now->Type());
    EXPECT_TRUE(saved.contains("_mass"));
    EXPECT_FALSE(saved.contains("mass"));
}

TEST_F(EngineKeysTest, AnEngineFieldGivenByBothKeysFails) {
    try {
        // Both keys lead to one field; the message gives the full path to it under its current key
        // and quotes both spellings.
        LoadBody({{"mass", 3}, {"_mass", 4}});
        FAIL() << "no error";
    } catch (const engine::DataError& e) {
        EXPECT_THAT(e.what(), AllOf(HasSubstr("old.json: objects[0].components[1].fields._mass: "),
                                    HasSubstr("\"mass\""), HasSubstr("\"_mass\"")));
    }
}

} // namespace registry_test
