#pragma once
// A mask: everything below its object in the hierarchy is drawn, and hit by the pointer, only inside the
// object's rectangle, rounded like the object's image when it has one (a band that sweeps across a rounded
// button stays on the button). A mask inside a mask clips to the inner rectangle within the outer one, with
// the inner rounding. The object's own graphics are not clipped by it.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

class Mask : public Component {
public:
    static void Describe(TypeBuilder<Mask>&) {}
};

} // namespace engine
