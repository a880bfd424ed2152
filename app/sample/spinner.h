#pragma once
// A component of the sample scene: turns its object about the up axis.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace sample {

class Spinner : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Spinner>& t) {
        t.Field("degreesPerSecond", &Spinner::degreesPerSecond);
    }
    void OnFrame() override;

    float degreesPerSecond = 45.0f;
};

} // namespace sample
