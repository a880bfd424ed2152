#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/diag/log.h"
#include "engine/standard/standard_runtime.h"
#include "engine/storage/settings.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(SettingsTest, ValuesSurviveASaveAndAReload) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "sub" / "settings.json";
    {
        engine::Settings s(file);
        EXPECT_EQ(s.GetInt("level", 0), 0);
        EXPECT_EQ(s.GetInt("levelBar", 1), 1);
        s.SetInt("level", 3);
        s.SetFloat("volume", 0.25f);
        s.SetString("AppVersion", "1.0.0");
        s.SetInt("gone", 1);
        s.DeleteKey("gone");
        ASSERT_TRUE(s.Save());
    }
    engine::Settings again(file);
    EXPECT_EQ(again.GetInt("level"), 3);
    EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.25f);
    EXPECT_EQ(again.GetString("AppVersion"), "1.0.0");
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.GetString("level", "other type"), "other type"); // a key holds one type
    // Nothing but the settings file is left in the directory (the temporary file was renamed over it).
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST(SettingsTest, ACorruptFileIsKeptAsideAndPlayStartsFromDefaults) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "settings.json";
    { std::ofstream(file) << "{\"int\": {\"level\": 4"; }
    engine::LogCapture log;
    engine::Settings s(file);
    EXPECT_EQ(s.GetInt("level", 0), 0);
    ASSERT_EQ(log.CountOf(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("kept as"));
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0)
            aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), "{\"int\": {\"level\": 4"); // never deleted
    s.SetInt("level", 1);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(engine::Settings(file).GetInt("level"), 1);
}

// A file read again over live settings changes nothing unless it is good as a whole: a value of the wrong
// type after good ones leaves every setting in memory as it was, and the file goes aside as when corrupt.
TEST(SettingsTest, AFileThatFailsHalfWayChangesNothingInMemory) {
    const struct {
        const char* what;
        std::string text;
        const char* reason; // part of the warning, after the file's name
    } cases[] = {
        {"a text among the floats", R"({"int":{"level":4},"float":{"volume":"loud"}})",
         "(float.volume: expected a float)"},
        {"a fraction among the whole numbers", R"({"int":{"level":4,"lives":1.5}})",
         "(int.lives: expected an int)"},
        {"a number too large for a whole number", R"({"int":{"level":4,"lives":4294967296}})",
         "(int.lives: expected an int)"},
        {"a number too large for a float", R"({"int":{"level":4},"float":{"volume":1e300}})",
         "(float.volume: expected a float)"},
        {"a number among the texts", R"({"int":{"level":4},"string":{"AppVersion":1}})",
         "(string.AppVersion: expected a string)"},
        {"lists nested deep among the texts",
         R"({"int":{"level":4},"string":{"AppVersion":)" + std::string(10000, '[') + std::string(10000, ']') +
             "}}",
         "(string.AppVersion: expected a string)"},
        {"a truncated file", R"({"int":{"level":4},"string":{"AppVers)", "(["},
        {"a file larger than the limit", "{" + std::string(17u << 20, ' ') + "}", "(larger than 16 MiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path file = dir.Path() / "settings.json";
        engine::Settings s(file);
        s.SetInt("level", 2);
        s.SetString("AppVersion", "1.0.0");
        { std::ofstream(file) << c.text; }
        engine::LogCapture log;
        s.Load();
        EXPECT_EQ(s.GetInt("level"), 2);
        EXPECT_EQ(s.GetString("AppVersion"), "1.0.0");
        EXPECT_FALSE(s.HasKey("lives"));
        EXPECT_EQ(s.Size(), 2u);
        EXPECT_TRUE(s.Dirty());
        EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("Stored settings in " + file.string() + " could not be read " + c.reason))
            << ::testing::PrintToString(log.Texts(engine::LogLevel::Warning));
        EXPECT_TRUE(log.Contains("kept as"));
        EXPECT_FALSE(fs::exists(file));
    }
}

// Entries at the settings file's name that cannot be read say nothing about the progress: each stops the load
// with its name and the reason, and stays exactly as it was (nothing is set aside, nothing waited on).
TEST(SettingsTest, WhatCannotBeReadIsLeftAsItIsAndStopsTheLoad) {
    const struct {
        const char* what;
        void (*plant)(const fs::path& at, const fs::path& elsewhere);
        const char* reason;
    } cases[] = {
        {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directories(at / "inside"); },
         "is not a regular file"},
        {"a pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         "is not a regular file"},
        {"a link to a good settings file",
         [](const fs::path& at, const fs::path& elsewhere) { fs::create_symlink(elsewhere, at); },
         "is a symbolic link, not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path elsewhere = dir.Path() / "elsewhere.json";
        std::ofstream(elsewhere) << R"({"int":{"level":4}})";
        const fs::path file = dir.Path() / "data" / "settings.json";
        fs::create_directories(file.parent_path());
        c.plant(file, elsewhere);
        const auto type = fs::symlink_status(file).type();
        engine::LogCapture log;
        try {
            engine::Settings s(file);
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(std::string(e.what()),
                      file.string() + ": " + c.reason + "; the stored settings there are left as they are");
        }
        EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 0u);
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
        EXPECT_EQ(ReadAll(elsewhere), R"({"int":{"level":4}})");
    }
}

TEST(SettingsTest, AFileWithoutReadPermissionIsLeftAsItIsAndStopsTheLoad) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "settings.json";
    std::ofstream(file) << R"({"int":{"level":4}})";
    fs::permissions(file, fs::perms::none);
    EXPECT_THROW(
        {
            try {
                engine::Settings s(file);
            } catch (const engine::DataError& e) {
                EXPECT_EQ(std::string(e.what()), file.string() +
                                                     ": cannot be read (Permission denied); the stored "
                                                     "settings there are left as they are");
                throw;
            }
        },
        engine::DataError);
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(ReadAll(file), R"({"int":{"level":4}})");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// The file is written compact, and never larger than the next start reads: such a save fails and the file
// holds what the last good save wrote.
TEST(SettingsTest, SavesCompactAndNeverAFileTheNextStartWouldRefuse) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "settings.json";
    engine::Settings s(file);
    s.SetInt("level", 3);
    ASSERT_TRUE(s.Save());
    const std::string saved = R"({"float":{},"int":{"level":3},"string":{}})"
                              "\n";
    EXPECT_EQ(ReadAll(file), saved);
    s.SetString("huge", std::string(16u << 20, 'x'));
    engine::LogCapture log;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(s.SaveError().rfind(file.string() + ": not saved, the file would hold ", 0), 0u)
        << s.SaveError();
    EXPECT_NE(s.SaveError().find("more than the 16 MiB it could be read back with"), std::string::npos);
    EXPECT_TRUE(log.Contains("Stored settings could not be saved: " + s.SaveError()));
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    s.DeleteKey("huge");
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(s.SaveError(), "");
}

// Keys in any order, a key or a section given twice: each setting reads as the last value the file gives
// it, a key in two sections as the one of the later section (int, float, string), and the first wrong value
// by key sets the file aside.
TEST(SettingsTest, KeysInAnyOrderOrGivenTwiceReadAsTheirLastValue) {
    const struct {
        const char* text;
        int level;           // GetInt("level", -1)
        const char* version; // GetString("v", "none"), or the reason the file was set aside
    } cases[] = {
        {R"({"int":{"z":1,"level":3,"a":2},"string":{"v":"b"}})", 3, "b"},
        {R"({"int":{"level":"x","level":5}})", 5, "none"},
        {R"({"int":{"level":5},"int":{"level":6},"other":{"int":{"level":"x"}}})", 6, "none"},
        {R"({"int":{"v":1},"string":{"v":"s"}})", -1, "s"},
        {R"({"int":{"zz":"x","b":"y"}})", -1, "(int.b: expected an int)"},
        {R"({"int":{"level":1},"int":[]})", -1, "(\"int\" is not an object)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::TempDir dir;
        const fs::path file = dir.Path() / "settings.json";
        { std::ofstream(file) << c.text; }
        engine::LogCapture log;
        engine::Settings s(file);
        EXPECT_EQ(s.GetInt("level", -1), c.level);
        if (c.version[0] == '(')
            EXPECT_TRUE(log.Contains(std::string("could not be read ") + c.version))
                << ::testing::PrintToString(log.Texts(engine::LogLevel::Warning));
        else
            EXPECT_EQ(s.GetString("v", "none"), c.version);
    }
}

// A save with nothing changed since the last one leaves the file alone; a change, or a load, saves again.
TEST(SettingsTest, ASaveWithNothingChangedWritesNothing) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "settings.json";
    engine::Settings s(file);
    s.SetInt("level", 3);
    ASSERT_TRUE(s.Save());
    EXPECT_TRUE(s.Saved());
    fs::remove(file);
    EXPECT_TRUE(s.Save());
    EXPECT_FALSE(fs::exists(file));
    s.SetInt("level", 3);
    EXPECT_FALSE(s.Saved());
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(engine::Settings(file).GetInt("level"), 3);
    s.Load();
    EXPECT_FALSE(s.Saved());
}

// A link planted where a run of this process would have put its temporary file: the save never writes
// through it.
TEST(SettingsTest, ALinkAtTheTemporaryFilesOldNameIsNeverWrittenThrough) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "settings.json";
    const fs::path victim = dir.Path() / "victim.txt";
    std::ofstream(victim) << "kept";
    fs::create_symlink(victim, file.string() + ".tmp" + std::to_string(::getpid()));
    engine::Settings s(file);
    s.SetInt("level", 3);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(ReadAll(victim), "kept");
    EXPECT_EQ(engine::Settings(file).GetInt("level"), 3);
}

TEST(SettingsTest, TheRuntimeSavesAtShutdownIntoItsDataDirectory) {
    testsupport::TempDir dir;
    {
        engine::StandardRuntime rt(testsupport::ConfigFor("tests/fixtures/core", dir));
        rt.GetSettings().SetInt("campaingDone", 1);
    }
    EXPECT_EQ(engine::Settings(dir.Path() / "settings.json").GetInt("campaingDone"), 1);
}

} // namespace
