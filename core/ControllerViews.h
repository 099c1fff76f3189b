#pragma once
// What the popover controller and its views know of each other.
//
// The controller (core) creates the system-monitor panel and the popover panel
// lazily, but those views belong to the monitor and panel folders, which build
// on core. So the controller sees them through the small interfaces below and
// the application installs the factories that make the real ones at start-up
// (tests install their own). The application delegate is reached the same way,
// through the application object's delegate.

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {

class PopoverController;

// The system-monitor panel as the controller drives it.
class MonitorPanelView : public platform::View {
public:
    using platform::View::View;
    // Lays the whole content out again for the current width and sets the
    // view's own height to what it needs.
    virtual void build() = 0;
    // Popover opened: build once, sample at once, start the 2 s refresh.
    virtual void startRefresh() = 0;
    // Popover closed or quitting: stop the 2 s refresh.
    virtual void stopRefresh() = 0;
};

// The popover panel as the controller drives it.
class PopoverPanelView : public platform::View {
public:
    using platform::View::View;
    // Rebuilds the whole panel from the controller's current state.
    virtual void refresh() = 0;
    // Minimum height of the layout pass; empty while the popover is closed.
    std::optional<double> lockedHeight;
    // The accent colour editor is shown (always collapsed when the popover opens).
    bool colorWheelVisible = false;
    // Closes the notice window, if one is open, and forgets it.
    virtual void closeNoticePanel() {}
    // The open notice window, or null. The outside-click rules read it.
    virtual platform::Window* noticeWindow() const { return nullptr; }
    // The alarm message as the user is typing it (not yet saved), as it stands
    // in the panel's message field; "" when there is none. The banner editor
    // previews it.
    virtual std::string liveAlarmMessage() const { return {}; }
};

// Made once each, on first use, by the controller.
struct ControllerViewFactories {
    std::function<std::shared_ptr<MonitorPanelView>(PopoverController&)> makeMonitor;
    std::function<std::shared_ptr<PopoverPanelView>(PopoverController&)> makePanel;
};

// The factories the controller uses. The application installs the real ones
// before it creates the controller; tests install fakes (or the real ones).
void setControllerViewFactories(ControllerViewFactories factories);
const ControllerViewFactories& controllerViewFactories();

// The application delegate as the rest of the application reaches it.
class AppDelegateApi {
public:
    virtual ~AppDelegateApi() = default;
    // Re-reads the state file and repaints the status item.
    virtual void updateIcon() = 0;
    // Removes the running marker and ends the application.
    virtual void quitAll() = 0;
    bool menuOpen = false;
    bool suppressNextOpen = false;
};

// The application object's delegate when it is the application delegate, else null.
std::shared_ptr<AppDelegateApi> currentAppDelegate();

}  // namespace core
