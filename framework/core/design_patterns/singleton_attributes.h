#pragma once
// Class properties of the singleton bases. A class states one as a static constant member; a derived class
// inherits it through ordinary member lookup, and a class without one reads the defaults.
//
//   class Audio : public Singleton<Audio> {
//   public:
//       static constexpr SingletonAttribute SingletonConfig{SingletonAttribute::KeepAliveMode::Disable};
//   };

#include <cstdint>
#include <string_view>

namespace TovrinTools::Core::Attributes {

// Where the components of a class stand in the order of component calls; lower runs earlier. A class that
// states one also sets `ExecutionOrder` from it, which is the constant the engine reads.
struct ScriptExecutionOrderAttribute {
    constexpr explicit ScriptExecutionOrderAttribute(int32_t executionOrder)
        : ExecutionOrder(executionOrder) {}
    int32_t ExecutionOrder;
};

} // namespace TovrinTools::Core::Attributes

namespace TovrinTools::Core::DesignPatterns {

// How Singleton<T> behaves for one class: read as `T::SingletonConfig`.
class SingletonAttribute {
public:
    enum class KeepAliveMode : int32_t { Enable = 0, Disable = 1 };
    enum class MultipleInstanceMode : int32_t { Replace = 0, Ignore = 1 };
    enum class AutoCreateMode : int32_t { Enable = 0, Disable = 1 };
    enum class DestroyMode : int32_t { Component = 0, SceneObject = 1 };

    constexpr explicit SingletonAttribute(
        KeepAliveMode keepAlive = KeepAliveMode::Enable,
        MultipleInstanceMode multipleInstance = MultipleInstanceMode::Ignore,
        AutoCreateMode autoCreate = AutoCreateMode::Enable, DestroyMode destroy = DestroyMode::Component)
        : keepAlive(keepAlive), multipleInstance(multipleInstance), autoCreate(autoCreate), destroy(destroy) {
    }

    constexpr KeepAliveMode KeepAlive() const { return keepAlive; }
    constexpr MultipleInstanceMode MultipleInstance() const { return multipleInstance; }
    constexpr AutoCreateMode AutoCreate() const { return autoCreate; }
    constexpr DestroyMode Destroy() const { return destroy; }

private:
    KeepAliveMode keepAlive;
    MultipleInstanceMode multipleInstance;
    AutoCreateMode autoCreate;
    DestroyMode destroy;
};

// The resource name under which a settings-asset singleton is found: read as `T::SingletonAssetConfig`.
class SingletonAssetAttribute {
public:
    constexpr explicit SingletonAssetAttribute(std::string_view filename) : filename(filename) {}
    constexpr std::string_view Filename() const { return filename; }

private:
    std::string_view filename;
};

// The configuration of T: its own or an inherited SingletonConfig, or the defaults.
template <class T>
constexpr SingletonAttribute SingletonConfigOf() {
    if constexpr (requires { T::SingletonConfig; })
        return T::SingletonConfig;
    else
        return SingletonAttribute{};
}

} // namespace TovrinTools::Core::DesignPatterns
