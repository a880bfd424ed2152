/*
 * Registers the component types of the core tests, handing the function to the startup hook
 * through a static initialiser.
 */
#include "tests/engine/core/test_types.h"

#include "tests/support/test_registration.h"

namespace coretest {

void RegisterCoreTestTypes(engine::TypeRegistry& reg) {
    reg.Register<Probe, engine::Component>("Formhand.Tests.Probe", "Formhand.Tests");
    reg.Register<Waiter, engine::Component>("Formhand.Tests.Waiter", "Formhand.Tests");
    // Its base Probe has to be registered before it.
    reg.Register<ProbeChild, Probe>("Formhand.Tests.ProbeChild", "Formhand.Tests");
}

namespace {
const bool g_registered = testsupport::RegisterAtStartup(RegisterCoreTestTypes);
}

} // namespace coretest
