#pragma once
// AppDelegate: the application's hub. It starts the application (running
// marker, controller, status item, timers, outside-click monitors), paints the
// status item, opens and closes the popover on a click, and ends the
// application. Everything here runs on the main thread.

#include "app/StatusIcon.h"
#include "core/ControllerViews.h"
#include "core/PopoverController.h"
#include "monitor/SystemStats.h"
#include "platform/sys/Notifications.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/StatusItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The one console line of the application.
inline constexpr const char* STARTUP_LOG_LINE = "[Tockwell] ✅ Popover 版启动完成";
// Tooltip while the restart plan is off.
inline constexpr const char* TOOLTIP_PLAN_OFF = "图克维 · 未启动";
// Repaint timers.
inline constexpr double ICON_TIMER_INTERVAL = 60.0;
inline constexpr double METRICS_TIMER_INTERVAL = 2.0;
inline constexpr double RELOAD_TIMER_INTERVAL = 300.0;
// Font size of the status item's title.
inline constexpr double TITLE_FONT_SIZE = 11;

// The running marker's text for an instant: "YYYY-MM-DD HH:MM:SS +0000" (UTC).
std::string runningMarkerText(double instant);

// The metrics part of the status item's title for the pinned keys and one
// sample: the items of "cpu", "mem", "disk" and "net" in the stored order,
// each once (where it first appears), joined with " · "; unknown keys are
// skipped. "" when nothing is pinned.
std::string menuMetricsTextFor(const std::optional<std::vector<std::string>>& keys,
                               const monitor::SystemStats& stats);

// The tooltip of the status item for a state.
std::string statusToolTip(const core::AppState& state);

class AppDelegate : public platform::ApplicationDelegate,
                    public core::AppDelegateApi,
                    public platform::NotificationCenterDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    AppDelegate();
    ~AppDelegate() override;

    // --- Fields (menuOpen and suppressNextOpen: core::AppDelegateApi) --------
    std::shared_ptr<platform::StatusItem> statusItem;
    std::shared_ptr<core::PopoverController> controller;
    // The 60 s repaint timer; the only one of the three that is kept.
    platform::TimerRef timer;

    // --- Application delegate -------------------------------------------------
    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return false; }

    // --- Status item ------------------------------------------------------------
    // Re-reads the state file and repaints the item: icon, highlight, title,
    // tooltip.
    void updateIcon() override;
    // Invalidates the 60 s timer, removes the running marker, terminates.
    void quitAll() override;
    // The status button's action (left or right mouse-down): opens or closes
    // the popover.
    void iconClicked();
    // Installs the local and global outside-click monitors.
    void setupPopoverAutoClose();
    // Closes the popover on a mouse-down outside it (see the rules in the .cpp).
    void handleOutsideClick(const platform::MonitorEvent& event);

    // --- Seams (tests replace them) ----------------------------------------------
    // One statistics sample for the title, answered at once. Empty: the
    // controller's system monitor's statsForMenu().
    std::function<monitor::SystemStats()> statsForMenu;
    // Whether the banner editor is open (it keeps the popover open): the
    // editor's own isOpen unless a test says otherwise.
    std::function<bool()> isBannerEditorOpen;

private:
    std::string menuMetricsText();
    monitor::SystemStats currentMenuStats();
    std::vector<platform::EventMonitor::Token> monitors_;
};

}  // namespace app
