// The web has no offscreen context of its own: the page's canvas is the one picture, so a headless run draws
// nothing (and says so when it was asked for screenshots).
#include "engine/platform/offscreen_context.h"

namespace engine {

OffscreenContext::~OffscreenContext() {
    Close();
}

bool OffscreenContext::Open(int, int, std::string& error) {
    error = "no offscreen drawing in the web build";
    return false;
}

void OffscreenContext::Close() {}

bool OffscreenContext::Resize(int, int, std::string& error) {
    error = "no offscreen drawing in the web build";
    return false;
}

void OffscreenContext::MakeCurrent() {}

} // namespace engine
