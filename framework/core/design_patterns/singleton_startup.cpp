/*
 * Adds both passes to the runtime as captureless lambdas, services ahead of settings assets; their
 * work happens when the runtime calls the hooks, not here.
 */
#include "framework/core/design_patterns/singleton_startup.h"

#include "engine/runtime.h"
#include "framework/core/design_patterns/singleton_asset.h"
#include "framework/core/design_patterns/singleton_auto_initialize.h"

namespace TovrinTools::Core::DesignPatterns {

void AddSingletonStartupPasses(engine::Runtime& runtime) {
    runtime.AddStartupHook([] { SingletonAutoInitialize<>::OnBeforeSceneLoad(); });
    runtime.AddStartupHook([] { SingletonAsset<>::OnBeforeSceneLoad(); });
}

} // namespace TovrinTools::Core::DesignPatterns
