#pragma once
// `formhand --validate`: loads every prefab and every scene of a build, without running any of it, and checks
// what the game expects of its level data. Each problem is one line, "<file>: <place>: <what is wrong>", the
// place being the object's path of names in the file ("LevelKit/PlayerHand") or the key of the build list.
//
//   - the build list holds the main scene first and the level scenes "Lvl_0", "Lvl_1", ... up to its end;
//   - each level scene holds one Player, whose KeyOpponents name opponents of that level, each once;
//   - hands and encounters stand at height 0 under parents that neither move, turn nor scale them;
//   - the win and lose screens carry a Button on their first child;
//   - a rope has at least one element; a button lock's path finds a button with an icon and a highlight.
//
// Warnings, which do not make the build fail, name what plays badly: encounters closer together than their
// triggers (the hand enters both at once).

#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// The problems of the build in `assetsDir`, in the order found; empty when it is sound. The warnings, lines
// of the same form, go to `warnings` when given. The types must be registered (RegisterAllTypes).
std::vector<std::string> ValidateAssets(const std::filesystem::path& assetsDir,
                                        const std::filesystem::path& dataDir,
                                        std::vector<std::string>* warnings = nullptr);

// The --validate run: the problems on standard error and exit code 1, or one line on standard output and 0.
int RunValidate(const Options& options);

} // namespace app
