#pragma once
// Process-wide state in one place. Every static that a layer keeps (a flag, a list of callbacks, a cache of
// cameras) registers once, from its layer's registration function, with the reset that gives its start
// value. Test fixtures call ResetAll before each case, so no test depends on another's leftovers.
//
//     engine::StaticState::Register("InteractionHandler.InInteraction", [] { InteractionHandler::InInteraction = false; });

#include <functional>
#include <string>
#include <vector>

namespace engine {

class StaticState {
public:
    // A second registration under the same name throws std::logic_error naming it.
    static void Register(const std::string& name, std::function<void()> reset);
    // Runs every reset, in registration order.
    static void ResetAll();
    static std::vector<std::string> Names();
};

} // namespace engine
