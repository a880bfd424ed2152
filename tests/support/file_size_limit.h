#pragma once
// A full disk for the tests: while the object lives, no file of this process grows past `bytes` (writes stop
// short, then fail with EFBIG), as on a disk with that much room left. The limit holds for root too.

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_before);
        _signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_before);
        std::signal(SIGXFSZ, _signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _before{};
    void (*_signal)(int) = SIG_DFL;
};

} // namespace testsupport
