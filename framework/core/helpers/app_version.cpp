/*
 * Compares the version stored by an earlier run with the one of this run, calls the waiting
 * callbacks when they differ, then stores the current one. The start-up check copies the version
 * text, so SetApplicationVersion has to come before it to count.
 */
#include "framework/core/helpers/app_version.h"

#include "engine/storage/settings.h"

namespace TovrinTools::Core::Helpers {

namespace {
std::string& BuildVersion() {
    static std::string version = FORMHAND_VERSION;
    return version;
}
} // namespace

const std::string& AppVersion::ApplicationVersion() {
    return BuildVersion();
}

void AppVersion::SetApplicationVersion(std::string version) {
    BuildVersion() = std::move(version);
}

void AppVersion::ResetClassState() {
    hasBeenUpdated = false;
    previousVersion.clear();
    currentVersion.clear();
    isInitialized = false;
}

void AppVersion::OnCreate() {
    SingletonAutoInitialize::OnCreate();
    engine::Settings& settings = engine::Settings::Current();
    // Without a stored version the previous one is "0.0.0", so a first run of "1.2.0" counts as an
    // update.
    previousVersion = settings.HasKey(kSettingKey) ? settings.GetString(kSettingKey, kNoVersion) : kNoVersion;
    currentVersion = ApplicationVersion();
    hasBeenUpdated = previousVersion != currentVersion;
    if (hasBeenUpdated) {
        // A callback that registers another meanwhile does not see it run in this pass.
        const auto callbacks = whenUpdated;
        // Looping over the copy stays valid when a callback calls WhenUpdated, whose push_back may
        // reallocate the member vector.
        for (const auto& callback : callbacks)
            callback(previousVersion, currentVersion);
    }
    whenUpdated.clear();
    isInitialized = true;
    settings.SetString(kSettingKey, currentVersion);
}

void AppVersion::WhenUpdated(UpdatedCallback _whenUpdated) {
    if (isInitialized && hasBeenUpdated)
        _whenUpdated(previousVersion, currentVersion);
    else
        whenUpdated.push_back(std::move(_whenUpdated));
}

} // namespace TovrinTools::Core::Helpers
