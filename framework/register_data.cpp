#include "engine/core/static_state.h"
#include "engine/core/type_registry.h"
#include "framework/core/datastores/element_saveable.h"
#include "framework/core/datastores/store.h"
#include "framework/core/datastores/store_save.h"
#include "framework/core/design_patterns/object_pooler.h"
#include "framework/core/extensions/math_x.h"
#include "framework/core/extensions/random_source.h"
#include "framework/core/save/file_configuration.h"
#include "framework/core/save/scriptable_save_data.h"
#include "framework/register_types.h"

namespace TovrinTools::Core {

namespace {
void RegisterDataState() {
    using engine::StaticState;
    StaticState::Register("ObjectPooler.pools", [] { DesignPatterns::ObjectPooler::ResetClassState(); });
    StaticState::Register("LayerMaskX.layerNames",
                          [] { Extensions::LayerMaskX::SetLayerNames({"Default"}); });
    // A fresh random seed: a case that needs a sequence seeds it itself.
    StaticState::Register("RandomSource.generator",
                          [] { Extensions::RandomSource::Seed(std::random_device{}()); });
}
} // namespace

void RegisterDataTypes() {
    static const bool stateRegistered = (RegisterDataState(), true);
    (void)stateRegistered;
    using namespace TovrinTools::Core::Save;
    using namespace TovrinTools::Core::DesignPatterns::Datastores;
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<FileConfiguration>("TovrinTools.Core.Save.FileConfiguration", kFrameworkModule);
    RegisterSaveData<ScriptableSaveData>("TovrinTools.Core.Save.ScriptableSaveData", kFrameworkModule);

    reg.Register<Element, engine::Asset>("TovrinTools.Core.DesignPatterns.Datastores.Element",
                                         kFrameworkModule)
        .isAbstract = false;
    reg.Register<ElementSaveable<>, Element>("TovrinTools.Core.DesignPatterns.Datastores.ElementSaveable",
                                             kFrameworkModule);
    reg.Register<Store<>, engine::Asset>("TovrinTools.Core.DesignPatterns.Datastores.Store",
                                         kFrameworkModule);
    reg.Register<StoreSave::Data>("TovrinTools.Core.DesignPatterns.Datastores.StoreSave.Data",
                                  kFrameworkModule);
    RegisterSaveData<StoreSave>("TovrinTools.Core.DesignPatterns.Datastores.StoreSave", kFrameworkModule);
    reg.Register<DesignPatterns::ObjectPooler, engine::Component>(
        "TovrinTools.Core.DesignPatterns.ObjectPooler", kFrameworkModule);
}

} // namespace TovrinTools::Core
