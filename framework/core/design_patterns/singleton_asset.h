#pragma once
// Settings assets of which one is registered per class. The start-up pass loads, for every non-abstract
// registered class deriving from SingletonAsset<>, the asset named by the class's SingletonAssetConfig from
// the built-in resources, and calls its Initialize(), which registers it under its own class.
//
//   class GameTuning : public SingletonAsset<GameTuning> {
//   public:
//       static constexpr SingletonAssetAttribute SingletonAssetConfig{"GameTuning"};
//   };

#include "engine/assets/assets.h"
#include "framework/core/design_patterns/class_state.h"
#include "framework/core/design_patterns/singleton_attributes.h"

namespace TovrinTools::Core::DesignPatterns {

template <class T = void>
class SingletonAsset;

// The marker base of the settings-asset singletons; holds the start-up pass.
template <>
class SingletonAsset<void> : public engine::Asset {
public:
    virtual void Initialize() = 0;

    // Loads and registers the assets, in registry order. A class without a resource name, or whose resource
    // does not exist, is skipped silently. An error ends the pass.
    static void OnBeforeSceneLoad();
};

template <class T>
class SingletonAsset : public SingletonAsset<void> {
public:
    // The registered asset; empty until one has been initialised.
    static engine::Handle<T> Instance() { return instance; }

    void Initialize() override {
        Helpers::ClassState::EnlistOnce<&SingletonAsset::ForgetInstance>();
        instance = engine::Handle<T>(static_cast<T*>(this));
    }

private:
    static void ForgetInstance() { instance.Reset(); }
    static inline engine::Handle<T> instance;
};

} // namespace TovrinTools::Core::DesignPatterns
