// Animation controllers: the bytes as a controller asset, read and every state sampled.
#include "engine/anim/animator_controller.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::ReadJson(data, size, [](const engine::Json& doc) {
        engine::AnimatorController controller;
        engine::LoadContext ctx;
        ctx.file = fuzzsupport::kFile;
        controller.Read(doc, ctx);
        ctx.RunFixups();
        for (const auto& layer : controller.Layers())
            for (const auto& state : layer.states)
                for (float t : {0.0f, 0.3f, 1.7f, 1000.0f})
                    state.Sample(t);
    });
}
