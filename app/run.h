#pragma once

#include <filesystem>
#include <string>

#include "app/options.h"

namespace app {

// Runs the program with parsed options; returns the exit code.
int Run(const Options& options);

// The assets folder of a run: the one given, else ./assets when it holds a build list, else the source
// tree's.
std::filesystem::path FindAssets(const std::string& given);

} // namespace app
