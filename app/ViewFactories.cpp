#include "app/ViewFactories.h"

#include "core/ControllerViews.h"
#include "core/PopoverController.h"
#include "monitor/SystemMonitorView.h"
#include "panel/PopoverView.h"

namespace app {

void installViewFactories(std::function<std::shared_ptr<monitor::SystemStatsFetcher>()> makeFetcher) {
    core::ControllerViewFactories factories;
    factories.makeMonitor = [makeFetcher](core::PopoverController& controller) {
        auto view = std::make_shared<monitor::SystemMonitorView>(
            platform::Rect{0, 0, core::MONITOR_INITIAL_WIDTH, core::MONITOR_INITIAL_HEIGHT},
            makeFetcher ? makeFetcher() : nullptr);
        view->hostController = controller.weak_from_this();
        return view;
    };
    factories.makePanel = [](core::PopoverController& controller) {
        return panel::PopoverView::create(controller.shared_from_this());
    };
    core::setControllerViewFactories(std::move(factories));
}

}  // namespace app
