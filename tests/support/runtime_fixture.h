#pragma once
// A runtime for tests: its own temporary data directory and an assets folder of fixtures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"

namespace testsupport {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() /
                ("formhand-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline engine::RuntimeConfig ConfigFor(const std::string& assets, const TempDir& data) {
    engine::RuntimeConfig cfg;
    cfg.assetsDir = assets;
    cfg.dataDir = data.Path();
    return cfg;
}

// The standard runtime whose assets are tests/fixtures/<area>, with a data directory of its own. The
// process-wide values were reset before the case began (tests/support/test_main.cpp), so the runtime starts
// as in a fresh process.
class RuntimeTest : public ::testing::Test {
protected:
    explicit RuntimeTest(std::string area = "core") : _area(std::move(area)) {}
    void SetUp() override {
        runtime = std::make_unique<engine::StandardRuntime>(ConfigFor("tests/fixtures/" + _area, data));
    }
    void TearDown() override { runtime.reset(); }
    engine::Runtime& Rt() { return *runtime; }
    engine::World& World() { return runtime->GetWorld(); }
    // A path inside the data directory.
    std::string DataPath(const std::string& relative) const { return (data.Path() / relative).string(); }

    TempDir data;
    std::unique_ptr<engine::Runtime> runtime;

private:
    std::string _area;
};

} // namespace testsupport
