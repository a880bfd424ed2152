#pragma once
// `formhand --validate --prove`: plays each level scene of a build headless with the autoplay, once to a win
// and once to a loss. Each play is a fresh runtime on a data folder of its own, started on that level as
// --level starts it, so no stored progress is read or touched. A level that does not end as asked is one
// line, "<level file>: <what happened>":
//
//     assets/scenes/Lvl_3.json: the autoplay could not win it within 300 s
//     assets/scenes/Lvl_5.json: the autoplay won it while playing to lose

#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace app {

// A muted headless run on `assetsDir` keeping its settings in `dataDir`: what the checks and the plays run
// in.
engine::RuntimeConfig QuietHeadlessConfig(const std::filesystem::path& assetsDir,
                                          const std::filesystem::path& dataDir);

// The problems found playing every level of the build in `assetsDir`, in the order of the build list; empty
// when each level was won and lost. `dataDir` holds one folder per play. The types must be registered.
std::vector<std::string> ProveLevels(const std::filesystem::path& assetsDir,
                                     const std::filesystem::path& dataDir);

} // namespace app
