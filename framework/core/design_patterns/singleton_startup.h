#pragma once
// Hooks the two start-up passes (services, settings assets) into a runtime, to run before its first scene.

namespace engine {
class Runtime;
}

namespace TovrinTools::Core::DesignPatterns {

void AddSingletonStartupPasses(engine::Runtime& runtime);

} // namespace TovrinTools::Core::DesignPatterns
