#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace app {

// Registers the types of every layer, module by module, in a fixed order: engine, framework, game, user
// interface. The sample scene's components (app/sample) are not among them: only tests and benchmarks use
// them, and register them themselves. Once per process; later calls do nothing. A registration mistake throws
// std::logic_error naming the classes (engine/core/type_registry.h).
void RegisterAllTypes();

// Runs `registration` for a program's start. A registration mistake is written to `err` as one line,
// "<program>: <message>", and gives false, so that the program exits non-zero instead of ending on an
// uncaught exception.
bool RegisterOrReport(const std::string& program, std::ostream& err,
                      const std::function<void()>& registration = RegisterAllTypes);

// For programs that register where they cannot return an exit code (benchmarks): RegisterAllTypes, then
// `more` (the program's own types), on the first call only; a mistake is written to standard error as
// RegisterOrReport writes it and exits the process with 1.
void RegisterAllTypesOrExit(const std::string& program, const std::function<void()>& more = {});

} // namespace app
