/*
 * Puts the sample scene's two components into the shared type registry, both under one module name
 * and with Component as their base.
 */
#include "app/sample/register_types.h"

#include "app/sample/screen_follower.h"
#include "app/sample/spinner.h"
#include "engine/core/type_registry.h"

namespace sample {

void RegisterSampleTypes() {
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<Spinner, engine::Component>("Formhand.Sample.Spinner", kSampleModule);
    reg.Register<ScreenFollower, engine::Component>("Formhand.Sample.ScreenFollower", kSampleModule);
}

} // namespace sample
