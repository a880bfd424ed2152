/*
 * Exercises a store of elements that keep their state in one JSON save file, through the cycle of
 * loading the store asset, initialising it, changing elements and saving. Initialize reads the
 * file and hands each element its own record, or none; Save collects the elements' records and
 * writes them under their GUIDs. A small element type and its store are registered at startup so
 * that they can be loaded as assets. Tests that need a damaged file write it before calling
 * Initialize, since that is when the file is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/diag/log.h"
#include "engine/storage/data_folder.h"
#include "framework/core/datastores/guid.h"
#include "framework/core/datastores/store_saveable.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

using namespace TovrinTools::Core::DesignPatterns::Datastores;

// The record of one element. The names given in Describe become the keys of its JSON text, in the
// order they are added, so changing a name or the order changes the file text that the tests
// compare.
struct GemSave : ElementSave {
    int count = 0;
    bool shiny = false;
    static void Describe(engine::TypeBuilder<GemSave>& t) {
        t.Field("count", &GemSave::count).Field("shiny", &GemSave::shiny);
    }
};

// An element whose starting values show what initialisation did: count begins at -1, a record sets
// it to the saved number and a missing record sets it to 0. gotRecord separates a missing record
// from a saved one that holds zeros.
class Gem : public ElementSaveable<GemSave> {
public:
    int count = -1;
    bool shiny = false;
    bool gotRecord = false;
    void FromElementSave(std::optional<GemSave> save) override {
        gotRecord = save.has_value();
        count = save ? save->count : 0;
        shiny = save ? save->shiny : false;
    }
    GemSave ToElementSave() override {
        GemSave s;
        s.count = count;
        s.shiny = shiny;
        return s;
    }
};

class GemStore : public StoreSaveable<Gem> {};

// After the framework's own types, once, at the test program's start.
const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    // The call for each shared template comes before the Register call that names that template as
    // its base.
    RegisterElementSaveableOf<GemSave>("GemSave");
    reg.Register<Gem, ElementSaveable<GemSave>>("Tests.Gem", "Tests");
    RegisterStoreSaveableOf<Gem>("Gem");
    reg.Register<GemStore, StoreSaveable<Gem>>("Tests.GemStore", "Tests");
});

// Two elements of the Gems store carry this GUID, Ruby and Ruby twin, which gives the tests a
// duplicate to work with.
constexpr const char* kRubyGuid = "0b7e2c1a-5d43-4f8e-9a61-2c3d4e5f6a7b";
constexpr const char* kOpalGuid = "9f8e7d6c-5b4a-4392-8180-7f6e5d4c3b2a";

class DatastoreTest : public testsupport::RuntimeTest {
protected:
    DatastoreTest() : RuntimeTest("framework") {}
    GemStore& Load(const std::string& name) {
        auto* store = Rt().GetAssets().Load<GemStore>(name);
        EXPECT_NE(store, nullptr) << name;
        return *store;
    }
    // Gives the whole file as text, or an empty string when it cannot be opened.
    std::string SaveFileText() {
        std::ifstream f(DataPath("gems.save"));
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(DatastoreTest, FirstRunGivesEveryElementAnEmptyRecord) {
    GemStore& store = Load("Gems");
    EXPECT_FALSE(store.Elements()[0]->IsInitialized());
    // Capture starts after Load, so the list compared below holds just what Initialize logs. A
    // missing file is a warning, unlike a damaged one, which the later tests expect as an error.
    engine::LogCapture log;
    store.Initialize();
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"[Save] Error, can not load from path " + DataPath("gems.save") +
                                       ", file does not exist"});
    for (const auto& gem : store.Elements()) {
        EXPECT_TRUE(gem->IsInitialized());
        EXPECT_FALSE(gem->gotRecord);
    }
}

TEST_F(DatastoreTest, LooksElementsUpByGuidAndNameFirstMatchFirst) {
    GemStore& store = Load("Gems");
    // Elements 0 and 2 share this GUID, and the lookup gives the earlier one.
    EXPECT_EQ(store.GetElementByGuid(kRubyGuid), store.Elements()[0].Get());
    EXPECT_EQ(store.GetElementByGuid(kOpalGuid)->Name(), "Opal");
    EXPECT_EQ(store.GetElementByName("Ruby twin"), store.Elements()[2].Get());
    // With 35 of its 36 characters a GUID finds nothing: a prefix is no match. Names must match in
    // case as well.
    EXPECT_EQ(store.GetElementByGuid(std::string(kRubyGuid).substr(0, 35)), nullptr);
    EXPECT_EQ(store.GetElementByName("ruby"), nullptr);
    EXPECT_EQ(store.Elements()[0]->AssetName(), "Ruby");
}

TEST_F(DatastoreTest, SavedStateComesBackOnTheNextInitialisation) {
    GemStore& store = Load("Gems");
    store.Initialize();
    Gem& ruby = *store.GetElementByName("Ruby");
    Gem& opal = *store.GetElementByName("Opal");
    ruby.count = 3;
    opal.count = 8;
    opal.shiny = true;
    // The twin shares the ruby's GUID: it writes the same entry, after the ruby.
    store.GetElementByName("Ruby twin")->count = 4;
    store.Save();
    // Each record is itself JSON text held as a string, hence the escaped quotes. The shared entry
    // keeps the ruby's place at the front but holds the twin's 4, not the ruby's 3.
    EXPECT_EQ(SaveFileText(), std::string(R"({"datas":[{"guid":")") + kRubyGuid +
                                  R"(","value":"{\"count\":4,\"shiny\":false}"},{"guid":")" + kOpalGuid +
                                  R"(","value":"{\"count\":8,\"shiny\":true}"}]})");
    // This unsaved value must give way: a second Initialize reads the file again and overwrites
    // what is in memory. Both elements with the shared GUID then hold 4.
    ruby.count = 100;
    store.Initialize();
    EXPECT_EQ(ruby.count, 4);
    EXPECT_EQ(store.GetElementByName("Ruby twin")->count, 4);
    EXPECT_TRUE(ruby.gotRecord);
    EXPECT_EQ(opal.count, 8);
    EXPECT_TRUE(opal.shiny);
}

// A store whose file cannot be written tells the caller of Save, with the file and the reason; the last
// good save stays on disk.
TEST_F(DatastoreTest, AFailedWriteReachesTheCallerOfSave) {
    GemStore& store = Load("Gems");
    store.Initialize();
    store.GetElementByName("Ruby")->count = 3;
    store.Save();
    const std::string saved = SaveFileText();
    store.GetElementByName("Ruby")->count = 4;
    engine::LogCapture log;
    {
        // The save text is longer than 8 bytes, so the write fails while this limit is in scope.
        // The block ends the limit before the file is read back.
        testsupport::FileSizeLimit full(8);
        try {
            store.Save();
            ADD_FAILURE() << "saved";
        } catch (const engine::WriteError& e) {
            EXPECT_EQ(std::string(e.what()), DataPath("gems.save") + ": cannot be written (File too large)");
        }
    }
    // The exception is the sole report; no error is logged beside it.
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
    EXPECT_EQ(SaveFileText(), saved);
}

TEST_F(DatastoreTest, RenamedElementKeepsItsStateByGuid) {
    GemStore& renamed = Load("GemsRenamed");
    renamed.Initialize();
    renamed.GetElementByName("Crimson")->count = 5;
    // Entries are found by GUID, so a new name between loading and saving plays no part when the
    // state is read back.
    renamed.GetElementByName("Crimson")->SetName("Scarlet");
    renamed.Save();
    renamed.Initialize();
    EXPECT_EQ(renamed.GetElementByName("Scarlet")->count, 5);

    // Another store with the same save name, listing the element under its first name.
    GemStore& store = Load("Gems");
    store.Initialize();
    EXPECT_EQ(store.GetElementByName("Ruby")->count, 5);
}

// Callbacks added before the first Initialize are held, then run in the order they were added.
TEST_F(DatastoreTest, CallbacksWaitForTheFirstInitialisationOnly) {
    GemStore& store = Load("Gems");
    Gem& ruby = *store.GetElementByName("Ruby");
    std::vector<std::string> calls;
    ruby.AfterInitialization([&] { calls.push_back("first"); });
    ruby.AfterInitialization([&] { calls.push_back("second"); });
    EXPECT_TRUE(calls.empty());
    store.Initialize();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // The element is initialised by now. The check after the second Initialize shows that this
    // callback ran once and that the earlier two did not run again.
    ruby.AfterInitialization([&] { calls.push_back("late"); });
    store.Initialize();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "late"}));
}

// Setting a again changes its value to 3 without moving it, so the list stays at two entries with
// a in front. An unknown GUID reads as an empty string, not as an error.
TEST_F(DatastoreTest, SetDataAppendsNewGuidsAndReplacesKnownOnesInPlace) {
    StoreSave save;
    save.SetData("a", "1");
    save.SetData("b", "2");
    save.SetData("a", "3");
    ASSERT_EQ(save.Datas().size(), 2u);
    EXPECT_EQ(save.Datas()[0].Guid(), "a");
    EXPECT_EQ(save.GetData("a"), "3");
    EXPECT_EQ(save.GetData("b"), "2");
    EXPECT_EQ(save.GetData("c"), "");
}

TEST_F(DatastoreTest, BrokenSaveFileLeavesEveryElementWithAnEmptyRecord) {
    // An output stream does not create folders, so the directory is made first. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk before Initialize
    // reads it.
    std::filesystem::create_directories(data.Path());
    std::ofstream(DataPath("gems.save")) << "{\"datas\": [";
    GemStore& store = Load("Gems");
    engine::LogCapture log;
    store.Initialize();
    EXPECT_TRUE(log.Contains("[Save] Error, fail to load file at " + DataPath("gems.save")));
    for (const auto& gem : store.Elements()) {
        EXPECT_TRUE(gem->IsInitialized());
        EXPECT_FALSE(gem->gotRecord);
    }
}

// A save file that goes wrong after its first entries: none of them stays in the store's record, and every
// element starts from its empty record.
TEST_F(DatastoreTest, ASaveFileFailingHalfWayLeavesNoEntryAndEveryElementEmpty) {
    std::filesystem::create_directories(data.Path());
    // The second value is a number where a string is expected. The JSON itself is well formed, so
    // the failure comes after the ruby's entry, which is complete.
    std::ofstream(DataPath("gems.save"))
        << R"({"datas":[{"guid":")" << kRubyGuid << R"(","value":"{\"count\":3}"},{"guid":")" << kOpalGuid
        << R"(","value":7}]})";
    GemStore& store = Load("Gems");
    engine::LogCapture log;
    store.Initialize();
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"[Save] Error, fail to load file at " + DataPath("gems.save")});
    EXPECT_TRUE(store.GetStoreSave()->Datas().empty());
    for (const auto& gem : store.Elements()) {
        EXPECT_TRUE(gem->IsInitialized());
        EXPECT_FALSE(gem->gotRecord) << gem->Name();
        // A count of 0 instead of the starting -1 shows that the element was handed a missing
        // record; for the ruby it also shows that the 3 in the file was discarded.
        EXPECT_EQ(gem->count, 0) << gem->Name();
    }
}

// The file as a whole can be read, but the ruby's own text has a word where a number belongs. That
// throws out of Initialize, whereas a damaged file is logged and survived. The message leads from
// file to element to field.
TEST_F(DatastoreTest, UnreadableElementTextEndsTheInitialisationWithANamedError) {
    std::filesystem::create_directories(data.Path());
    std::ofstream(DataPath("gems.save"))
        << R"({"datas":[{"guid":")" << kRubyGuid << R"(","value":"{\"count\":\"lots\"}"}]})";
    GemStore& store = Load("Gems");
    try {
        store.Initialize();
        ADD_FAILURE() << "expected an error";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  DataPath("gems.save") + ": element " + kRubyGuid + ": count: expected a whole number");
    }
    // Opal comes after the ruby in the store, so initialisation ended before reaching it.
    EXPECT_FALSE(store.GetElementByName("Opal")->IsInitialized());
}

TEST_F(DatastoreTest, NewElementsAndStoresGetFreshGuids) {
    // The pattern is a version 4 GUID in lower case: a fixed 4 opens the third group, and 8, 9, a
    // or b opens the fourth.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = NewGuid();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        EXPECT_TRUE(IsGuidText(guid));
        seen.insert(guid);
    }
    // A repeated GUID would leave the set smaller than 50.
    EXPECT_EQ(seen.size(), 50u);
    Gem gem;
    EXPECT_TRUE(IsGuidText(gem.Guid()));
    EXPECT_EQ(gem.Name(), "Unnamed");
    EXPECT_TRUE(IsGuidText(GemStore().SaveName()));
    // The ruby's GUID in upper case is refused: the accepted form is lower case.
    EXPECT_FALSE(IsGuidText("0B7E2C1A-5D43-4F8E-9A61-2C3D4E5F6A7B"));
}

} // namespace
