#pragma once
// For tests that need a display: an Xvfb server of their own, started and stopped by the test.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace engine {

// An Xvfb server of our own on a display number it picks itself (it names it when it is ready).
class VirtualDisplay {
public:
    ~VirtualDisplay() { Stop(); }
    bool Start() {
        const char* xvfb = "/usr/bin/Xvfb";
        if (access(xvfb, X_OK) != 0)
            return false;
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        // The server keeps only its output and the pipe it names its display on, as descriptor 3: one that
        // outlived the test's process must not hold that process's own pipes open. It does not reset when
        // its last client leaves: a test's next window would find it mid-reset on a busy machine.
        const char* argv[] = {xvfb,           "-displayfd", "3",   "-screen",  "0",
                              "1280x1024x24", "-nolisten",  "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&_pid, xvfb, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            _pid = -1;
            return false;
        }
        // Blocks until the server is up and writes its display number (or exits).
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        _display = ":" + number;
        return !number.empty();
    }
    void Stop() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }
    const std::string& Display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

} // namespace engine
