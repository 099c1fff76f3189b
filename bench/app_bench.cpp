// The status item's repaint (reload + icon + title, every 2 s with pinned
// metrics), one full rebuild of the popover panel (its countdown running), one
// tick of the calendar's marquee and one step of a drag of the interval
// slider on the shown panel, on the real event loop and the offscreen
// platform, in a temporary home folder.

#include "app/AppDelegate.h"
#include "app/ViewFactories.h"
#include "controls/MonthCalendarView.h"
#include "core/Paths.h"
#include "panel/PopoverView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Popover.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Files.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusItem.h"
#include "platform/ui/Window.h"

#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::shared_ptr<app::AppDelegate> gDelegate;

void BM_UpdateIcon(benchmark::State& st) {
    for (auto _ : st) gDelegate->updateIcon();
    st.SetLabel(gDelegate->statusItem->button()->attributedTitle().string());
}
BENCHMARK(BM_UpdateIcon)->Unit(benchmark::kMicrosecond);

// Rebuilds the panel once per iteration.
void rebuildPanel(benchmark::State& st) {
    auto panel = gDelegate->controller->popoverView();
    for (auto _ : st) {
        panel->refresh();
        // What the application's loop does between two builds (the widgets
        // of a build post their first events), outside the measured time.
        st.PauseTiming();
        platform::processPendingEvents();
        st.ResumeTiming();
    }
}

void BM_PanelBuild(benchmark::State& st) { rebuildPanel(st); }
BENCHMARK(BM_PanelBuild)->Unit(benchmark::kMicrosecond);

// The same with a stored alarm message of that many characters in its field.
void BM_PanelBuildWithLongMessage(benchmark::State& st) {
    auto& state = gDelegate->controller->state;
    std::string message;
    for (int i = 0; i < st.range(0); ++i) message += i % 2 ? "字" : "a";
    state.alarmMessage = message;
    state.save();
    rebuildPanel(st);
    state.alarmMessage.reset();
    state.save();
}
BENCHMARK(BM_PanelBuildWithLongMessage)->Arg(40000)->Arg(340000)->Unit(benchmark::kMillisecond);

// A calendar of the panel's column in a shown window, its marquee running
// over two weeks.
std::shared_ptr<controls::MonthCalendarView> runningCalendar(platform::Window& window) {
    using controls::MonthCalendarView;
    auto cal = std::make_shared<MonthCalendarView>(platform::Rect{0, 0, (820.0 - 60) / 3, 400});
    cal->fillHeight = 400;
    cal->build();
    window.contentView()->addSubview(cal);
    const auto local = platform::dates::Calendar::current();
    cal->marqueeMode = MonthCalendarView::MarqueeMode::running;
    cal->marqueeFrom = local.startOfDay(platform::now());
    cal->marqueeTo = local.addingDays(*cal->marqueeFrom, 13);
    cal->marqueeAnchor = platform::now() - 3.3;
    cal->refreshMarquee();
    return cal;
}

// One tick: the lit cell moves on (or not) and takes its pulse's alpha.
void BM_MarqueeTick(benchmark::State& st) {
    platform::Window window({0, 0, 260, 420}, platform::WINDOW_STYLE_BORDERLESS);
    window.orderFrontRegardless();
    auto cal = runningCalendar(window);
    for (auto _ : st) cal->tick();
    st.SetLabel(std::to_string(cal->marqueeCells().size()) + " cells in range");
}
BENCHMARK(BM_MarqueeTick)->Unit(benchmark::kMicrosecond);

// One tick and the repaint it asks for (the calendar paints the lit cell's glow).
void BM_MarqueeTickAndRepaint(benchmark::State& st) {
    platform::Window window({0, 0, 260, 420}, platform::WINDOW_STYLE_BORDERLESS);
    window.orderFrontRegardless();
    auto cal = runningCalendar(window);
    platform::processPendingEvents();   // the window is on the screen
    for (auto _ : st) {
        cal->tick();
        platform::processPendingEvents();   // the loop paints what the tick changed
    }
}
BENCHMARK(BM_MarqueeTickAndRepaint)->Unit(benchmark::kMicrosecond);

// One step of a drag of the interval slider while the panel is shown (its
// countdown running): the knob moves by one day, the slider's action runs
// (store, recompute, save, the panel's texts, the calendar, the marquee and
// the status item follow) and the loop paints what changed.
void BM_SliderStep(benchmark::State& st) {
    // The panel on the screen (it stays there for the runs that follow).
    if (!gDelegate->controller->popover()->isShown()) gDelegate->iconClicked();
    auto panel = gDelegate->controller->popoverView();
    std::shared_ptr<platform::Slider> interval;
    for (const auto& v : panel->subviews())
        if (auto s = std::dynamic_pointer_cast<platform::Slider>(v); s && s->maxValue() == 90) interval = s;
    platform::processPendingEvents();
    platform::MouseEvent e;
    const double y = interval->bounds().midY();
    e.location = {interval->knobCenterX(interval->doubleValue()), y};
    interval->mouseDown(e);
    const double x14 = interval->knobCenterX(14), x15 = interval->knobCenterX(15);
    bool right = true;
    for (auto _ : st) {
        e.location = {right ? x15 : x14, y};
        right = !right;
        interval->mouseDragged(e);
        platform::processPendingEvents();   // the step, then the paint of what changed
    }
    interval->mouseUp(e);
    st.SetLabel(std::to_string(dynamic_cast<panel::PopoverView&>(*panel).calendarView->marqueeCells().size()) +
                " cells in the marquee");
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the user's own work folder, never a real display.
    const std::string home = bench::useTemporaryHome(true);
    if (home.empty()) return 2;
    platform::files::createDirectories(core::WORK_DIR());

    // Plan on with every metric pinned: the longest title.
    core::AppState s;
    s.enabled = true;
    s.accentColorHex = "#FF9500";
    s.nextRestartTarget = platform::dates::isoString(platform::now() + 12 * 86400.0);
    s.menuMetrics = std::vector<std::string>{"cpu", "mem", "disk", "net"};
    s.save();

    benchmark::Initialize(&argc, argv);
    app::installViewFactories();
    gDelegate = std::make_shared<app::AppDelegate>();
    platform::Application::shared().setDelegate(gDelegate);
    int rc = platform::runApplication(argc, argv, [] {
        // After the delegate's start-up, on the running loop.
        platform::scheduler().asyncMain([] {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            // Views go while the Qt application still exists.
            platform::StatusBar::system().removeStatusItem(gDelegate->statusItem);
            gDelegate.reset();
            platform::Application::shared().terminate();
        });
    });

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
