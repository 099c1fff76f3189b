// The application delegate: start-up, timers, the status item's looks,
// clicks on it, the outside-click rules and the ways the application ends.
#include "AppFixtures.h"

#include "app/AppDelegate.h"
#include "panel/PopoverView.h"
#include "platform/sys/Dates.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SystemColors.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

using apptest::FakeMonitor;
using platform::Color;
using platform::MonitorEvent;
using platform::Point;

namespace {

constexpr double DAY = 86400;
const Color ORANGE{1, 149.0 / 255, 0, 1};

// The colour of the icon's left monitor edge (x 2, y 13 from the bottom).
Color iconEdgeColor(const platform::Image& icon) { return icon.pixelColor(2, 13); }

bool sameColor(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
}

// Writes the state file as the check script would.
void writeState(const std::function<void(core::AppState&)>& change) {
    core::AppState s;
    s.reload();
    change(s);
    s.save();
}

void planOn(core::AppState& s) {
    s.enabled = true;
    s.accentColorHex = "#FF9500";
    s.nextRestartTarget = platform::dates::isoString(platform::now() + 12 * DAY + 600);
}

class Delegate : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        delegate = std::make_shared<app::AppDelegate>();
        delegate->statsForMenu = [this] {
            ++statsAsked;
            return stats;
        };
        platform::Application::shared().setDelegate(delegate);
    }
    void TearDown() override {
        apptest::dispose(delegate);
        AppTest::TearDown();
    }
    void launch() {
        logged = apptest::launch(*delegate);
    }
    platform::StatusBarButton& button() { return *delegate->statusItem->button(); }
    std::string title() { return button().attributedTitle().string(); }
    std::shared_ptr<platform::Popover> popover() { return delegate->controller->popover(); }
    std::shared_ptr<FakeMonitor> monitor() {
        return std::dynamic_pointer_cast<FakeMonitor>(delegate->controller->systemMonitor());
    }
    core::PopoverPanelView& panel() { return *delegate->controller->popoverView(); }

    std::shared_ptr<app::AppDelegate> delegate;
    monitor::SystemStats stats;
    int statsAsked = 0;
    std::string logged;
    apptest::NotificationRecorder notes;
};

}  // namespace

// --- Start-up -------------------------------------------------------------------

TEST_F(Delegate, FirstStartWritesMarkerAndDefaultStateAndPaintsOnce) {
    ASSERT_FALSE(platform::files::exists(core::STATE_PATH()));
    launch();

    std::string marker = apptest::readFile(core::RUNTIME_LOCK());
    EXPECT_EQ(marker, app::runningMarkerText(platform::now()));
    EXPECT_EQ(marker.size(), 25u);
    EXPECT_EQ(marker.find('\n'), std::string::npos);

    auto saved = core::AppState::decode(apptest::readFile(core::STATE_PATH()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, core::AppState());

    auto& app = platform::Application::shared();
    EXPECT_EQ(app.activationPolicy(), platform::ActivationPolicy::Accessory);
    EXPECT_EQ(platform::NotificationCenter::current().delegate(),
              std::static_pointer_cast<platform::NotificationCenterDelegate>(delegate));
    ASSERT_TRUE(delegate->statusItem);
    EXPECT_FALSE(button().image().isNull());
    EXPECT_EQ(button().toolTip(), "图克维 · 未启动");
    EXPECT_EQ(button().imagePosition(), platform::ImagePosition::ImageLeft);
    EXPECT_EQ(button().sendActionMask(),
              unsigned(platform::EVENT_MASK_LEFT_MOUSE_DOWN | platform::EVENT_MASK_RIGHT_MOUSE_DOWN));
    EXPECT_EQ(logged, "[Tockwell] ✅ Popover 版启动完成\n");
    // Nothing is made before it is needed.
    EXPECT_FALSE(delegate->controller->hasPopover());
    EXPECT_FALSE(delegate->controller->hasSystemMonitor());
    EXPECT_TRUE(notes.sink->delivered.empty());
}

TEST_F(Delegate, MarkerOfAnEarlierRunIsReplaced) {
    ASSERT_TRUE(platform::files::writeAtomic(core::RUNTIME_LOCK(), "2020-01-01 00:00:00 +0000"));
    testenv::clock().advance(5);
    launch();
    EXPECT_EQ(apptest::readFile(core::RUNTIME_LOCK()), app::runningMarkerText(platform::now()));
}

// A link at the marker's name is replaced by the marker: nothing is written
// where it leads.
TEST_F(Delegate, ALinkAtTheMarkersNameIsReplacedNotWrittenThrough) {
    const std::string outside = testenv::tempDir() + "/other";
    ASSERT_TRUE(platform::files::writeAtomic(outside, "someone else's"));
    ASSERT_EQ(::symlink(outside.c_str(), core::RUNTIME_LOCK().c_str()), 0);
    launch();
    EXPECT_FALSE(platform::files::isSymbolicLink(core::RUNTIME_LOCK()));
    EXPECT_EQ(apptest::readFile(core::RUNTIME_LOCK()), app::runningMarkerText(platform::now()));
    EXPECT_EQ(apptest::readFile(outside), "someone else's");
}

TEST_F(Delegate, EmptyAccentInTheFileBecomesOrange) {
    writeState([](core::AppState& s) { s.accentColorHex = ""; });
    launch();
    EXPECT_EQ(delegate->controller->state.accentColorHex, "#FF9500");
    EXPECT_EQ(core::AppState::decode(apptest::readFile(core::STATE_PATH()))->accentColorHex, "#FF9500");
}

// A state file rejected whole is left as it is at start-up; the first save
// replaces it, keeping its bytes beside it first.
TEST_F(Delegate, ARejectedStateFileIsKeptBesideItAtTheFirstSave) {
    const std::string rejected = R"({"enabled":true,"restartIntervalDays":"30"})";
    ASSERT_TRUE(platform::files::writeAtomic(core::STATE_PATH(), rejected));
    launch();
    EXPECT_EQ(logged, std::string(app::STARTUP_LOG_LINE) + "\n");
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), rejected);
    EXPECT_FALSE(platform::files::exists(core::STATE_REJECTED_PATH()));

    testing::internal::CaptureStdout();
    delegate->controller->popoverDidClose();  // saves
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(core::REJECTED_STATE_LOG_LINE) + core::STATE_REJECTED_PATH() + "\n");
    EXPECT_EQ(apptest::readFile(core::STATE_REJECTED_PATH()), rejected);
    EXPECT_EQ(core::AppState::decode(apptest::readFile(core::STATE_PATH())), core::AppState());
}

// --- Timers ----------------------------------------------------------------------

TEST_F(Delegate, WithoutPinnedMetricsOnlyTheMinuteTimerShowsWhatTheScriptWrote) {
    launch();
    EXPECT_NE(delegate->timer, nullptr);
    EXPECT_EQ(delegate->timer->interval(), 60.0);
    writeState(planOn);
    testenv::clock().advance(58);
    EXPECT_EQ(button().toolTip(), "图克维 · 未启动");
    EXPECT_EQ(title(), "");
    testenv::clock().advance(2);
    EXPECT_EQ(title(), "12天");
    EXPECT_EQ(statsAsked, 0);
}

TEST_F(Delegate, PinnedMetricsRepaintEveryTwoSecondsWhileThePopoverIsClosed) {
    writeState([](core::AppState& s) { s.menuMetrics = std::vector<std::string>{"cpu"}; });
    launch();
    EXPECT_EQ(title(), "CPU可用100%");
    stats.cpuUsage = 25;
    testenv::clock().advance(2);
    EXPECT_EQ(title(), "CPU可用75%");

    // While the popover is open the 2 s tick does nothing: the file is not
    // even read again.
    delegate->menuOpen = true;
    writeState(planOn);
    int asked = statsAsked;
    testenv::clock().advance(2);
    EXPECT_EQ(statsAsked, asked);
    EXPECT_FALSE(delegate->controller->state.enabled);
    EXPECT_EQ(title(), "CPU可用75%");
}

TEST_F(Delegate, TheFiveMinuteTimerReloadsAndRepaintsOnItsOwn) {
    launch();
    delegate->timer->invalidate();   // leave only the 2 s and 300 s timers
    writeState(planOn);
    testenv::clock().advance(299);
    EXPECT_FALSE(delegate->controller->state.enabled);
    EXPECT_EQ(title(), "");
    testenv::clock().advance(1);
    EXPECT_TRUE(delegate->controller->state.enabled);
    EXPECT_EQ(title(), "12天");
}

TEST_F(Delegate, TimersDoNothingOnceTheDelegateIsGone) {
    launch();
    auto item = delegate->statusItem;
    std::string before = item->button()->toolTip();
    writeState(planOn);
    platform::StatusBar::system().removeStatusItem(item);
    delegate.reset();
    platform::Application::shared().setDelegate({});
    testenv::clock().advance(300);
    EXPECT_EQ(item->button()->toolTip(), before);
}

// --- The status item's looks ---------------------------------------------------------

TEST_F(Delegate, LookTablePlanOnPlanOffAndOpen) {
    // Plan on, closed: accent icon, no template, no highlight, countdown title, plan tooltip.
    writeState(planOn);
    launch();
    EXPECT_TRUE(sameColor(iconEdgeColor(button().image()), ORANGE));
    EXPECT_FALSE(button().image().isTemplate());
    EXPECT_FALSE(button().isHighlighted());
    EXPECT_EQ(title(), "12天");
    const core::AppState& st = delegate->controller->state;
    EXPECT_EQ(button().toolTip(), "自动重启监测中 · 离下次重启还有 12天 · 下次 " + st.nextRestartDesc());
    ASSERT_FALSE(button().attributedTitle().runs().empty());
    const auto& attrs = button().attributedTitle().runs()[0].attributes;
    EXPECT_TRUE(attrs.font.hasMonospacedDigits());
    EXPECT_EQ(attrs.font.pointSize(), 11);
    EXPECT_EQ(attrs.foregroundColor, platform::systemColor(platform::SystemColor::Label));
    apptest::snapshotOn(button(), Color::gray(0.12), "status_item_plan_on");

    // Open: white template, highlighted, title and tooltip as before.
    delegate->menuOpen = true;
    delegate->updateIcon();
    EXPECT_TRUE(sameColor(iconEdgeColor(button().image()), Color::white()));
    EXPECT_TRUE(button().image().isTemplate());
    EXPECT_TRUE(button().isHighlighted());
    EXPECT_EQ(title(), "12天");
    apptest::snapshotOn(button(), Color::gray(0.12), "status_item_open");

    // Plan off, closed: white template, no title, "not started".
    delegate->menuOpen = false;
    writeState([](core::AppState& s) { s.enabled = false; });
    delegate->updateIcon();
    EXPECT_TRUE(sameColor(iconEdgeColor(button().image()), Color::white()));
    EXPECT_TRUE(button().image().isTemplate());
    EXPECT_FALSE(button().isHighlighted());
    EXPECT_EQ(title(), "");
    EXPECT_TRUE(button().attributedTitle().isEmpty());
    EXPECT_EQ(button().toolTip(), "图克维 · 未启动");
    apptest::snapshotOn(button(), Color::gray(0.12), "status_item_plan_off");
}

TEST_F(Delegate, InvalidAccentPaintsTheSystemGreen) {
    writeState([](core::AppState& s) {
        planOn(s);
        s.accentColorHex = "#XYZ";
    });
    launch();
    EXPECT_TRUE(sameColor(iconEdgeColor(button().image()), platform::systemColor(platform::SystemColor::Green)));
}

TEST_F(Delegate, TitleIsCountdownThenMetrics) {
    constexpr uint64_t GIB = 1024ull * 1024 * 1024;
    stats.cpuUsage = 12;
    stats.netRx = 1.2 * 1024 * 1024;
    stats.netTx = 35 * 1024;
    stats.memTotal = 16 * GIB;
    stats.memUsed = 8 * GIB;
    struct Case {
        bool plan;
        std::vector<std::string> keys;
        std::string title;
    };
    const Case cases[] = {
        {false, {"cpu", "net"}, "CPU可用88% · ↓1.2M ↑35K"},
        {false, {"net", "cpu"}, "↓1.2M ↑35K · CPU可用88%"},
        {true, {"mem", "weird"}, "12天 · 内存可用8.0G"},
        {true, {}, "12天"},
    };
    launch();
    for (const auto& c : cases) {
        writeState([&](core::AppState& s) {
            if (c.plan) planOn(s); else s.enabled = false;
            s.menuMetrics = c.keys.empty() ? std::nullopt : std::optional(c.keys);
        });
        delegate->updateIcon();
        EXPECT_EQ(title(), c.title);
    }
}

// --- Clicks on the status item ----------------------------------------------------------

TEST_F(Delegate, ClickOpensThenClosesAndTheClosingClickNeverReopens) {
    writeState(planOn);
    launch();
    auto& app = platform::Application::shared();
    int activations = app.activationCount();

    panel().colorWheelVisible = true;
    panel().lockedHeight = 5000;
    button().mouseDown(platform::MouseEvent{});
    ASSERT_TRUE(popover()->isShown());
    EXPECT_TRUE(delegate->menuOpen);
    EXPECT_TRUE(button().isHighlighted());
    EXPECT_EQ(title(), "12天");   // the title stays while open
    EXPECT_FALSE(panel().colorWheelVisible);
    // Rebuilt at its natural height, then locked at what is shown.
    double natural = apptest::extentOf(panel()).height() + 26;
    EXPECT_LT(natural, 5000);
    EXPECT_DOUBLE_EQ(panel().frame().height(), natural);
    ASSERT_TRUE(panel().lockedHeight);
    EXPECT_DOUBLE_EQ(*panel().lockedHeight, natural);
    EXPECT_EQ(popover()->contentSize(), panel().frame().size);
    EXPECT_EQ(monitor()->starts, 1);
    EXPECT_EQ(app.activationCount(), activations + 1);
    // Below the status button.
    EXPECT_LE(popover()->window()->frame().maxY(), button().window()->frame().minY());

    // A right mouse-down closes it like a left one.
    button().rightMouseDown(platform::MouseEvent{});
    EXPECT_FALSE(popover()->isShown());
    EXPECT_FALSE(delegate->menuOpen);
    EXPECT_FALSE(button().isHighlighted());
    EXPECT_FALSE(panel().lockedHeight);
    EXPECT_EQ(monitor()->stops, 1);
    EXPECT_TRUE(delegate->suppressNextOpen);

    // Within 0.3 s a click does nothing; afterwards it opens again.
    testenv::clock().advance(0.2);
    button().mouseDown(platform::MouseEvent{});
    EXPECT_FALSE(popover()->isShown());
    testenv::clock().advance(0.1);
    button().mouseDown(platform::MouseEvent{});
    EXPECT_TRUE(popover()->isShown());
    EXPECT_EQ(monitor()->starts, 2);
}

TEST_F(Delegate, ClosingRepaintsTheTitleAtOnce) {
    writeState([](core::AppState& s) { s.menuMetrics = std::vector<std::string>{"cpu"}; });
    launch();
    delegate->iconClicked();
    stats.cpuUsage = 40;
    testenv::clock().advance(4);
    EXPECT_EQ(title(), "CPU可用100%");   // frozen while open
    popover()->close();
    EXPECT_EQ(title(), "CPU可用60%");
}

TEST_F(Delegate, WhileOpenRebuildsNeverShrinkThePanel) {
    // A monitor tall enough to reach below every column sets the panel's height.
    const double tall = FakeMonitor::FAKE_MONITOR_HEIGHT + 600;
    launch();
    monitor()->height = tall;
    delegate->iconClicked();
    const double shown = panel().frame().height();
    ASSERT_DOUBLE_EQ(monitor()->frame().minY(), panel::PopoverView::BOTTOM_MARGIN);
    // The content gets shorter while the popover is open (a section folds up)...
    monitor()->height = tall - 60;
    panel().refresh();
    // ...and the panel keeps the height it was shown with, the content at its top.
    EXPECT_DOUBLE_EQ(panel().frame().height(), shown);
    EXPECT_DOUBLE_EQ(apptest::extentOf(panel()).top, shown - panel::PopoverView::TOP_MARGIN);
    EXPECT_DOUBLE_EQ(monitor()->frame().minY(), panel::PopoverView::BOTTOM_MARGIN + 60);
    // Taller content still grows it.
    monitor()->height = tall + 40;
    panel().refresh();
    EXPECT_DOUBLE_EQ(panel().frame().height(), shown + 40);
    // Opened again, it starts from its natural height.
    monitor()->height = tall - 60;
    popover()->close();
    testenv::clock().advance(0.3);
    delegate->iconClicked();
    EXPECT_DOUBLE_EQ(panel().frame().height(), shown - 60);
}

// --- Outside clicks ------------------------------------------------------------------------

namespace {

MonitorEvent screenClick(Point p, platform::MouseButton b = platform::MouseButton::Left) {
    MonitorEvent e;
    e.button = b;
    e.locationInWindow = p;   // no window: screen coordinates
    return e;
}

}  // namespace

TEST_F(Delegate, OutsideClickRules) {
    launch();
    // Nothing shown: nothing to do (the popover is made, not shown).
    delegate->handleOutsideClick(screenClick(platform::FAR_AWAY_POINT));
    EXPECT_TRUE(delegate->controller->hasPopover());
    EXPECT_FALSE(popover()->isShown());

    delegate->iconClicked();
    platform::Rect pop = popover()->window()->frame();
    platform::Rect status = button().window()->frame();

    // Inside the popover window, in its own coordinates and in screen ones.
    MonitorEvent inWindow;
    inWindow.window = popover()->window();
    inWindow.locationInWindow = {10, 10};
    delegate->handleOutsideClick(inWindow);
    delegate->handleOutsideClick(screenClick(pop.center()));
    EXPECT_TRUE(popover()->isShown());

    // On the status button: left to its own action.
    delegate->handleOutsideClick(screenClick(status.center(), platform::MouseButton::Right));
    EXPECT_TRUE(popover()->isShown());

    // While the banner editor is open nothing closes.
    delegate->isBannerEditorOpen = [] { return true; };
    delegate->handleOutsideClick(screenClick(platform::FAR_AWAY_POINT));
    EXPECT_TRUE(popover()->isShown());
    delegate->isBannerEditorOpen = nullptr;

    // Anywhere else (another application: far away) closes it.
    delegate->handleOutsideClick(screenClick({pop.maxX() + 1, pop.minY()}));
    EXPECT_FALSE(popover()->isShown());
    EXPECT_FALSE(delegate->menuOpen);
    EXPECT_TRUE(delegate->suppressNextOpen);
}

TEST_F(Delegate, TheMonitorsAreInstalledAndPassEventsOn) {
    int before = platform::EventMonitor::count();
    launch();
    EXPECT_EQ(platform::EventMonitor::count(), before + 2);
    // Deactivation stands in for a click in another application.
    delegate->iconClicked();
    platform::Application::shared().deactivate();
    EXPECT_FALSE(popover()->isShown());
    EXPECT_FALSE(delegate->menuOpen);
}

namespace {

// A panel with a notice window, for the notice rule.
class PanelWithNotice : public core::PopoverPanelView {
public:
    using core::PopoverPanelView::PopoverPanelView;
    void refresh() override { setFrameSize({820, 300}); }
    platform::Window* noticeWindow() const override { return notice.get(); }
    void closeNoticePanel() override {
        if (notice) notice->close();
        ++noticeCloses;
    }
    std::shared_ptr<platform::Panel> notice =
        std::make_shared<platform::Panel>(platform::Rect{100, 100, 200, 150}, platform::WINDOW_STYLE_BORDERLESS);
    int noticeCloses = 0;
};

// The panel made by the controller from now on: a PanelWithNotice.
std::shared_ptr<PanelWithNotice> usePanelWithNotice() {
    auto fakePanel = std::make_shared<PanelWithNotice>(platform::Rect{0, 0, 820, 300});
    core::ControllerViewFactories f = core::controllerViewFactories();
    f.makePanel = [fakePanel](core::PopoverController&) { return fakePanel; };
    core::setControllerViewFactories(f);
    return fakePanel;
}

}  // namespace

TEST_F(Delegate, AnOpenNoticeWindowTakesTheFirstOutsideClick) {
    auto fakePanel = usePanelWithNotice();
    launch();
    delegate->iconClicked();
    ASSERT_TRUE(popover()->isShown());
    fakePanel->notice->orderFrontRegardless();
    platform::Rect notice = fakePanel->notice->frame();
    platform::Rect pop = popover()->window()->frame();
    ASSERT_FALSE(pop.contains(notice.center()));

    delegate->handleOutsideClick(screenClick(notice.center()));   // inside the notice
    EXPECT_TRUE(fakePanel->notice->isVisible());
    EXPECT_TRUE(popover()->isShown());

    delegate->handleOutsideClick(screenClick(platform::FAR_AWAY_POINT));
    EXPECT_FALSE(fakePanel->notice->isVisible());
    EXPECT_TRUE(popover()->isShown());

    delegate->handleOutsideClick(screenClick(platform::FAR_AWAY_POINT));
    EXPECT_FALSE(popover()->isShown());
    EXPECT_EQ(fakePanel->noticeCloses, 1);   // popoverDidClose asks the panel as well
}

// With the banner editor and the notice window both open, the editor's rule
// comes first: an outside click closes nothing, not even the notice window.
TEST_F(Delegate, TheBannerEditorRuleComesBeforeTheNoticeWindowRule) {
    auto fakePanel = usePanelWithNotice();
    launch();
    delegate->iconClicked();
    fakePanel->notice->orderFrontRegardless();
    const platform::Rect notice = fakePanel->notice->frame();
    bool editorOpen = true;
    delegate->isBannerEditorOpen = [&editorOpen] { return editorOpen; };

    for (Point p : {platform::FAR_AWAY_POINT, notice.center()}) {
        delegate->handleOutsideClick(screenClick(p));
        EXPECT_TRUE(fakePanel->notice->isVisible());
        EXPECT_TRUE(popover()->isShown());
        EXPECT_EQ(fakePanel->noticeCloses, 0);
    }
    // Once the editor is closed the notice window takes the next click, then
    // the popover the one after it.
    editorOpen = false;
    delegate->handleOutsideClick(screenClick(platform::FAR_AWAY_POINT));
    EXPECT_FALSE(fakePanel->notice->isVisible());
    EXPECT_TRUE(popover()->isShown());
    delegate->handleOutsideClick(screenClick(platform::FAR_AWAY_POINT));
    EXPECT_FALSE(popover()->isShown());
    delegate->isBannerEditorOpen = nullptr;
}

// --- Ending ----------------------------------------------------------------------------------

TEST_F(Delegate, QuitFromThePanelClosesStopsRemovesTheMarkerAndKeepsTheAgents) {
    launch();
    delegate->controller->runCommandLine = nullptr;   // no launchctl here
    delegate->controller->installAgent();             // the restart agent's property list
    ASSERT_TRUE(platform::files::exists(core::restartAgentPlistPath()));
    delegate->iconClicked();

    delegate->controller->quitAll();
    EXPECT_FALSE(popover()->isShown());
    EXPECT_GE(monitor()->stops, 1);
    EXPECT_FALSE(delegate->timer->isValid());
    EXPECT_FALSE(platform::files::exists(core::RUNTIME_LOCK()));
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(platform::files::exists(core::restartAgentPlistPath()));
}

TEST_F(Delegate, TerminatingByAnotherRoadRemovesTheMarkerToo) {
    launch();
    ASSERT_TRUE(platform::files::exists(core::RUNTIME_LOCK()));
    delegate->applicationWillTerminate();
    EXPECT_FALSE(platform::files::exists(core::RUNTIME_LOCK()));
    delegate->applicationWillTerminate();   // nothing left to remove: no harm
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}
