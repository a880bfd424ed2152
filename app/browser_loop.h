#pragma once
// The page's main loop in the web build: the browser calls it once a displayed frame, and it steps the
// runtime by the real time that passed, as the desktop window's loop does. It keeps the runtime and the
// report it is given for the life of the page (the call returns at once, before any frame is played). While
// the page is hidden the loop stands still and no time passes; play goes on from there when it is shown
// again.

#include <memory>

#include "app/game_report.h"
#include "engine/runtime.h"

namespace app {

void PlayInBrowser(std::unique_ptr<engine::Runtime> runtime, std::unique_ptr<GameReport> report);

} // namespace app
