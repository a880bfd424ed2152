/*
 * Checks who may hold the data folder, what a failed write leaves behind and which folder is
 * chosen by default. The lock tests take a folder, ask for it again and compare the names left in
 * it, while the write test cuts a write short with a file size limit. The fallback tests share a
 * fixture that points the environment at a temporary directory, so the choice depends on what a
 * test sets and plants there. Where a refusal is expected, most tests compare its message as well
 * as its type.
 */
#include "engine/storage/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/type_registry.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as the empty string, so a comparison with non-empty text also
// shows that the file is there.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Directory iteration has no set order, so the names are sorted before they are compared. Folders
// are listed too, but not entered.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataFolderLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    testsupport::TempDir dir;
    const fs::path folder = dir.Path() / "data";
    // The folder does not exist yet, so taking the lock has to make it. The optional lets the test
    // drop this lock midway.
    std::optional<engine::DataFolderLock> first(folder);
    EXPECT_TRUE(first->Held());
    try {
        // Both locks live in one process, so the refusal must not depend on the holder being
        // another process.
        engine::DataFolderLock second(folder);
        ADD_FAILURE() << "held twice";
    } catch (const engine::DataFolderBusy& e) {
        EXPECT_EQ(std::string(e.what()), "another run holds the data folder " + folder.string() +
                                             " (its lock " + (folder / "formhand.lock").string() +
                                             "); one run at a time saves progress there");
    }
    first.reset();
    // This lock is a temporary, gone at the end of the statement.
    EXPECT_TRUE(engine::DataFolderLock(folder).Held());
}

// Once the folder is held, the temporary files that killed runs left are removed: ours by their naming, and
// nothing else.
TEST(DataFolderLockTest, TheTemporaryFilesOfKilledRunsGoAndNothingElse) {
    // The rows fit one pattern: a non-empty name, ".tmp", digits, then either the end or a dash
    // and exactly eight letters or digits. So "-Ab3dE9xQ" goes, while "-short" has five
    // characters, "-Ab3dE9x!" holds a wrong one, and ".tmp12" has no name in front.
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"settings.json.tmp4711", true},
        {"settings.json.tmp4711-Ab3dE9xQ", true},
        {"Gems.save.tmp12-abcdefgh", true},
        {"settings.json", false},
        {"notes.tmp", false},
        {"settings.json.tmpX", false},
        {"settings.json.tmp12-short", false},
        {"settings.json.tmp12-Ab3dE9x!", false},
        {".tmp12", false},
        {"settings.json.corrupt-17", false},
        {"settings.json.tmp4711-Ab3dE9xQ.x", false},
    };
    testsupport::TempDir dir;
    // Taking the lock adds its own file to the folder, so that name is expected although no row
    // creates it.
    std::vector<std::string> kept = {"formhand.lock"};
    for (const auto& c : cases) {
        std::ofstream(dir.Path() / c.name) << "x";
        if (!c.removed)
            kept.push_back(c.name);
    }
    // A folder stays even when its name fits the pattern.
    fs::create_directories(dir.Path() / "folder.tmp12");
    kept.push_back("folder.tmp12");
    std::sort(kept.begin(), kept.end());
    // The removal is part of taking the lock, so the names can be compared right after it.
    engine::DataFolderLock lock(dir.Path());
    EXPECT_EQ(Names(dir.Path()), kept);
}

// A failed write (here the disk is full) throws naming the file and the reason, and the old file stays whole.
TEST(WriteFileAtomicallyTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "record.save";
    engine::WriteFileAtomically(file, "old");
    try {
        // Ten bytes let "old" fit but not the 100 bytes written next. The limit is local to the
        // try block, so it is destroyed before the handler and the checks below run.
        testsupport::FileSizeLimit full(10);
        engine::WriteFileAtomically(file, std::string(100, 'n'));
        ADD_FAILURE() << "written";
    } catch (const engine::WriteError& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": cannot be written (File too large)");
    }
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"record.save"});
}

// Without HOME and XDG_DATA_HOME the data folder would be in the shared temporary directory: used only when
// it is this user's alone.
class FallbackDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The values are copied as strings before the environment changes, since the pointers from
        // getenv may not outlive a setenv.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "TMPDIR"})
            if (const char* value = std::getenv(name))
                _saved.emplace_back(name, value);
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("TMPDIR", _tmp.Path().c_str(), 1);
    }
    // TMPDIR is cleared first because a variable that was unset before the test has no entry in
    // _saved to put back.
    void TearDown() override {
        ::unsetenv("TMPDIR");
        for (const auto& [name, value] : _saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    testsupport::TempDir _tmp;
    std::vector<std::pair<std::string, std::string>> _saved;
};

TEST_F(FallbackDataFolderTest, IsUsedOnlyWhenItIsTheUsersOwnWithMode0700) {
    const fs::path folder = _tmp.Path() / "formhand";
    const struct {
        const char* what;
        void (*make)(const fs::path& folder);
        bool used;
    } cases[] = {
        {"missing, so made", [](const fs::path&) {}, true},
        {"the user's own, 0700", [](const fs::path& f) { ::mkdir(f.c_str(), 0700); }, true},
        {"open to all",
         [](const fs::path& f) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0777);
         },
         false},
        {"readable by the group", [](const fs::path& f) { ::mkdir(f.c_str(), 0750); }, false},
        {"a link to a folder of the user's own",
         [](const fs::path& f) {
             ::mkdir((f.string() + "-real").c_str(), 0700);
             // The target is itself the user's own with mode 0700, so the link alone is the reason
             // for the refusal.
             fs::create_symlink(f.string() + "-real", f);
         },
         false},
        {"a file", [](const fs::path& f) { std::ofstream(f) << "x"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On a link this removes the link and not its target, which is why the "-real" folder is
        // removed separately.
        fs::remove_all(folder);
        fs::remove_all(folder.string() + "-real");
        c.make(folder);
        if (c.used) {
            EXPECT_EQ(engine::DefaultDataDirectory(), folder);
            struct stat st {};
            // Unlike stat, lstat reports a link as a link, so the next check cannot be met by a
            // link to a folder.
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            // The mask keeps the set-id and sticky bits too, so the mode must be 0700 and nothing
            // more.
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            try {
                engine::DefaultDataDirectory();
                ADD_FAILURE() << "used";
            } catch (const engine::DataError& e) {
                EXPECT_EQ(std::string(e.what()),
                          folder.string() +
                              ": in a shared temporary directory and not a folder of this user's alone (mode "
                              "0700), so not used; give the folder for the progress with --data-dir");
            }
        }
    }
}

TEST_F(FallbackDataFolderTest, AFolderOfAnotherUserIsNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const fs::path folder = _tmp.Path() / "formhand";
    ::mkdir(folder.c_str(), 0700);
    // The mode stays 0700, so only the owner can be what rules the folder out.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_THROW(engine::DefaultDataDirectory(), engine::DataError);
}

TEST_F(FallbackDataFolderTest, WithoutATemporaryDirectoryAFolderIsAskedFor) {
    ::setenv("TMPDIR", (_tmp.Path() / "none").c_str(), 1);
    try {
        engine::DefaultDataDirectory();
        ADD_FAILURE() << "found";
    } catch (const engine::DataError& e) {
        // Only the advice is compared, which leaves the start of the message open.
        EXPECT_NE(std::string(e.what()).find("give the folder for the progress with --data-dir"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(FallbackDataFolderTest, TheUsersOwnFoldersComeFirst) {
    ::setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(engine::DefaultDataDirectory(), fs::path("/home/ann/.local/share/formhand"));
    ::setenv("XDG_DATA_HOME", "/data/ann", 1);
    // HOME is still set here, so this shows that XDG_DATA_HOME wins over it.
    EXPECT_EQ(engine::DefaultDataDirectory(), fs::path("/data/ann/formhand"));
    // The fallback folder must not even be made when a better place is known.
    EXPECT_FALSE(fs::exists(_tmp.Path() / "formhand"));
}

} // namespace
