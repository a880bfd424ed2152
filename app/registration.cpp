#include "app/registration.h"

#include "app/sample/spinner.h"
#include "engine/register_types.h"

namespace app {

void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    engine::TypeRegistry::Instance().Register<sample::Spinner, engine::Component>("Formhand.Sample.Spinner",
                                                                                "Formhand.Sample");
}

} // namespace app
