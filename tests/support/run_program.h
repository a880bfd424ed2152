#pragma once
// Runs the built formhand program with arguments, for the tests of the whole program.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// `shell` goes before the program in the shell's command line: "env -u HOME ", "ulimit -f 0; exec ".
inline ProgramResult RunFormhand(const std::string& args, const std::string& shell = "") {
    const std::string cmd = shell + std::string(FORMHAND_BIN_DIR) + "/formhand " + args + " 2>&1";
    ProgramResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace testsupport
