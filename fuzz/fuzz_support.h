#pragma once
// Shared pieces of the fuzz targets. Each target hands the bytes libFuzzer gives it to one reader of
// outside data through the reader's public entry. A DataError naming the file is the expected answer to bad
// bytes; any other exception, a crash, a leak or a hang is a finding.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/registration.h"
#include "app/sample/register_types.h"
#include "engine/assets/assets.h"
#include "engine/core/type_registry.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"

namespace fuzzsupport {

// The name errors must carry.
inline constexpr const char* kFile = "fuzz-input.json";

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Types registered and the log silent, once per process.
inline void Prepare() {
    static const bool prepared = [] {
        app::RegisterAllTypes();
        sample::RegisterSampleTypes(); // the scene corpus holds the sample's components
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)prepared;
}

// A directory of this process under the system's temporary folder, emptied on each call.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("formhand-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An error that does not say which file it is about is a finding too.
inline void ExpectNamed(const std::exception& e, const std::string& file) {
    if (std::string(e.what()).find(file) == std::string::npos) {
        std::cerr << "error without the file name \"" << file << "\": " << e.what() << "\n";
        std::abort();
    }
}

// The JSON document of the bytes, or false when they are not JSON (the error names the file).
inline bool ParseOrReject(const uint8_t* data, size_t size, engine::Json& out,
                          const std::string& file = kFile) {
    try {
        out = engine::Assets::ParseJson(Text(data, size), file);
        return true;
    } catch (const engine::DataError& e) {
        ExpectNamed(e, file);
        return false;
    }
}

// The common shape of a JSON reader's target: the bytes parsed as a document of `file`, then `read` on it;
// a DataError from either must name the file.
template <class Read>
int ReadJson(const uint8_t* data, size_t size, Read read, const std::string& file = kFile) {
    Prepare();
    engine::Json doc;
    if (!ParseOrReject(data, size, doc, file))
        return 0;
    try {
        read(doc);
    } catch (const engine::DataError& e) {
        ExpectNamed(e, file);
    }
    return 0;
}

// A headless runtime over the shipped assets, its data in the scratch directory.
inline std::unique_ptr<engine::Runtime> MakeRuntime() {
    engine::RuntimeConfig cfg;
    cfg.assetsDir = std::filesystem::path(FORMHAND_SOURCE_DIR) / "assets";
    cfg.dataDir = ScratchDir() / "data";
    return std::make_unique<engine::StandardRuntime>(cfg);
}

} // namespace fuzzsupport
