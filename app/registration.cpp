#include "app/registration.h"

#include "app/sample/screen_follower.h"
#include "app/sample/spinner.h"
#include "engine/register_types.h"
#include "framework/register_types.h"
#include "game/register_types.h"
#include "ui/register_types.h"

namespace app {

void RegisterAllTypes() {
    engine::RegisterEngineTypes();
    TovrinTools::Core::RegisterFrameworkTypes();
    formhand::RegisterGameTypes();
    formhand::ui::RegisterUiTypes();
    engine::TypeRegistry::Instance().Register<sample::Spinner, engine::Component>("Formhand.Sample.Spinner",
                                                                                  "Formhand.Sample");
    engine::TypeRegistry::Instance().Register<sample::ScreenFollower, engine::Component>(
        "Formhand.Sample.ScreenFollower", "Formhand.Sample");
}

} // namespace app
