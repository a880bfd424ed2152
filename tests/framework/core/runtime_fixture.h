/*
 * SetUp picks and clears a data path before it starts the runtime on it, and TearDown ends the
 * runtime before it removes that path. The accessors dereference the runtime, so they are usable
 * only between the two.
 */
#pragma once
// A runtime over a fixture folder with a fresh persistent data directory, for the framework's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/runtime.h"

namespace fwtest {

class RuntimeTest : public testing::Test {
protected:
    explicit RuntimeTest(std::string assetsDir = "tests/fixtures/framework")
        : _assetsDir(std::move(assetsDir)) {}
    void SetUp() override {
        // The random number keeps test processes that run at the same time apart; the test name
        // shows whose folder it is.
        _dataDir = std::filesystem::temp_directory_path() /
                   ("formhand_fw_" + std::to_string(std::random_device{}()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dataDir);
        engine::RuntimeConfig cfg;
        cfg.assetsDir = _assetsDir;
        cfg.dataDir = _dataDir;
        _runtime = std::make_unique<engine::Runtime>(cfg);
    }
    void TearDown() override {
        _runtime.reset();
        std::error_code ec;
        // The error_code form reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(_dataDir, ec);
    }
    engine::Runtime& Rt() { return *_runtime; }
    engine::World& World() { return _runtime->GetWorld(); }
    std::string DataPath(const std::string& relative) const { return (_dataDir / relative).string(); }

    std::string _assetsDir;
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::Runtime> _runtime;
};

} // namespace fwtest
