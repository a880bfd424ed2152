#pragma once
// The test programs' own types register once, at start-up, after the types of every layer: a test file
// hands its registration over at static initialisation and tests/support/test_main.cpp runs them all
// after app::RegisterAllTypes(), so that a base class of a layer is registered before a test's class.
//
//     const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
//         reg.Register<Recorder, engine::Component>("Formhand.Tests.Lifecycle.Recorder", "Formhand.Tests");
//     });

#include <functional>
#include <vector>

#include "engine/core/type_registry.h"

namespace testsupport {

using Registration = std::function<void(engine::TypeRegistry&)>;

inline std::vector<Registration>& StartupRegistrations() {
    static std::vector<Registration> registrations;
    return registrations;
}

inline bool RegisterAtStartup(Registration registration) {
    StartupRegistrations().push_back(std::move(registration));
    return true;
}

// Runs every handed-over registration on the process's registry, in the order they were handed over.
inline void RunStartupRegistrations() {
    for (const Registration& r : StartupRegistrations())
        r(engine::TypeRegistry::Instance());
}

} // namespace testsupport
