#pragma once
// The per-user data folder and the ways files are written into it. Everything written there goes through
// these functions, so that no write follows a symbolic link planted at one of its names, no file is written
// that the readers would refuse, a write that fails leaves the old file whole, and two runs never share one
// folder.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

// A file that could not be written: the message names the file and the reason ("/d/settings.json: cannot be
// written (No space left on device)"). Whatever stood at the file's name before is still there.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The per-user data folder: $XDG_DATA_HOME/formhand, else ~/.local/share/formhand. With neither variable set,
// $TMPDIR/formhand, used only when it is the user's own folder with mode 0700 (made so when it is missing):
// a folder in a shared temporary directory is never trusted otherwise. Throws DataError, asking for
// --data-dir, when it cannot be used.
std::filesystem::path DefaultDataDirectory();

// Writes `text` to `path` through a temporary file of its own (a random name, created exclusively, never
// through a link) and a rename. Throws WriteError, keeping the old file, when it cannot, and refuses text
// longer than the readers take (limits::kFileBytes).
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

// Appends `text` to `path` with one write, creating the file; never through a link. A write that stops short
// (the disk full) is cut back off, so the file keeps whole lines only. Throws WriteError when it cannot.
void AppendToFile(const std::filesystem::path& path, const std::string& text);

// Whether `name` is one of the temporary files WriteFileAtomically makes ("settings.json.tmp4711-Ab3dE9xQ";
// older runs made "settings.json.tmp4711").
bool IsTemporaryFileName(const std::string& name);

// An advisory lock on "formhand.lock" in the data folder, held while the object lives: a second run on the
// same folder would save its stale progress over what this one wins. Once held, the temporary files a killed
// run left in the folder are removed.
class DataFolderLock {
public:
    static constexpr const char* kFileName = "formhand.lock";

    // Throws DataFolderBusy when another run holds the folder. A folder that cannot be written at all is not
    // locked (`Held()` false, `Problem()` the reason): nothing could be saved there anyway, which the run
    // reports as it ends.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Held() const { return _fd >= 0; }
    const std::string& Problem() const { return _problem; }

private:
    int _fd = -1;
    std::string _problem;
};

class DataFolderBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine
