/*
 * Saves and loads records in a real data directory and checks the bytes on disk, the record's
 * state and the log against each other. A refused name or a failed load gives false or null and a
 * log line, while a write that fails on disk throws engine::WriteError. Progress notes the order
 * of its load hooks, which tells a good load from a failed one, where ResetData runs between the
 * other two. ReadAll and WriteAll go round the save code, so files can be planted and compared
 * without it.
 */
#include "framework/core/save/save_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "engine/diag/log.h"
#include "engine/serial/json_serializer.h"
#include "engine/storage/data_folder.h"
#include "framework/core/save/scriptable_save_data.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

using namespace TovrinTools::Core::Save;
namespace fs = std::filesystem;

// A record with one field of each kind: number, text and enum. ResetData sets level to 0, which
// differs from its default of 1, and leaves player and rank alone, so a test can tell a reset
// record from a new one. The calls list is not described to the serializer and so never reaches a
// file.
class Progress : public SaveData<Progress> {
public:
    enum class Rank : int32_t { Novice = 0, Master = 3 };
    int level = 1;
    std::string player = "anon";
    Rank rank = Rank::Novice;
    std::vector<std::string> calls;

    void ResetData() override {
        calls.push_back("ResetData");
        level = 0;
    }
    void OnBeforeLoad() override { calls.push_back("OnBeforeLoad"); }
    void OnAfterLoad() override { calls.push_back("OnAfterLoad"); }
    static void Describe(engine::TypeBuilder<Progress>& t) {
        // The order given here is the order of the fields in the saved text, which the tests
        // compare byte for byte.
        t.Field("level", &Progress::level).Field("player", &Progress::player).Field("rank", &Progress::rank);
    }
};

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same. Binary mode keeps the bytes as they are.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the next call reads it.
    std::ofstream(path, std::ios::binary) << text;
}

const bool g_registered = testsupport::RegisterAtStartup(
    [](engine::TypeRegistry&) { RegisterSaveData<Progress>("Tests.Progress", "Tests"); });

class SaveDataTest : public testsupport::RuntimeTest {
protected:
    SaveDataTest() : RuntimeTest("framework") {}
};

TEST_F(SaveDataTest, SavesByNameDirectlyInTheDataDirectoryAndLoadsBack) {
    auto saved = Progress::Create("abc");
    saved->level = 7;
    saved->player = "Ann";
    saved->rank = Progress::Rank::Master;
    EXPECT_TRUE(saved->Save());
    // The enum is stored as its number, 3 for Master, so changing the numbers of Rank would change
    // what old files mean.
    EXPECT_EQ(ReadAll(DataPath("abc.save")), R"({"level":7,"player":"Ann","rank":3})");
    EXPECT_TRUE(fs::exists(DataPath("abc.save")));
    // A finished save must leave no temporary file beside the real one.
    for (const auto& entry : fs::directory_iterator(data.Path()))
        EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::HasSubstr(".tmp")));

    // A second record is loaded, so the values can come only from the file. Its calls list has no
    // ResetData: a load that works does not reset first.
    auto loaded = Progress::Create("abc");
    EXPECT_TRUE(loaded->Load());
    EXPECT_EQ(loaded->level, 7);
    EXPECT_EQ(loaded->player, "Ann");
    EXPECT_EQ(loaded->rank, Progress::Rank::Master);
    EXPECT_EQ(loaded->calls, (std::vector<std::string>{"OnBeforeLoad", "OnAfterLoad"}));
}

TEST_F(SaveDataTest, SaveCreatesMissingDirectories) {
    auto p = Progress::Create(
        FileConfiguration(DirectoryMode::RelativeToPersistentDataPath, "slots/first", "one", "save"));
    EXPECT_TRUE(p->Save());
    EXPECT_TRUE(fs::is_regular_file(DataPath("slots/first/one.save")));
}

TEST_F(SaveDataTest, LoadWithoutFileWarnsResetsAndFinishes) {
    engine::LogCapture log;
    auto p = Progress::Create("missing");
    p->level = 5;
    EXPECT_FALSE(p->Load());
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"[Save] Error, can not load from path " + DataPath("missing.save") +
                                       ", file does not exist"});
    // OnAfterLoad runs even when there was nothing to load, so a record must not take that hook as
    // proof of a file.
    EXPECT_EQ(p->calls, (std::vector<std::string>{"OnBeforeLoad", "ResetData", "OnAfterLoad"}));
    EXPECT_EQ(p->level, 0);
}

TEST_F(SaveDataTest, UnreadableFileIsReportedResetAndLeftAsItWas) {
    // Three ways to be unreadable: broken syntax, a wrong type for a field, and valid JSON whose
    // outermost value is not an object.
    const char* bad[] = {"{not json", R"({"level":"seven"})", "[]"};
    for (const char* text : bad) {
        WriteAll(DataPath("broken.save"), text);
        engine::LogCapture log;
        auto p = Progress::Create("broken");
        p->level = 5;
        EXPECT_FALSE(p->Load()) << text;
        EXPECT_TRUE(log.Contains("[Save] Error, fail to load file at " + DataPath("broken.save"))) << text;
        EXPECT_EQ(p->level, 0);
        EXPECT_EQ(ReadAll(DataPath("broken.save")), text);
    }
}

// A load that fails anywhere in the file applies none of it: the record ends as ResetData leaves the record
// it was before the load, with one error line naming the file.
TEST_F(SaveDataTest, AFailedLoadLeavesTheRecordAsResetDataMakesIt) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"a wrong value type in the third field", R"({"level":7,"player":"Ann","rank":"Master"})"},
        {"a truncated file", R"({"level":7,"player":"Ann","ra)"},
        {"a list where a text belongs", R"({"level":7,"player":["Ann"],"rank":3})"},
    };
    // Each case starts from the same record, with values that differ from both the defaults and
    // the file. After ResetData the expected record is level 0, "Cy" and Master. If fields were
    // applied as they were read, the first case would end with "Ann".
    const auto before = [] {
        auto p = Progress::Create("broken");
        p->level = 5;
        p->player = "Cy";
        p->rank = Progress::Rank::Master;
        return p;
    };
    auto expected = before();
    expected->ResetData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(DataPath("broken.save"), c.text);
        auto p = before();
        engine::LogCapture log;
        EXPECT_FALSE(p->Load());
        // Comparing the JSON covers all described fields at once and leaves out calls, which
        // differs between the two records.
        EXPECT_EQ(engine::JsonSerializer::ToJson(*p), engine::JsonSerializer::ToJson(*expected));
        EXPECT_EQ(log.Texts(engine::LogLevel::Error),
                  std::vector<std::string>{"[Save] Error, fail to load file at " + DataPath("broken.save")});
        EXPECT_EQ(p->calls, (std::vector<std::string>{"OnBeforeLoad", "ResetData", "OnAfterLoad"}));
    }
    // The ready-made record: its save date (the second field) is not taken from a file with a bad score.
    WriteAll(DataPath("scores.save"),
             R"({"saveConfig":{"fileName":"scores"},"lastSaveDate":"today","score":"high"})");
    ScriptableSaveData record;
    record.saveConfig = FileConfiguration(DirectoryMode::RelativeToPersistentDataPath, "", "scores", "save");
    record.lastSaveDate = "yesterday";
    record.score = 4.0f;
    EXPECT_FALSE(record.Load());
    // The date in the file is valid and stands before the bad score, yet it must not be applied.
    // ResetData clears the score but keeps the date, hence "yesterday" and 0.
    EXPECT_EQ(record.lastSaveDate, "yesterday");
    EXPECT_EQ(record.score, 0.0f);
}

TEST_F(SaveDataTest, FileNamingSomeFieldsChangesOnlyThose) {
    // The unknown field "retired" is no error, and loading must not rewrite the file, or that
    // field would be lost.
    WriteAll(DataPath("partial.save"), R"({"player":"Bo","retired":true})");
    auto p = Progress::Create("partial");
    p->level = 9;
    EXPECT_TRUE(p->Load());
    EXPECT_EQ(p->player, "Bo");
    EXPECT_EQ(p->level, 9);
    EXPECT_EQ(ReadAll(DataPath("partial.save")), R"({"player":"Bo","retired":true})");
}

TEST_F(SaveDataTest, NamesThatLeaveTheirDirectoryAreRefused) {
    // File name, extension and directory are each tried. A name has to be a single path part, so
    // "a/b" is refused although it stays inside, and a backslash counts as a separator too. An
    // absolute directory is refused in the relative mode; in the FullPath row the fault lies in
    // the name.
    const FileConfiguration cases[] = {
        {DirectoryMode::RelativeToPersistentDataPath, "", "../escaped", "save"},
        {DirectoryMode::RelativeToPersistentDataPath, "", "..", "save"},
        {DirectoryMode::RelativeToPersistentDataPath, "", "a/b", "save"},
        {DirectoryMode::RelativeToPersistentDataPath, "", "a\\b", "save"},
        {DirectoryMode::RelativeToPersistentDataPath, "", "name", "x/../../y"},
        {DirectoryMode::RelativeToPersistentDataPath, "../up", "name", "save"},
        {DirectoryMode::RelativeToPersistentDataPath, "in/../../up", "name", "save"},
        {DirectoryMode::RelativeToPersistentDataPath, "/tmp", "name", "save"},
        {DirectoryMode::FullPath, "/tmp", "../name", "save"},
    };
    for (const auto& config : cases) {
        engine::LogCapture log;
        auto p = Progress::Create(config);
        const std::string path = config.GetFilePath();
        EXPECT_FALSE(p->Save()) << path;
        EXPECT_FALSE(p->Load()) << path;
        p->DeleteFile();
        // Save, Load and DeleteFile log this line once each, which makes three. DeleteFile returns
        // nothing, so the log is the only sign that it refused.
        EXPECT_EQ(log.CountExact("[Save] Error, can not solve conflict with file path name " + path), 3u)
            << path;
        EXPECT_FALSE(fs::exists(path)) << path;
    }
}

// Save files from outside the program: each is refused with its file and place named in the log, the record
// ends as ResetData makes it, and the file stays as it was.
TEST_F(SaveDataTest, HostileSaveFilesAreRefusedWithTheirPlaceAndLeftAsTheyWere) {
    // Column 266 follows from the text: the opening part takes 10 characters and its brace is
    // level 1, so the 256th bracket is level 257. 4294967296 is 2 to the 32nd and does not fit the
    // int32_t field. The large file is an otherwise valid object padded with 17 MiB of blanks, so
    // its size alone is the reason.
    const struct {
        const char* what;
        bool binary;
        std::string bytes;
        const char* expected; // part of the logged reason
    } cases[] = {
        {"lists nested past the limit", false,
         "{\"player\":" + std::string(300, '[') + std::string(300, ']') + "}",
         "line 1, column 266: lists and objects nested deeper than 256 levels"},
        {"a number too large for any number type", false, R"({"level":1e999})", "malformed JSON"},
        {"a number too large for the field", false, R"({"level":4294967296})", "level: "},
        {"a file larger than the limit", false, "{" + std::string(17u << 20, ' ') + "}",
         ": larger than 16 MiB"},
        {"binary lists nested past the limit", true, std::string(100000, '\x81') + '\x01',
         "nested deeper than 256 levels"},
        {"a binary list claiming more entries than memory", true,
         std::string("\x9b\xff\xff\xff\xff\xff\xff\xff\xff"), "unreadable binary data"},
        {"a truncated binary record", true, std::string("\xa2\x64type", 6), "unreadable binary data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = DataPath(c.binary ? "hostile.bin" : "hostile.save");
        WriteAll(path, c.bytes);
        engine::LogCapture log;
        if (c.binary) {
            EXPECT_FALSE(SerializationManager::LoadFromBinary(path));
        } else {
            auto p = Progress::Create("hostile");
            p->level = 5;
            p->player = "Cy";
            EXPECT_FALSE(p->Load());
            EXPECT_EQ(p->level, 0);
            EXPECT_EQ(p->player, "Cy");
        }
        // The error line is the same for each cause; the cause itself goes to a single line at
        // debug level.
        EXPECT_EQ(log.Texts(engine::LogLevel::Error),
                  std::vector<std::string>{"[Save] Error, fail to load file at " + path});
        const auto reasons = log.Texts(engine::LogLevel::Debug);
        // Must stop the test when it fails, because the next lines index the first reason.
        ASSERT_EQ(reasons.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // line begins with the path.
        EXPECT_EQ(reasons[0].rfind(path + ": ", 0), 0u) << reasons[0];
        EXPECT_NE(reasons[0].find(c.expected), std::string::npos) << reasons[0];
        EXPECT_EQ(ReadAll(path), c.bytes);
    }
    // A name leading out of the data directory keeps being refused when a numbered name is made from it.
    const FileConfiguration escaping(DirectoryMode::RelativeToPersistentDataPath, "../up", "slot", "save");
    for (int iteration : {-1, 3}) {
        const FileConfiguration next = FileConfiguration::CreateIterationFrom(escaping, iteration);
        EXPECT_FALSE(next.StaysInsideItsDirectory()) << next.GetFilePath();
        engine::LogCapture log;
        EXPECT_FALSE(Progress::Create(next)->Save());
        EXPECT_FALSE(fs::exists(next.GetFilePath())) << next.GetFilePath();
    }
    // Entries at a save file's name that are not regular files of their own: refused, never waited on or
    // followed, and left as they were.
    const struct {
        const char* what;
        // Plain function pointers are enough because the lambdas capture nothing. They return
        // void, which ASSERT_EQ needs inside the pipe's one.
        void (*plant)(const std::string& at, const std::string& elsewhere);
        const char* reason;
    } entries[] = {
        {"a folder", [](const std::string& at, const std::string&) { fs::create_directories(at); },
         ": is not a regular file"},
        {"a pipe",
         [](const std::string& at, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         ": is not a regular file"},
        {"a link to a good save file",
         [](const std::string& at, const std::string& elsewhere) { fs::create_symlink(elsewhere, at); },
         ": is a symbolic link, not followed"},
    };
    const std::string elsewhere = DataPath("elsewhere.json");
    // The link's target is a good save with level 8. Following the link would load 8 instead of
    // resetting to 0.
    WriteAll(elsewhere, R"({"level":8})");
    for (const auto& c : entries) {
        SCOPED_TRACE(c.what);
        const std::string path = DataPath("planted.save");
        // Clears what the case before planted. For a link this removes the link itself and not its
        // target.
        fs::remove_all(path);
        c.plant(path, elsewhere);
        engine::LogCapture log;
        auto p = Progress::Create("planted");
        EXPECT_FALSE(p->Load());
        EXPECT_EQ(p->level, 0);
        EXPECT_EQ(log.Texts(engine::LogLevel::Error),
                  std::vector<std::string>{"[Save] Error, fail to load file at " + path});
        EXPECT_EQ(log.Texts(engine::LogLevel::Debug), std::vector<std::string>{path + c.reason});
        // Looks at the entry itself; a plain exists on the path would follow the link and test its
        // target.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
    }
    EXPECT_EQ(ReadAll(elsewhere), R"({"level":8})");
}

// A save that cannot be written is not caught inside: the caller of Save gets an exception naming the file
// and the reason, nothing is logged for it, and the file there stays as it was.
TEST_F(SaveDataTest, AFailedWriteReachesTheCallerOfSaveAndTheOldFileStays) {
    const struct {
        const char* what;
        std::string name;
        void (*prepare)(Progress& record, const std::string& path);
        std::string reason;
    } cases[] = {
        {"a folder at the file's name", "taken",
         [](Progress&, const std::string& path) { fs::create_directories(path); },
         ": cannot be replaced (Is a directory)"},
        {"a record larger than the readers take", "huge",
         [](Progress& record, const std::string&) { record.player = std::string(16u << 20, 'x'); },
         ": not saved, the file would hold "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Progress::Create(c.name);
        const std::string path = DataPath(c.name + ".save");
        c.prepare(*p, path);
        // A folder has no content to compare. For the large record no file exists yet, so both
        // reads give an empty string, and a partly written file would show up as a difference.
        const std::string before = fs::is_directory(path) ? "" : ReadAll(path);
        engine::LogCapture log;
        try {
            p->Save();
            // Reached only if Save returned; without it a save that neither wrote nor threw would
            // pass.
            ADD_FAILURE() << "saved";
        } catch (const engine::WriteError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + c.reason, 0), 0u) << e.what();
        }
        EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u);
        if (!fs::is_directory(path)) {
            EXPECT_EQ(ReadAll(path), before);
        }
    }
    // On a full disk the last good save stays whole.
    auto p = Progress::Create("full");
    p->level = 3;
    // The rest needs a good file to protect, so the test stops if this save fails.
    ASSERT_TRUE(p->Save());
    const std::string saved = ReadAll(DataPath("full.save"));
    p->level = 4;
    {
        // The limit holds only inside this block. Reading the file back and the later tests run
        // without it.
        testsupport::FileSizeLimit full(4);
        EXPECT_THROW(p->Save(), engine::WriteError);
    }
    EXPECT_EQ(ReadAll(DataPath("full.save")), saved);
}

TEST_F(SaveDataTest, DeleteFileRemovesTheSaveAndToleratesNone) {
    auto p = Progress::Create("gone");
    p->Save();
    p->DeleteFile();
    EXPECT_FALSE(fs::exists(DataPath("gone.save")));
    // The second call finds no file and must simply return.
    p->DeleteFile();
}

TEST_F(SaveDataTest, IncrementFindsTheNextFreeName) {
    const std::string dir = DataPath("inc");
    WriteAll(dir + "/name.save", "{}");
    std::string out;
    // A taken name gets a four-digit counter starting at 0001, and counters already in use are
    // passed over. A free name comes back unchanged. The answer is written to out.
    EXPECT_TRUE(SerializationManager::ResolveExistingFile(ExistingFileResolveMode::Increment,
                                                          dir + "/name.save", out));
    EXPECT_EQ(out, dir + "/name_0001.save");
    WriteAll(dir + "/name_0001.save", "{}");
    EXPECT_TRUE(SerializationManager::ResolveExistingFile(ExistingFileResolveMode::Increment,
                                                          dir + "/name.save", out));
    EXPECT_EQ(out, dir + "/name_0002.save");
    EXPECT_TRUE(SerializationManager::ResolveExistingFile(ExistingFileResolveMode::Increment,
                                                          dir + "/free.save", out));
    EXPECT_EQ(out, dir + "/free.save");
}

TEST_F(SaveDataTest, IncrementCounterIsReadFromTheFileNameOnly) {
    // The folder name ends in an underscore and digits, just like a counter. Read from the whole
    // path, 2024 would be mistaken for one; the file must still get 0001.
    const std::string dir = DataPath("run_2024");
    WriteAll(dir + "/name.save", "{}");
    std::string out;
    SerializationManager::ResolveExistingFile(ExistingFileResolveMode::Increment, dir + "/name.save", out);
    EXPECT_EQ(out, dir + "/name_0001.save");
}

TEST_F(SaveDataTest, IncrementGivesUpAfterAThousandCandidates) {
    const std::string dir = DataPath("full");
    WriteAll(dir + "/n.save", "{}");
    // Takes the plain name and all counters from 1 to 1000. The zeros are added by hand to reach
    // four digits: 7 becomes 0007 and 1000 needs none.
    for (int i = 1; i <= 1000; ++i)
        WriteAll(dir + "/n_" +
                     (i < 10     ? "000"
                      : i < 100  ? "00"
                      : i < 1000 ? "0"
                                 : "") +
                     std::to_string(i) + ".save",
                 "{}");
    engine::LogCapture log;
    std::string out;
    EXPECT_TRUE(
        SerializationManager::ResolveExistingFile(ExistingFileResolveMode::Increment, dir + "/n.save", out));
    // The search stops at the last candidate and says so in the log.
    EXPECT_EQ(out, dir + "/n_1000.save");
    EXPECT_EQ(log.Texts(engine::LogLevel::Message),
              std::vector<std::string>{"count OUT, more than 1000 file with same user name"});
}

TEST_F(SaveDataTest, IgnoreModeNeverWrites) {
    engine::LogCapture log;
    Progress p;
    const std::string path = DataPath("ignored.save");
    // The path is free, so the refusal comes from the mode and not from a conflict on disk.
    EXPECT_FALSE(SerializationManager::SaveToJson(p, path, ExistingFileResolveMode::Ignore));
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"[Save] Error, can not solve conflict with file path name " + path});
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SaveDataTest, LoadIntoANewObjectAndBinaryRoundTrip) {
    Progress p;
    p.level = 4;
    ASSERT_TRUE(SerializationManager::SaveToJson(p, DataPath("p.save")));
    // This form makes the record itself and returns it, with null standing for failure, instead of
    // filling an existing one.
    std::unique_ptr<Progress> loaded = SaveManager<Progress>::Load(DataPath("p.save"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->level, 4);

    ASSERT_TRUE(SerializationManager::SaveToBinary(p, DataPath("p.bin")));
    std::unique_ptr<engine::Object> fromBinary = SerializationManager::LoadFromBinary(DataPath("p.bin"));
    // The binary loader returns the base type, so the real type is tested first; the static_cast
    // below relies on this assert.
    ASSERT_TRUE(dynamic_cast<Progress*>(fromBinary.get()));
    EXPECT_EQ(static_cast<Progress&>(*fromBinary).level, 4);

    engine::LogCapture log;
    EXPECT_FALSE(SaveManager<Progress>::Load(DataPath("none.save")));
    EXPECT_FALSE(SerializationManager::LoadFromBinary(DataPath("none.bin")));
    WriteAll(DataPath("junk.bin"), "\xff\x01");
    EXPECT_FALSE(SerializationManager::LoadFromBinary(DataPath("junk.bin")));
    // The two loaders log a missing file at different levels: a warning for JSON and an error for
    // binary.
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"[Save] Error, can not load from path " + DataPath("none.save")});
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              (std::vector<std::string>{"[Save] Error, can not load from path " + DataPath("none.bin"),
                                        "[Save] Error, fail to load file at " + DataPath("junk.bin")}));
}

TEST(FileConfiguration, IterationNames) {
    // Up to 1 the name stays bare, since the first save carries no number, so the second is _0002.
    // Four digits is a minimum width: 12345 is written in full.
    const struct {
        int iteration;
        const char* expected;
    } cases[] = {{-1, "save"},     {0, "save"},       {1, "save"},
                 {2, "save_0002"}, {12, "save_0012"}, {12345, "save_12345"}};
    for (const auto& c : cases)
        EXPECT_EQ(FileConfiguration::GetFileIterationName("save", c.iteration), c.expected) << c.iteration;
}

TEST_F(SaveDataTest, IterationFromAConfiguration) {
    const FileConfiguration config(DirectoryMode::RelativeToPersistentDataPath, "it", "slot", "save");
    FileConfiguration first = FileConfiguration::CreateIterationFrom(config);
    EXPECT_EQ(first.directoryMode, DirectoryMode::FullPath);
    // With no file there yet, the first iteration has the same path as the source, though its mode
    // is now FullPath.
    EXPECT_EQ(first.GetFilePath(), config.GetFilePath());
    WriteAll(config.GetFilePath(), "{}");
    // Counting differs from ResolveExistingFile, which starts at 0001: here the existing file is
    // the first, so the next is 0002. A given number is used as it is.
    EXPECT_EQ(FileConfiguration::CreateIterationFrom(config).GetFilePath(), DataPath("it/slot_0002.save"));
    EXPECT_EQ(FileConfiguration::CreateIterationFrom(config, 7).GetFilePath(), DataPath("it/slot_0007.save"));
}

TEST_F(SaveDataTest, PathsAndFullPathConfigurations) {
    EXPECT_EQ(FileConfiguration().GetFilePath(), DataPath("mySave.save"));
    // A full path is split into folder, name and extension, without the dot, and GetFilePath must
    // join them to the same text again. A path with no dot gives an empty extension.
    const FileConfiguration full("/some/dir/name.save");
    EXPECT_EQ(full.directoryMode, DirectoryMode::FullPath);
    EXPECT_EQ(full.directory, "/some/dir");
    EXPECT_EQ(full.fileName, "name");
    EXPECT_EQ(full.fileExtension, "save");
    EXPECT_EQ(full.GetFilePath(), "/some/dir/name.save");
    EXPECT_EQ(FileConfiguration("/some/dir/plain").fileExtension, "");
}

TEST_F(SaveDataTest, ScriptableSaveUsesItsOwnConfigurationAndResetsTheScore) {
    ScriptableSaveData record;
    record.saveConfig = FileConfiguration(DirectoryMode::RelativeToPersistentDataPath, "", "scores", "save");
    record.score = 12.5f;
    EXPECT_TRUE(record.Save());
    // The record stores its own configuration as the first field, with the directory mode as a
    // number. The two raw strings are joined into one by the compiler.
    EXPECT_EQ(
        ReadAll(DataPath("scores.save")),
        R"({"saveConfig":{"directoryMode":0,"directory":"","fileName":"scores","fileExtension":"save"},)"
        R"("lastSaveDate":"","score":12.5})");
    ScriptableSaveData other;
    other.saveConfig = record.saveConfig;
    // Only the file name is changed, so the load fails for want of a file, and the score of 3 must
    // be reset to 0.
    other.saveConfig.fileName = "absent";
    other.score = 3.0f;
    EXPECT_FALSE(other.Load());
    EXPECT_EQ(other.score, 0.0f);
}

} // namespace
