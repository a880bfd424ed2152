#pragma once
// The user-interface subsystem: before drawing, lays out the layout groups and brings every object's
// rectangle and transform in step (rect.h).

#include "engine/runtime.h"

namespace engine {

class UiSystem : public Subsystem {
public:
    explicit UiSystem(Runtime& runtime) : _runtime(runtime) {}
    const char* Name() const override { return "ui"; }
    void LateFrame() override;

private:
    Runtime& _runtime;
};

} // namespace engine
