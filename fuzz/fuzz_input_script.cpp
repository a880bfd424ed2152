// Input scripts, written by hand or recorded: the bytes as a script file.
#include "engine/input/input_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::ReadJson(
        data, size, [](const engine::Json& doc) { engine::ParseInputScript(doc, fuzzsupport::kFile); });
}
