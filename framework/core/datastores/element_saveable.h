#pragma once
// Elements whose changing state is saved by their store. ElementSaveable<> is the untyped base the store
// talks to; ElementSaveable<T> turns the state into a save record of class T and back.

#include <optional>
#include <string>

#include "engine/serial/json_serializer.h"
#include "framework/core/datastores/element.h"
#include "framework/core/datastores/store_save.h"
#include "framework/register_types.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

template <class T = void>
class ElementSaveable;

template <>
class ElementSaveable<void> : public Element {
public:
    void SetStoreSave(StoreSave& _storeSave) { storeSave = engine::Handle<StoreSave>(&_storeSave); }
    // Puts the element's state into its store's save record.
    virtual void Save() {}

protected:
    // The save record of the element's store; empty until the store initialises the element.
    engine::Handle<StoreSave> storeSave;
};

// The base of element save records: a concrete record derives from it and describes the fields to keep.
struct ElementSave {};

template <class T>
class ElementSaveable : public ElementSaveable<> {
public:
    using ElementSave = Datastores::ElementSave;

    // Reads the element's record from the store's save record (an empty one when it has none), then
    // marks the element initialised. A stored text that is not a record of class T throws DataError.
    void Initialize() override {
        const std::string text = storeSave->GetData(guid);
        std::optional<T> record;
        if (!text.empty())
            record = engine::JsonSerializer::FromJson<T>(text, storeSave->saveFileConfig.GetFilePath() +
                                                                   ": element " + guid);
        FromElementSave(std::move(record));
        Element::Initialize();
    }
    void Save() override {
        ElementSaveable<>::Save();
        storeSave->SetData(guid, engine::JsonSerializer::ToJson(ToElementSave()));
    }

    // Sets the element's state from its record, or its defaults when there is none.
    virtual void FromElementSave(std::optional<T> _elementSave) = 0;
    virtual T ToElementSave() = 0;
};

// Registers ElementSaveable<T> under Element, so that concrete elements read their GUID and name.
template <class T>
void RegisterElementSaveableOf(const std::string& recordName) {
    engine::TypeRegistry::Instance().Register<ElementSaveable<T>, ElementSaveable<>>(
        "TovrinTools.Core.DesignPatterns.Datastores.ElementSaveable<" + recordName + ">", kFrameworkModule);
}

} // namespace TovrinTools::Core::DesignPatterns::Datastores
