/*
 * Keeps one process-wide ScreenInfo, which holds its defaults until Set replaces it whole.
 */
#include "engine/platform/screen.h"

namespace engine {

namespace {
ScreenInfo& State() {
    static ScreenInfo info;
    return info;
}
} // namespace

const ScreenInfo& Screen::Info() {
    return State();
}

void Screen::Set(const ScreenInfo& info) {
    State() = info;
}

} // namespace engine
