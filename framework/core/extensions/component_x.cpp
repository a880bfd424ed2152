#include "framework/core/extensions/component_x.h"

#include <typeinfo>

namespace TovrinTools::Core::Extensions {

engine::Component* ComponentX::CopyFieldsOf(engine::Component& comp, const engine::Component& other) {
    if (typeid(comp) != typeid(other))
        return nullptr;
    // The registry describes fields only; a class has no separately listed properties to copy.
    if (const engine::TypeInfo* type = comp.Type(); type && type->typeIndex == typeid(comp)) {
        engine::CopyContext ctx;
        for (const engine::FieldInfo& field : type->fields)
            field.copy(dynamic_cast<const void*>(&other), dynamic_cast<void*>(&comp), ctx);
    }
    return &comp;
}

} // namespace TovrinTools::Core::Extensions
