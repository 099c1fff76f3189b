#include "alarm/WheelColorWell.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

// Between the colour panel and the window it is placed beside.
constexpr double PANEL_GAP = 12;

}  // namespace

namespace alarms {

void WheelColorWell::activate(bool exclusive) {
    platform::ColorPanel& panel = platform::ColorPanel::shared();
    panel.setShowsAlpha(false);
    panel.setMode(platform::ColorPanelMode::Wheel);
    platform::ColorWell::activate(exclusive);
    panel.setMode(platform::ColorPanelMode::Wheel);
    // The panel comes in front of the window the well is in, whatever its
    // level, and beside it rather than over it where the screen has room.
    auto w = panel.window();
    platform::Window* mine = window();
    if (!w || !mine) return;
    if (w->level() <= mine->level()) w->setLevel(mine->level() + 1);
    const platform::Rect pf = w->frame(), mf = mine->frame();
    if (pf.intersects(mf)) {
        const auto screen = platform::Screen::main();
        const platform::Rect area = screen ? screen->visibleFrame : mf.united(pf);
        const double top = std::max(area.minY(), area.maxY() - pf.height());
        const double y = std::clamp(mf.maxY() - pf.height(), area.minY(), top);
        const double left = mf.minX() - PANEL_GAP - pf.width(), right = mf.maxX() + PANEL_GAP;
        if (left >= area.minX())
            w->setFrameOrigin({left, y});
        else if (right + pf.width() <= area.maxX())
            w->setFrameOrigin({right, y});
    }
    w->orderFront();
}

}  // namespace alarms
