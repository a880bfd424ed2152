#include "framework/core/design_patterns/singleton_asset.h"

#include "framework/core/design_patterns/singleton_type_scan.h"

namespace TovrinTools::Core::DesignPatterns {

void SingletonAsset<void>::OnBeforeSceneLoad() {
    const engine::TypeInfo& marker = engine::TypeRegistry::Instance().Ensure<SingletonAsset<void>>();
    engine::Assets& assets = engine::Assets::Current();
    for (const engine::TypeInfo* type : SelectDerivedTypes(marker)) {
        const std::string filename = SingletonAssetFilename(*type);
        if (filename.empty())
            continue;
        // A resource that exists but cannot be read is logged by the asset loader and skipped.
        if (auto* asset = dynamic_cast<SingletonAsset<void>*>(assets.Load(filename, &marker)))
            asset->Initialize();
    }
}

} // namespace TovrinTools::Core::DesignPatterns
