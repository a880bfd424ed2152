/*
 * Gives each element its identity on construction and defers callbacks until initialisation, with
 * the `initialized` flag choosing between running and queueing.
 */
#include "framework/core/datastores/element.h"

#include "framework/core/datastores/guid.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

Element::Element() : guid(NewGuid()) {}

void Element::Initialize() {
    initialized = true;
    // A callback may queue another; that one waits for the next initialisation.
    std::vector<std::function<void()>> waiting = std::move(OnInitialize);
    // A moved-from vector has unspecified contents; clearing it keeps a second Initialize from
    // running the same callbacks again.
    OnInitialize.clear();
    for (auto& callback : waiting)
        callback();
}

void Element::AfterInitialization(std::function<void()> _OnInitialize) {
    if (initialized)
        _OnInitialize();
    else
        OnInitialize.push_back(std::move(_OnInitialize));
}

void Element::Describe(engine::TypeBuilder<Element>& t) {
    t.Field("guid", &Element::guid).Field("_name", &Element::_name);
}

} // namespace TovrinTools::Core::DesignPatterns::Datastores
