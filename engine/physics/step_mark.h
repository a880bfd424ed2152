#pragma once
// What the physics world keeps on each body and standalone collider so that a step looks only at those
// that may have changed: a still one costs nothing per step.

#include <cstdint>

namespace engine {

struct StepMark {
    uint64_t order = 0;  // when it joined the world: the marked ones are looked at in this order
    bool marked = false; // in the world's list of those to look at before the next step
};

} // namespace engine
