/*
 * Registers the stored fields of the build settings, with a range check on the enumerations of the
 * asset.
 */
#include "framework/core/build_helpers/build_setting.h"

namespace TovrinTools::Core::BuildHelpers {

namespace {
// Makes a check that returns an empty string for a value in range and a message otherwise: with
// `last` 1, a 2 gives "must be one of 0 to 1".
template <class E>
std::function<std::string(const E&)> OneOf(int last) {
    return [last](const E& v) -> std::string {
        const int i = static_cast<int>(v);
        return i >= 0 && i <= last ? "" : "must be one of 0 to " + std::to_string(last);
    };
}
} // namespace

void BuildSetting::Describe(engine::TypeBuilder<BuildSetting>& t) {
    // The upper bound is the last enumerator, so one added after it must be named here.
    t.Field("platform", &BuildSetting::platform, OneOf<Platforms>(static_cast<int>(Platforms::Android)));
    t.Field("buildType", &BuildSetting::buildType, OneOf<BuildTypes>(static_cast<int>(BuildTypes::Launch)));
}

void BuildSettingJSON::Describe(engine::TypeBuilder<BuildSettingJSON>& t) {
    t.Field("Platform", &BuildSettingJSON::Platform);
    t.Field("BuildType", &BuildSettingJSON::BuildType);
    t.Field("VersionNumber", &BuildSettingJSON::VersionNumber);
    t.Field("BuildNumber", &BuildSettingJSON::BuildNumber);
}

} // namespace TovrinTools::Core::BuildHelpers
