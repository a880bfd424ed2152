/*
 * Searches the type registry for the start-up passes: modules are filtered by name, classes
 * collected from the rest, and a class's base chain climbed for its resource name.
 */
#include "framework/core/design_patterns/singleton_type_scan.h"

namespace TovrinTools::Core::DesignPatterns {

bool IsLanguageLibraryModule(std::string_view module) {
    // Both are prefix matches, so a module named "stdext" or "Systems" is left out too.
    return module.starts_with(kSystemModulePrefix) || module.starts_with(kCoreLibraryModule);
}

std::vector<const engine::TypeInfo*> SelectDerivedTypes(const engine::TypeInfo& marker) {
    const auto& registry = engine::TypeRegistry::Instance();
    std::vector<const engine::TypeInfo*> out;
    for (const std::string& module : registry.Modules()) {
        if (IsLanguageLibraryModule(module))
            continue;
        for (const engine::TypeInfo* type : registry.ModuleTypes(module))
            if (type != &marker && !type->isAbstract && type->IsA(marker))
                out.push_back(type);
    }
    return out;
}

std::string SingletonAssetFilename(const engine::TypeInfo& type) {
    for (const engine::TypeInfo* t = &type; t; t = t->base) {
        auto it = t->attributes.find(kSingletonAssetFilenameKey);
        // The cast throws std::bad_any_cast unless the entry holds exactly a std::string, which is
        // why RegisterType converts the string_view before storing it.
        if (it != t->attributes.end())
            return std::any_cast<std::string>(it->second);
    }
    return {};
}

} // namespace TovrinTools::Core::DesignPatterns
