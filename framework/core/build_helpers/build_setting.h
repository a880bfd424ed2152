#pragma once
// The build's settings asset and the markers the build tooling reads. At run time only the two settings
// assets are loaded (by the start-up pass, from "BuildHelpersSetting" and "ScriptingSymbolManaged").

#include <string>
#include <string_view>

#include "engine/core/type_registry.h"
#include "framework/core/design_patterns/singleton_asset.h"

namespace TovrinTools::Core::BuildHelpers {

// The name of a scripting symbol (a compile-time define) that goes with the marked item.
class ScriptingSymbolAttribute {
public:
    constexpr explicit ScriptingSymbolAttribute(std::string_view value) : value(value) {}
    constexpr std::string_view Value() const { return value; }
    // The attribute class goes with the core symbol itself.
    static const ScriptingSymbolAttribute ScriptingSymbol;

private:
    std::string_view value;
};
inline constexpr ScriptingSymbolAttribute ScriptingSymbolAttribute::ScriptingSymbol{"TOVRINCORE"};

// Markers of the build tooling's set-up functions; no run-time function carries them.
struct SetupBuildSettingAttribute {};
struct SetupBuildSettingJSONAttribute {};

class BuildSetting : public DesignPatterns::SingletonAsset<BuildSetting> {
public:
    static constexpr DesignPatterns::SingletonAssetAttribute SingletonAssetConfig{"BuildHelpersSetting"};
    // The prefix of the build's scripting symbols.
    static constexpr const char* SymbolPrefix = "TOVRINBUILD_";

    enum class Platforms : int32_t { iOs = 0, Android = 1 };
    enum class BuildTypes : int32_t { Development = 0, UA = 1, SoftLaunch = 2, Launch = 3 };

    Platforms Platform() const { return platform; }
    BuildTypes BuildType() const { return buildType; }
    // Not stored with the asset: these keep their initial values at run time.
    const std::string& VersionNumber() const { return versionNumber; }
    const std::string& BuildNumber() const { return buildNumber; }

    static void Describe(engine::TypeBuilder<BuildSetting>& t);

private:
    Platforms platform = Platforms::iOs;
    BuildTypes buildType = BuildTypes::Development;
    std::string versionNumber = "0.0.0";
    std::string buildNumber = "0";
};

// The four build settings as text, the enumerations by the names of their values.
struct BuildSettingJSON {
    std::string Platform = "iOs";
    std::string BuildType = "Development";
    std::string VersionNumber = "0.0.0";
    std::string BuildNumber = "0";

    static void Describe(engine::TypeBuilder<BuildSettingJSON>& t);
};

class ScriptingSymbolManaged : public DesignPatterns::SingletonAsset<ScriptingSymbolManaged> {
public:
    static constexpr DesignPatterns::SingletonAssetAttribute SingletonAssetConfig{"ScriptingSymbolManaged"};
};

} // namespace TovrinTools::Core::BuildHelpers
