#pragma once
// Notices that the application was updated since its last run, by the stored setting "AppVersion".

#include <functional>
#include <string>
#include <vector>

#include "framework/core/design_patterns/singleton_auto_initialize.h"

namespace TovrinTools::Core::Helpers {

class AppVersion : public DesignPatterns::SingletonAutoInitialize<AppVersion> {
public:
    static constexpr const char* kSettingKey = "AppVersion";
    static constexpr const char* kNoVersion = "0.0.0";
    using UpdatedCallback = std::function<void(const std::string& previous, const std::string& current)>;

    // Called with the previous and the current version when this run follows an update: at once when the
    // start-up check has already found one, otherwise when it does. On a run without an update it is kept
    // and never called.
    void WhenUpdated(UpdatedCallback _whenUpdated);

    static bool HasBeenUpdated() { return hasBeenUpdated; }
    static const std::string& PreviousVersion() { return previousVersion; }
    static const std::string& CurrentVersion() { return currentVersion; }
    static bool IsInitialized() { return isInitialized; }

    // The version text of this build (the project version); tools and tests may put another.
    static const std::string& ApplicationVersion();
    static void SetApplicationVersion(std::string version);
    // Forgets what the start-up check found, for a process that runs the application again.
    static void ResetClassState();

protected:
    void OnCreate() override;

private:
    static inline bool hasBeenUpdated = false;
    static inline std::string previousVersion;
    static inline std::string currentVersion;
    static inline bool isInitialized = false;
    std::vector<UpdatedCallback> whenUpdated;
};

} // namespace TovrinTools::Core::Helpers
