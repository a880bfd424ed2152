#pragma once
// A runtime over a fixture folder with a fresh data directory, for the framework's tests.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/runtime.h"

namespace framework_tests {

// A new empty directory for one runtime's stored data; removed with the object.
class TempDataDir {
public:
    TempDataDir() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("formhand_fw_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline engine::RuntimeConfig FixtureConfig(const std::string& assetsDir,
                                           const std::filesystem::path& dataDir) {
    engine::RuntimeConfig cfg;
    cfg.assetsDir = assetsDir;
    cfg.dataDir = dataDir;
    return cfg;
}

} // namespace framework_tests
