#pragma once
// Copying one component's own stored fields onto another of the same class.

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace TovrinTools::Core::Extensions {

class ComponentX {
public:
    // Copies the fields that the class of `comp` declares itself (not inherited ones) from `other` onto
    // `comp`. Null, with nothing copied, when the two are not of exactly the same class.
    static engine::Component* CopyFieldsOf(engine::Component& comp, const engine::Component& other);

    template <class T>
    static T* CopyFieldsOf(T& comp, const engine::Component& other) {
        return dynamic_cast<T*>(CopyFieldsOf(static_cast<engine::Component&>(comp), other));
    }
};

} // namespace TovrinTools::Core::Extensions
