#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "app/options.h"

namespace app {

// The exit code of a run whose progress could not be saved (a full or read-only data folder).
inline constexpr int kProgressLostExitCode = 3;
// The exit code of a windowed run whose window or display went away under it.
inline constexpr int kDisplayLostExitCode = 4;

// The whole program: parses the command line (a mistake: the usage and exit code 2), then runs it.
int RunCommandLine(int argc, char** argv);

// Runs the program with parsed options; returns the exit code. `started` is when the program began, for the
// report's `startup_ms`.
int Run(const Options& options,
        std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now());

} // namespace app
