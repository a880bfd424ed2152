#pragma once
// The type scans behind the start-up passes, over the engine's type registry: modules in the order the
// registry lists them, the language library's own modules left out, and in each the creatable classes that
// derive from a marker base.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/type_registry.h"
#include "framework/core/design_patterns/singleton_attributes.h"

namespace TovrinTools::Core::DesignPatterns {

// Modules whose names begin with these are the language library's own and are never scanned.
inline constexpr std::string_view kSystemModulePrefix = "System";
inline constexpr std::string_view kCoreLibraryModule = "std";

// The key under which a type's resource name (SingletonAssetAttribute) is kept in its TypeInfo.
inline constexpr const char* kSingletonAssetFilenameKey = "SingletonAssetAttribute.Filename";

bool IsLanguageLibraryModule(std::string_view module);

// Non-abstract classes deriving from `marker` (the marker itself excluded), module by module in registry
// order and within a module in registration order.
std::vector<const engine::TypeInfo*> SelectDerivedTypes(const engine::TypeInfo& marker);

// The resource name a type declares, its own or the nearest base class's; empty when none.
std::string SingletonAssetFilename(const engine::TypeInfo& type);

// The full dotted name of T, as it prints itself.
template <class T>
std::string FullTypeName() {
    if (const engine::TypeInfo* t = engine::TypeRegistry::Instance().Of<T>())
        return t->fullName;
    return engine::detail::Demangle(typeid(T).name());
}

// Registers T and keeps the class properties that the scans read in its TypeInfo.
template <class T, class Base>
engine::TypeInfo& RegisterType(const std::string& fullName, const std::string& module) {
    engine::TypeInfo& info = engine::TypeRegistry::Instance().Register<T, Base>(fullName, module);
    if constexpr (requires { T::SingletonAssetConfig; })
        info.attributes[kSingletonAssetFilenameKey] = std::string(T::SingletonAssetConfig.Filename());
    return info;
}

} // namespace TovrinTools::Core::DesignPatterns
