#pragma once
// A store that keeps its elements' state between runs: one save record of its own, keyed by element GUID,
// in the file "<saveName>.save" of the persistent data directory.

#include <memory>
#include <string>

#include "framework/core/datastores/element_saveable.h"
#include "framework/core/datastores/guid.h"
#include "framework/core/datastores/store.h"
#include "framework/core/datastores/store_save.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

template <class T>
class StoreSaveable : public Store<T> {
    static_assert(std::is_base_of_v<ElementSaveable<>, T>, "a saveable store holds saveable elements");

public:
    StoreSaveable() : saveName(NewGuid()) {}

    // Loads a fresh save record from the file, hands it to every element and initialises them in order.
    void Initialize() override {
        storeSave = Save::SaveData<StoreSave>::Create(saveName);
        storeSave->Load();
        for (const auto& e : this->elements)
            if (T* element = e.Get())
                element->SetStoreSave(*storeSave);
        Store<T>::Initialize();
    }
    // Every element puts its state into the record, then the record replaces the file. A file that cannot be
    // written throws engine::WriteError naming it and the reason.
    virtual void Save() {
        if (!storeSave)
            throw engine::MissingReference("the store \"" + this->AssetName() +
                                           "\" is saved before it is initialised");
        for (const auto& e : this->elements)
            if (T* element = e.Get())
                element->Save();
        storeSave->Save();
    }

    const std::string& SaveName() const { return saveName; }
    StoreSave* GetStoreSave() const { return storeSave.get(); }

    static void Describe(engine::TypeBuilder<StoreSaveable<T>>& t) {
        t.Field("saveName", &StoreSaveable<T>::saveName);
    }

protected:
    std::unique_ptr<StoreSave> storeSave;
    std::string saveName;
};

// Registers Store<T> and StoreSaveable<T>, so that concrete saveable stores read all their fields.
template <class T>
void RegisterStoreSaveableOf(const std::string& elementName) {
    RegisterStoreOf<T>(elementName);
    engine::TypeRegistry::Instance().Register<StoreSaveable<T>, Store<T>>(
        "TovrinTools.Core.DesignPatterns.Datastores.StoreSaveable<" + elementName + ">", kFrameworkModule);
}

} // namespace TovrinTools::Core::DesignPatterns::Datastores
