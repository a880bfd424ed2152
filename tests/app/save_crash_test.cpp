// Killing the program while it saves: the helper tests/support/save_writer.cpp saves stored settings and a
// save record over and over and reports each generation on a pipe; the test kills it (SIGKILL) after a
// random number of reports, then reads every file back and starts again. No clock is involved: the test waits
// on the pipe.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/settings.h"
#include "tests/support/crash_record.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CrashRecord;

// The save writer running against one data directory, its stdout on a pipe.
class Writer {
public:
    explicit Writer(const fs::path& dataDir) {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("no pipe");
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string exe = std::string(FORMHAND_BIN_DIR) + "/save_writer";
            ::execl(exe.c_str(), exe.c_str(), dataDir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        _out = fds[0];
    }
    ~Writer() {
        if (_pid > 0)
            Kill();
        ::close(_out);
    }
    // The next generation the writer reports as saved; -1 when it stopped.
    int NextReport() {
        std::string line;
        char c;
        while (::read(_out, &c, 1) == 1) {
            if (c == '\n')
                return std::stoi(line);
            line += c;
        }
        return -1;
    }
    // Kills the writer, then the last generation it reported, reading what was left in the pipe.
    int Kill() {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        int last = -1;
        for (int g = NextReport(); g >= 0; g = NextReport())
            last = g;
        return last;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The generation every value of the settings file holds; fails the test on a mix or an unreadable file.
int SettingsGeneration(const fs::path& file) {
    const auto doc = nlohmann::json::parse(ReadAll(file));
    const int g = doc.at("int").at("generation").get<int>();
    EXPECT_EQ(doc.at("string").at("name"), "generation " + std::to_string(g));
    EXPECT_EQ(doc.at("int").size(), CrashRecord::kSettingKeys + 1u);
    for (const auto& [key, value] : doc.at("int").items())
        EXPECT_EQ(value.get<int>(), g) << key;
    return g;
}

TEST(SaveCrashTest, EveryKillLeavesTheOldOrTheNewSaveWholeAndTheNextStartUsesIt) {
    CrashRecord::Register();
    testsupport::TempDir dir;
    const fs::path settingsFile = dir.Path() / engine::Settings::kFileName;
    const fs::path recordFile = dir.Path() / CrashRecord::kFileName;
    std::mt19937 random(16);
    std::uniform_int_distribution<int> reports(1, 3);
    int lastSaved = -1;
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        Writer writer(dir.Path());
        // The first save of a run starts from what the last run left on disk.
        const int first = writer.NextReport();
        ASSERT_GE(first, 0) << "the writer stopped";
        EXPECT_EQ(first, lastSaved + 1);
        lastSaved = first;
        for (int n = reports(random); n > 1; --n) {
            lastSaved = writer.NextReport();
            ASSERT_GE(lastSaved, 0) << "the writer stopped";
        }
        lastSaved = std::max(lastSaved, writer.Kill());

        // Each file holds the last reported generation or the one after it, every value of the same one.
        const int inSettings = SettingsGeneration(settingsFile);
        EXPECT_TRUE(inSettings == lastSaved || inSettings == lastSaved + 1) << inSettings << " " << lastSaved;
        const auto stored = nlohmann::json::parse(ReadAll(recordFile));
        const int inRecord = stored.at("generation").get<int>();
        EXPECT_TRUE(inRecord == lastSaved || inRecord == lastSaved + 1) << inRecord << " " << lastSaved;

        // A fresh start removes the temporary files the kill left, and reads the same values.
        {
            engine::DataFolderLock lock(dir.Path());
            for (const auto& e : fs::directory_iterator(dir.Path()))
                EXPECT_FALSE(engine::IsTemporaryFileName(e.path().filename().string())) << e.path();
        }
        engine::Settings settings(settingsFile);
        EXPECT_EQ(settings.GetInt("generation", -1), inSettings);
        EXPECT_EQ(settings.GetInt("key199", -1), inSettings);
        auto record = TovrinTools::Core::Save::SaveManager<CrashRecord>::Load(recordFile.string());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->generation, inRecord);
        EXPECT_TRUE(record->Whole());
        lastSaved = std::max(inSettings, inRecord);
        if (HasFailure())
            return;
    }
}

} // namespace
