/*
 * Syncs all rectangles first, then has each enabled layout group place its children over the
 * result.
 */
#include "engine/ui/ui_system.h"

#include "engine/ui/layout_group.h"
#include "engine/ui/rect.h"

namespace engine {

void UiSystem::LateFrame() {
    World& world = _runtime.GetWorld();
    ui::SyncAllRects(world);
    for (HorizontalLayoutGroup* g : world.FindAll<HorizontalLayoutGroup>())
        if (g->Enabled())
            g->ApplyLayout();
}

} // namespace engine
