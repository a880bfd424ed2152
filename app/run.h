#pragma once

#include "app/options.h"

namespace app {

// Runs the program with parsed options; returns the exit code.
int Run(const Options& options);

} // namespace app
