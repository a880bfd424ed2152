#include "engine/storage/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "engine/core/data_limits.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    return std::string("(") + std::strerror(error) + ")";
}

// Writes every byte; the errno of the failure, 0 when all was written. A write that makes no progress
// without an error (the file size limit reached) counts as a full disk.
int WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The rename itself reaches the disk only with the directory's entries.
void SyncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#if defined(__EMSCRIPTEN__)
    // In the browser the data folder lives in memory and is kept in IndexedDB: the page copies it there now
    // (Module.formhandPersist, app/web/page.js), as one transaction, so the stored copy is old or new.
    EM_ASM({
        if (Module.formhandPersist)
            Module.formhandPersist();
    });
#endif
}

std::string RandomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = kLetters[pick(device)];
    return suffix;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

fs::path DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "formhand";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "formhand";
    const std::string askForFolder = "; give the folder for the progress with --data-dir";
    std::error_code ec;
    const fs::path shared = fs::temp_directory_path(ec);
    if (ec)
        throw DataError("no HOME, no XDG_DATA_HOME and no temporary directory (" + ec.message() + ")" +
                        askForFolder);
    const fs::path dir = shared / "formhand";
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // Made now, by this user: only the umask could have narrowed the mode, never widened it.
        ::chmod(dir.c_str(), 0700);
        return dir;
    }
    if (errno != EEXIST)
        throw DataError(dir.string() + ": cannot be made " + Reason(errno) + askForFolder);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        throw DataError(dir.string() + ": cannot be used " + Reason(errno) + askForFolder);
    // In a directory others can write to, a folder (or a link) someone else made would let them read or
    // replace the progress.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
        throw DataError(dir.string() + ": in a shared temporary directory and not a folder of this user's " +
                        "alone (mode 0700), so not used" + askForFolder);
    return dir;
}

void WriteFileAtomically(const fs::path& path, const std::string& text) {
    if (text.size() > limits::kFileBytes)
        throw WriteError(path.string() + ": not saved, the file would hold " + std::to_string(text.size()) +
                         " bytes, more than the " + limits::Bytes(limits::kFileBytes) +
                         " it could be read back with; the file there stays as it was");
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    // The new text goes to a file of its own, on the disk before it takes the real name: whenever the program
    // stops, the real name holds either the old text or the new, whole. The temporary name is random and made
    // here (never an existing file, never a link someone planted); a leftover one is never read, and the next
    // run removes it.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = path.string() + ".tmp" + std::to_string(::getpid()) + "-" + RandomSuffix();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            throw WriteError(path.string() + ": cannot be written " + Reason(errno));
    }
    int error = WriteAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        fs::remove(temp, ec);
        throw WriteError(path.string() + ": cannot be written " + Reason(error));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        fs::remove(temp, ec);
        throw WriteError(path.string() + ": cannot be replaced " + Reason(error));
    }
    SyncDirectory(path.parent_path());
}

void AppendToFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP)
            throw WriteError(path.string() + ": is a symbolic link, not followed");
        throw WriteError(path.string() + ": cannot be written " + Reason(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw WriteError(path.string() + ": is not a regular file");
    }
    // One write: a reader never sees the line in pieces. What a full disk let through is cut off again.
    ssize_t n;
    do
        n = ::write(fd, text.data(), text.size());
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(text.size())) {
        const std::string why = n < 0 ? Reason(errno)
                                      : "(only " + std::to_string(n) + " of " + std::to_string(text.size()) +
                                            " bytes could be written)";
        if (n > 0 && ::ftruncate(fd, st.st_size) != 0) {
            const std::string truncateWhy = Reason(errno);
            ::close(fd);
            throw WriteError(path.string() + ": a line was cut short " + why +
                             " and could not be taken back " + truncateWhy);
        }
        ::close(fd);
        throw WriteError(path.string() + ": cannot be written " + why);
    }
    ::close(fd);
}

bool IsTemporaryFileName(const std::string& name) {
    const auto tmp = name.rfind(".tmp");
    if (tmp == std::string::npos || tmp == 0)
        return false;
    const std::string rest = name.substr(tmp + 4);
    const auto dash = rest.find('-');
    if (dash == std::string::npos)
        return AllDigits(rest);
    const std::string suffix = rest.substr(dash + 1);
    return AllDigits(rest.substr(0, dash)) && suffix.size() == 8 &&
           suffix.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
               std::string::npos;
}

DataFolderLock::DataFolderLock(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / kFileName;
    _fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A folder that cannot be written may still hold the lock file of an earlier run.
    if (_fd < 0 && errno != ELOOP)
        _fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (_fd < 0) {
        _problem = file.string() + ": cannot be opened " + Reason(errno);
        return;
    }
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(_fd);
        _fd = -1;
        if (error == EWOULDBLOCK)
            throw DataFolderBusy("another run holds the data folder " + folder.string() + " (its lock " +
                                 file.string() + "); one run at a time saves progress there");
        _problem = file.string() + ": cannot be locked " + Reason(error);
        return;
    }
    // Held: no other run writes here, so every temporary file of our naming was left by a run that was
    // killed.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto status = entry.symlink_status(ec);
        if (!ec && !fs::is_directory(status) && IsTemporaryFileName(entry.path().filename().string()))
            fs::remove(entry.path(), ec);
    }
}

DataFolderLock::~DataFolderLock() {
    if (_fd >= 0)
        ::close(_fd);
}

} // namespace engine
