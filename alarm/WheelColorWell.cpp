#include "alarm/WheelColorWell.h"

namespace alarms {

void WheelColorWell::activate(bool exclusive) {
    platform::ColorPanel& panel = platform::ColorPanel::shared();
    panel.setShowsAlpha(false);
    panel.setMode(platform::ColorPanelMode::Wheel);
    platform::ColorWell::activate(exclusive);
    panel.setMode(platform::ColorPanelMode::Wheel);
}

}  // namespace alarms
