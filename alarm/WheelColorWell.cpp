#include "alarm/WheelColorWell.h"

#include "platform/ui/Window.h"

namespace alarms {

void WheelColorWell::activate(bool exclusive) {
    platform::ColorPanel& panel = platform::ColorPanel::shared();
    panel.setShowsAlpha(false);
    panel.setMode(platform::ColorPanelMode::Wheel);
    platform::ColorWell::activate(exclusive);
    panel.setMode(platform::ColorPanelMode::Wheel);
    // The panel comes in front of the window the well is in, whatever its level.
    if (auto w = panel.window())
        if (platform::Window* mine = window(); mine && w->level() <= mine->level()) {
            w->setLevel(mine->level() + 1);
            w->orderFront();
        }
}

}  // namespace alarms
