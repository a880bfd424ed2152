#pragma once
// Elements: content items authored as assets, each with a permanent GUID and a display name.

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/assets.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

class Element : public engine::Asset {
public:
    // A new element gets a fresh GUID; a loaded one keeps the GUID stored in its asset.
    Element();

    const std::string& Guid() const { return guid; }
    // The display name (the asset keeps its own name, AssetName()).
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    bool IsInitialized() const { return initialized; }

    // Marks the element initialised and runs the waiting callbacks in the order they were queued.
    virtual void Initialize();
    // Runs `_OnInitialize` now when the element is initialised, otherwise at the next Initialize().
    void AfterInitialization(std::function<void()> _OnInitialize);

    static void Describe(engine::TypeBuilder<Element>& t);

protected:
    std::string guid;
    std::string _name = "Unnamed";
    bool initialized = false;
    std::vector<std::function<void()>> OnInitialize;
};

} // namespace TovrinTools::Core::DesignPatterns::Datastores
