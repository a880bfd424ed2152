#include "tests/engine/core/test_types.h"

namespace coretest {

void RegisterCoreTestTypes() {
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<Probe, engine::Component>("Formhand.Tests.Probe", "Formhand.Tests");
    reg.Register<ProbeChild, Probe>("Formhand.Tests.ProbeChild", "Formhand.Tests");
}

namespace {
const bool g_registered = (RegisterCoreTestTypes(), true);
}

} // namespace coretest
