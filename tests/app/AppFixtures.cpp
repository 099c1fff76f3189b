#include "AppFixtures.h"

#include "panel/PopoverView.h"

namespace apptest {

void installPanelWithFakeMonitor() {
    core::ControllerViewFactories f;
    f.makeMonitor = [](core::PopoverController&) {
        return std::make_shared<FakeMonitor>(platform::Rect{0, 0, core::MONITOR_INITIAL_WIDTH,
                                                            core::MONITOR_INITIAL_HEIGHT});
    };
    f.makePanel = [](core::PopoverController& c) {
        return panel::PopoverView::create(c.shared_from_this());
    };
    core::setControllerViewFactories(std::move(f));
}

}  // namespace apptest
