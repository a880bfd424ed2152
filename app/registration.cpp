#include "app/registration.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "engine/standard/register_types.h"
#include "framework/register_types.h"
#include "game/register_types.h"
#include "ui/register_types.h"

namespace app {

void RegisterAllTypes() {
    // A second call would register every class twice; one that follows a failed call fails the same way.
    static bool started = false;
    static std::string failure;
    if (started) {
        if (!failure.empty())
            throw std::logic_error(failure);
        return;
    }
    started = true;
    try {
        engine::RegisterEngineTypes();
        TovrinTools::Core::RegisterFrameworkTypes();
        formhand::RegisterGameTypes();
        formhand::ui::RegisterUiTypes();
    } catch (const std::logic_error& e) {
        failure = e.what();
        throw;
    }
}

bool RegisterOrReport(const std::string& program, std::ostream& err,
                      const std::function<void()>& registration) {
    try {
        registration();
        return true;
    } catch (const std::logic_error& e) {
        err << program << ": type registration: " << e.what() << std::endl;
        return false;
    }
}

void RegisterAllTypesOrExit(const std::string& program, const std::function<void()>& more) {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!RegisterOrReport(program, std::cerr, [&more] {
            RegisterAllTypes();
            if (more)
                more();
        }))
        std::exit(1);
}

} // namespace app
