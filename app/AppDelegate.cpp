#include "app/AppDelegate.h"

#include "alarm/AlarmBackgroundWindow.h"
#include "alarm/AlarmManager.h"
#include "core/Fatal.h"
#include "core/Paths.h"
#include "monitor/SystemMonitorView.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Files.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <utility>

namespace app {

using monitor::SystemMonitorView;

namespace {

std::string format(const char* fmt, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

[[noreturn]] void fatal(const char* what) { core::fatal("AppDelegate", what); }

}  // namespace

std::string runningMarkerText(double instant) {
    // The ISO form "YYYY-MM-DDTHH:MM:SSZ" already holds the UTC fields.
    std::string iso = platform::dates::isoString(instant);
    if (iso.size() != 20) return "";
    return iso.substr(0, 10) + " " + iso.substr(11, 8) + " +0000";
}

std::string menuMetricsTextFor(const std::optional<std::vector<std::string>>& keys,
                               const monitor::SystemStats& s) {
    if (!keys || keys->empty()) return "";
    std::vector<std::string> items;
    // A metric stored more than once (another program may write the list)
    // shows once, where it first appears; unknown keys show nothing.
    std::array<bool, monitor::METRIC_KEYS.size()> shown{};
    for (const auto& key : *keys) {
        const auto known = std::find(monitor::METRIC_KEYS.begin(), monitor::METRIC_KEYS.end(), key);
        if (known == monitor::METRIC_KEYS.end()) continue;
        if (std::exchange(shown[size_t(known - monitor::METRIC_KEYS.begin())], true)) continue;
        if (key == "cpu") {
            items.push_back(format("CPU可用%.0f%%", std::max(0.0, 100 - s.cpuUsage)));
        } else if (key == "mem") {
            uint64_t free = s.memTotal > s.memUsed ? s.memTotal - s.memUsed : 0;
            items.push_back("内存可用" + SystemMonitorView::fmtCap(free));
        } else if (key == "disk") {
            uint64_t free = s.diskTotal > s.diskUsed ? s.diskTotal - s.diskUsed : 0;
            items.push_back("磁盘可用" + SystemMonitorView::fmtCap(free));
        } else if (key == "net") {
            items.push_back("↓" + SystemMonitorView::fmtSpeed(s.netRx) + " ↑" + SystemMonitorView::fmtSpeed(s.netTx));
        }
    }
    return joined(items, " · ");
}

std::string statusToolTip(const core::AppState& state) {
    if (!state.enabled) return TOOLTIP_PLAN_OFF;
    return "自动重启监测中 · 离下次重启还有 " + state.menuCountdownDesc() + " · 下次 " +
           state.nextRestartDesc();
}

// --- AppDelegate ------------------------------------------------------------

AppDelegate::AppDelegate() : isBannerEditorOpen([] { return alarms::AlarmBackgroundWindow::isOpen(); }) {}

AppDelegate::~AppDelegate() {
    for (auto token : monitors_) platform::EventMonitor::remove(token);
}

void AppDelegate::applicationDidFinishLaunching() {
    auto& app = platform::Application::shared();

    // 1-2. Notifications: we are the centre's delegate; a refusal changes nothing.
    auto& center = platform::NotificationCenter::current();
    center.setDelegate(std::weak_ptr<platform::NotificationCenterDelegate>(weak_from_this()));
    center.requestAuthorization([](bool) {});

    // 3. The running marker: when this run started. A link at its name is
    //    replaced, never written through. Failures are ignored.
    platform::files::writeAtomic(core::RUNTIME_LOCK(), runningMarkerText(platform::now()),
                                 platform::files::Links::Replace);

    // 4. No dock entry.
    app.setActivationPolicy(platform::ActivationPolicy::Accessory);

    // 5. The controller loads (or creates) the state file.
    controller = std::make_shared<core::PopoverController>();
    // The one alarm engine, kept from here to the end of the process.
    alarms::AlarmManager::shared();

    // 6-7. The status item, painted once.
    statusItem = platform::StatusBar::system().statusItem(platform::STATUS_ITEM_VARIABLE_LENGTH);
    if (!statusItem) fatal("no status item");
    updateIcon();

    // 8. Either mouse button opens or closes the popover, on the way down.
    if (auto button = statusItem->button()) {
        button->setImagePosition(platform::ImagePosition::ImageLeft);
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        button->setAction([weak] {
            if (auto self = weak.lock()) self->iconClicked();
        });
        button->sendActionOn(platform::EVENT_MASK_LEFT_MOUSE_DOWN | platform::EVENT_MASK_RIGHT_MOUSE_DOWN);
    }

    // 9. The three repaint timers; each holds us weakly.
    auto& sched = platform::scheduler();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    timer = sched.scheduleRepeating(ICON_TIMER_INTERVAL, [weak] {
        if (!weak.lock()) return;
        platform::scheduler().asyncMain([weak] {
            if (auto self = weak.lock()) self->updateIcon();
        });
    });
    sched.scheduleRepeating(METRICS_TIMER_INTERVAL, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->controller) fatal("no controller at the metrics tick");
        const auto& keys = self->controller->state.menuMetrics;
        if (self->menuOpen || !keys || keys->empty()) return;
        platform::scheduler().asyncMain([weak] {
            if (auto s = weak.lock()) s->updateIcon();
        });
    });
    sched.scheduleRepeating(RELOAD_TIMER_INTERVAL, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->controller) fatal("no controller at the reload tick");
        self->controller->state.reload();
        self->updateIcon();
    });

    // 10. Clicks outside the popover close it.
    setupPopoverAutoClose();

    // 11.
    std::cout << STARTUP_LOG_LINE << std::endl;
}

void AppDelegate::quitAll() {
    if (timer) timer->invalidate();
    platform::files::remove(core::RUNTIME_LOCK());
    platform::Application::shared().terminate();
}

void AppDelegate::applicationWillTerminate() {
    // Also when the application ends by another road (session end, signal).
    platform::files::remove(core::RUNTIME_LOCK());
}

// --- Status item ----------------------------------------------------------------

monitor::SystemStats AppDelegate::currentMenuStats() {
    if (statsForMenu) return statsForMenu();
    // The monitor answers from its cache at once (a panel standing in for it
    // in tests has no samples).
    auto view = std::dynamic_pointer_cast<SystemMonitorView>(controller->systemMonitor());
    return view ? view->statsForMenu() : monitor::SystemStats{};
}

std::string AppDelegate::menuMetricsText() {
    if (!controller) fatal("no controller for the menu-bar metrics");
    const auto& keys = controller->state.menuMetrics;
    // Nothing pinned: the monitor is not even asked (nor created).
    if (!keys || keys->empty()) return "";
    return menuMetricsTextFor(keys, currentMenuStats());
}

void AppDelegate::updateIcon() {
    std::shared_ptr<platform::StatusBarButton> button = statusItem ? statusItem->button() : nullptr;
    if (!button) return;
    if (!controller) fatal("no controller to paint the status item");

    controller->state.reload();
    const core::AppState st = controller->state;

    std::string metrics = menuOpen ? "" : menuMetricsText();
    std::string countdown = (st.enabled && !menuOpen) ? st.menuCountdownDesc() : "";
    std::vector<std::string> parts;
    for (const auto& p : {countdown, metrics})
        if (!p.empty()) parts.push_back(p);
    std::string title = joined(parts, " · ");

    if (menuOpen) {
        // Open: white, tinted like other menu-bar icons, highlighted; the
        // title stays as it was.
        button->setImage(makeMonitorClockIcon(platform::Color::white()).withTemplate(true));
        button->setHighlighted(true);
    } else {
        platform::Color color = st.enabled ? st.c() : platform::Color::white();
        button->setImage(makeMonitorClockIcon(color).withTemplate(!st.enabled));
        button->setHighlighted(false);
        if (title.empty()) {
            button->setAttributedTitle(platform::AttributedString());
        } else {
            platform::TextAttributes attrs(
                platform::Font::monospacedDigitSystem(TITLE_FONT_SIZE, platform::FontWeight::Regular),
                platform::systemColor(platform::SystemColor::Label));
            button->setAttributedTitle(platform::AttributedString(title, attrs));
        }
    }
    button->setToolTip(statusToolTip(st));
}

void AppDelegate::iconClicked() {
    // 1. The mouse-down that just closed the popover.
    if (suppressNextOpen) return;
    // 2.
    std::shared_ptr<platform::StatusBarButton> button = statusItem ? statusItem->button() : nullptr;
    if (!button || !controller) return;
    auto pop = controller->popover();
    if (!pop) return;
    // 3. Open: close it; popoverDidClose does the rest.
    if (pop->isShown()) {
        pop->close();
        return;
    }
    // 4. The current state at its natural height, colour editor collapsed.
    auto panel = controller->popoverView();
    panel->colorWheelVisible = false;
    panel->lockedHeight.reset();
    panel->refresh();
    // 5. The open look.
    menuOpen = true;
    updateIcon();
    // 6-8.
    platform::Application::shared().activate(true);
    pop->setContentSize(panel->frame().size);
    pop->show(button->bounds(), *button, platform::RectEdge::MinY);
    // 9. Later rebuilds while open never make the panel shorter.
    panel->lockedHeight = panel->frame().height();
    // 10.
    controller->systemMonitor()->startRefresh();
}

void AppDelegate::setupPopoverAutoClose() {
    unsigned mask = platform::EVENT_MASK_LEFT_MOUSE_DOWN | platform::EVENT_MASK_RIGHT_MOUSE_DOWN;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    monitors_.push_back(platform::EventMonitor::addLocal(mask, [weak](const platform::MonitorEvent& e) {
        if (auto self = weak.lock()) self->handleOutsideClick(e);
        return true;
    }));
    monitors_.push_back(platform::EventMonitor::addGlobal(mask, [weak](const platform::MonitorEvent& e) {
        if (auto self = weak.lock()) self->handleOutsideClick(e);
    }));
}

void AppDelegate::handleOutsideClick(const platform::MonitorEvent& event) {
    if (!controller) return;
    // 1. Only while the popover is on screen.
    auto pop = controller->popover();
    auto popWindow = pop->window();
    if (!pop->isShown() || !popWindow || !pop->contentView() || !pop->contentView()->window()) return;
    // 2-3. A click inside the popover is the panel's.
    platform::Point p = event.screenLocation();
    if (popWindow->frame().contains(p)) return;
    // 4. The banner editor, opened from the panel, keeps the popover open.
    if (isBannerEditorOpen && isBannerEditorOpen()) return;
    // 5. An open notice window goes first; the popover stays this time.
    if (platform::Window* notice = controller->popoverView()->noticeWindow(); notice && notice->isVisible()) {
        if (!notice->frame().contains(p)) notice->close();
        return;
    }
    // 6. The status button's own action handles clicks on it.
    if (statusItem && statusItem->button()) {
        if (platform::Window* w = statusItem->button()->window(); w && w->frame().contains(p)) return;
    }
    // 7.
    pop->performClose();
}

}  // namespace app
