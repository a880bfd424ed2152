#include "engine/core/static_state.h"

#include <stdexcept>
#include <utility>

namespace engine {

namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void StaticState::Register(const std::string& name, std::function<void()> reset) {
    for (const Entry& e : Entries())
        if (e.name == name)
            throw std::logic_error("process-wide state \"" + name + "\" is registered twice");
    Entries().push_back({name, std::move(reset)});
}

void StaticState::ResetAll() {
    for (const Entry& e : Entries())
        e.reset();
}

std::vector<std::string> StaticState::Names() {
    std::vector<std::string> names;
    for (const Entry& e : Entries())
        names.push_back(e.name);
    return names;
}

} // namespace engine
