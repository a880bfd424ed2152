#pragma once
// Stores: assets that list element assets. Store<> is the untyped base; Store<T> holds elements of class T
// and finds them by GUID or by display name.

#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "framework/core/datastores/element.h"
#include "framework/register_types.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

template <class T = void>
class Store;

template <>
class Store<void> : public engine::Asset {};

template <class T>
class Store : public Store<> {
public:
    const std::vector<engine::Handle<T>>& Elements() const { return elements; }

    // The first element, in list order, with exactly this GUID; null when there is none.
    T* GetElementByGuid(const std::string& _guid) const {
        for (const auto& e : elements)
            if (T* element = e.Get(); element && element->Guid() == _guid)
                return element;
        return nullptr;
    }
    // The first element, in list order, with exactly this display name; null when there is none.
    T* GetElementByName(const std::string& _name) const {
        for (const auto& e : elements)
            if (T* element = e.Get(); element && element->Name() == _name)
                return element;
        return nullptr;
    }
    // Initialises every element, in list order.
    virtual void Initialize() {
        for (const auto& e : elements)
            if (T* element = e.Get())
                element->Initialize();
    }

    static void Describe(engine::TypeBuilder<Store<T>>& t) { t.Field("elements", &Store<T>::elements); }

protected:
    std::vector<engine::Handle<T>> elements;
};

// Registers Store<T> under Store<>, so that concrete stores read their element list.
template <class T>
void RegisterStoreOf(const std::string& elementName) {
    engine::TypeRegistry::Instance().Register<Store<T>, Store<>>(
        "TovrinTools.Core.DesignPatterns.Datastores.Store<" + elementName + ">", kFrameworkModule);
}

} // namespace TovrinTools::Core::DesignPatterns::Datastores
