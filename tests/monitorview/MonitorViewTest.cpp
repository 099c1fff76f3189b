// The monitor panel's layout in its two modes, the cell highlight, the
// formatters and what a sample shows; snapshots of both widths.

#include "MonitorFixture.h"

#include "platform/ui/SystemColors.h"
#include "support/UiHarness.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <optional>

using namespace monitortest;
using monitor::MonitorLayout;
using monitor::SystemMonitorView;
using platform::Rect;

namespace {

::testing::AssertionResult frameIs(const Rect& got, const Rect& want) {
    if (platform::nearlyEqual(got, want, 1e-9)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x() << ", " << got.y() << ", " << got.width() << ", "
                                         << got.height() << ") want (" << want.x() << ", " << want.y() << ", "
                                         << want.width() << ", " << want.height() << ")";
}

// ---- Formatters ---------------------------------------------------------------------

TEST(MonitorFormat, Speed) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},         {1, "0"},         {-5, "0"},          {std::nan(""), "0"},
        {1.5, "2B"},      {1023, "1023B"},  {1024, "1K"},       {1536, "2K"},
        {1048575, "1024K"}, {1048576, "1.0M"}, {1.5 * 1048576, "1.5M"}, {25e6, "23.8M"},
    };
    for (auto [x, want] : cases) EXPECT_EQ(SystemMonitorView::fmtSpeed(x), want) << x;
}

TEST(MonitorFormat, CapacityAndTriple) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0M"},
        {GIB - 1, "1024M"},
        {GIB, "1.0G"},
        {GIB + GIB / 2, "1.5G"},
        {100 * GIB - 1, "100.0G"},
        {100 * GIB, "100G"},
        {std::numeric_limits<uint64_t>::max(), "17179869184G"},
    };
    for (auto [b, want] : cases) EXPECT_EQ(SystemMonitorView::fmtCap(b), want) << b;

    EXPECT_EQ(SystemMonitorView::triple(16 * GIB, 6 * GIB), "总16.0G·用6.0G·剩10.0G");
    // Used above total: the free part is 0, the subtraction never wraps.
    EXPECT_EQ(SystemMonitorView::triple(GIB, 2 * GIB), "总1.0G·用2.0G·剩0M");
    EXPECT_EQ(SystemMonitorView::triple(0, 0), "总0M·用0M·剩0M");
}

// The toolkit applies the environment's locale; one whose decimal mark is a
// comma must not turn "1.5G" into "1,5G". Runs where such a locale is installed.
TEST(MonitorFormat, DecimalPointWhateverTheNumericLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    struct Restore {
        std::string name;
        ~Restore() { std::setlocale(LC_NUMERIC, name.c_str()); }
    } restore{previous};
    // The build's own comma locale, found through LOCPATH for this call only.
    const char* path = std::getenv("LOCPATH");
    const std::optional<std::string> pathBefore = path ? std::optional<std::string>(path) : std::nullopt;
    ::setenv("LOCPATH", TOCKWELL_LOCALE_DIR, 1);
    const bool commaLocale = std::setlocale(LC_NUMERIC, "decimal_comma") && *std::localeconv()->decimal_point == ',';
    if (pathBefore)
        ::setenv("LOCPATH", pathBefore->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    ASSERT_TRUE(commaLocale) << "no decimal_comma locale in " << TOCKWELL_LOCALE_DIR;
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");

    EXPECT_EQ(SystemMonitorView::fmtCap(GIB + GIB / 2), "1.5G");
    EXPECT_EQ(SystemMonitorView::fmtSpeed(1.5 * 1048576), "1.5M");
    EXPECT_EQ(SystemMonitorView::triple(16 * GIB, 6 * GIB), "总16.0G·用6.0G·剩10.0G");
    monitor::SystemStats s;
    s.cpuUsage = 37.5;
    EXPECT_EQ(monitor::metricRows(s)[0].text, "总100%·用37.5%·剩62.5%");
}

// ---- Layout in doubles ------------------------------------------------------------------

TEST(MonitorLayoutTest, WideTwoColumns) {
    auto l = MonitorLayout::forWidth(520);
    EXPECT_FALSE(l.narrow);
    EXPECT_EQ(l.columns, 2);
    EXPECT_DOUBLE_EQ(l.cellWidth, 248);
    EXPECT_NEAR(l.valueWidth, 153.76, 1e-9);
    EXPECT_NEAR(l.titleWidth, 88.24, 1e-9);
    EXPECT_DOUBLE_EQ(l.height, 182);
    EXPECT_TRUE(frameIs(l.pill, {4, 158, 512, 24}));  // its top on the view's top edge
    EXPECT_TRUE(frameIs(l.statusText, {24, 5, 480, 14}));
    EXPECT_TRUE(frameIs(l.hintSymbol, {4, 133, 15, 15}));
    EXPECT_TRUE(frameIs(l.hintText, {24, 134, 492, 15}));
    // CPU and memory side by side above disk and network.
    EXPECT_TRUE(frameIs(l.cells[0], {4, 94, 248, 30}));
    EXPECT_TRUE(frameIs(l.cells[1], {268, 94, 248, 30}));
    EXPECT_TRUE(frameIs(l.cells[2], {4, 56, 248, 30}));
    EXPECT_TRUE(frameIs(l.cells[3], {268, 56, 248, 30}));
    EXPECT_TRUE(frameIs(l.cellValue, {88.24, 16, 153.76, 12}));
    EXPECT_TRUE(frameIs(l.cellTrack, {6, 4, 236, 7}));
    EXPECT_TRUE(frameIs(l.separator, {0, 44, 520, 1}));
    EXPECT_TRUE(frameIs(l.refreshLabel, {4, 24, 316, 16}));
    // The buttons on the refresh label's row, from the right edge inwards.
    EXPECT_TRUE(frameIs(l.buttons[0], {456, 22, 60, 18}));
    EXPECT_TRUE(frameIs(l.buttons[1], {390, 22, 60, 18}));
    EXPECT_TRUE(frameIs(l.buttons[2], {340, 22, 44, 18}));
}

TEST(MonitorLayoutTest, NarrowOneColumn) {
    const double W = 760.0 / 3;  // 253 1/3
    auto l = MonitorLayout::forWidth(W);
    EXPECT_TRUE(l.narrow);
    EXPECT_EQ(l.columns, 1);
    const double C = W - 8;
    EXPECT_NEAR(l.cellWidth, C, 1e-12);
    EXPECT_NEAR(l.valueWidth, 0.62 * C, 1e-12);
    EXPECT_NEAR(l.titleWidth, C - 0.62 * C - 6, 1e-12);
    EXPECT_DOUBLE_EQ(l.height, 274);
    EXPECT_TRUE(frameIs(l.pill, {4, 250, W - 8, 24}));
    // Four rows, 36 apart.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(frameIs(l.cells[size_t(i)], {4, 186.0 - 36 * i, C, 30})) << i;
    EXPECT_TRUE(frameIs(l.separator, {0, 68, W, 1}));
    EXPECT_TRUE(frameIs(l.refreshLabel, {4, 50, W - 8, 16}));
    // The buttons on a row of their own below the label.
    EXPECT_TRUE(frameIs(l.buttons[0], {W - 74, 26, 70, 18}));
    EXPECT_TRUE(frameIs(l.buttons[1], {W - 150, 26, 70, 18}));
    EXPECT_TRUE(frameIs(l.buttons[2], {W - 204, 26, 48, 18}));
}

TEST(MonitorLayoutTest, BoundaryAndValueWidthLimits) {
    EXPECT_EQ(MonitorLayout::forWidth(400).columns, 2);
    EXPECT_EQ(MonitorLayout::forWidth(399.9).columns, 1);
    EXPECT_DOUBLE_EQ(MonitorLayout::forWidth(400).height, 182);
    EXPECT_DOUBLE_EQ(MonitorLayout::forWidth(399.9).height, 274);

    struct Case {
        double width;
        double value;
    };
    const Case cases[] = {
        {520, 0.62 * 248},  // 0.62 C
        {300, 0.62 * 292},  // one column
        {1000, 0.62 * 488},
        {400, 120},         // 0.62 C would be 116.56: never below 120 ...
        {160, 120},
        {100, 120},         // ... even past the cell width minus 60
    };
    for (const auto& c : cases) EXPECT_NEAR(MonitorLayout::forWidth(c.width).valueWidth, c.value, 1e-9) << c.width;
}

// ---- The built view -----------------------------------------------------------------------

using MonitorBuild = MonitorTest;

TEST_F(MonitorBuild, FramesFollowTheLayoutInBothWidths) {
    for (double width : {520.0, 760.0 / 3, 400.0, 399.9}) {
        auto view = std::make_shared<SystemMonitorView>(Rect(10, 20, width, 200), fetcher);
        view->build();
        const auto l = MonitorLayout::forWidth(width);
        EXPECT_TRUE(frameIs(view->frame(), {10, 20, width, l.height})) << width;
        EXPECT_TRUE(frameIs(view->statusPill->frame(), l.pill));
        EXPECT_TRUE(frameIs(view->statusDot->frame(), l.dot));
        EXPECT_TRUE(frameIs(view->statusText->frame(), l.statusText));
        EXPECT_EQ(view->statusPill->frame().maxY(), l.height);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(frameIs(view->metricCells[i]->frame(), l.cells[i])) << width << " cell " << i;
            EXPECT_TRUE(frameIs(view->metricLabels[i]->frame(), l.cellTitle));
            EXPECT_TRUE(frameIs(view->labels[i]->frame(), l.cellValue));
            EXPECT_TRUE(frameIs(view->bars[i]->frame(), l.cellFill));
            EXPECT_TRUE(frameIs(view->bars[i]->superview()->frame(), l.cellTrack));
            auto click = view->metricCells[i]->subviews().back();
            EXPECT_TRUE(frameIs(click->frame(), l.cellClick));
            EXPECT_EQ(click->tag(), int(i));
        }
        EXPECT_TRUE(frameIs(view->refreshLabel->frame(), l.refreshLabel));
        // pill, symbol, hint, 4 cells, separator, refresh label, 3 buttons
        const auto& subs = view->subviews();
        ASSERT_EQ(subs.size(), 12u);
        EXPECT_TRUE(frameIs(subs[7]->frame(), l.separator));
        for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(frameIs(subs[9 + k]->frame(), l.buttons[k])) << k;
    }
}

TEST_F(MonitorBuild, ControlsAndTheirLook) {
    auto view = makeView();
    view->build();
    const auto& subs = view->subviews();
    ASSERT_EQ(subs.size(), 12u);
    auto symbol = std::dynamic_pointer_cast<platform::ImageView>(subs[1]);
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->image().isNull());
    EXPECT_EQ(symbol->imageScaling(), platform::ImageScaling::ProportionallyUpOrDown);
    EXPECT_EQ(symbol->contentTintColor(), platform::systemColor(platform::SystemColor::TertiaryLabel));
    auto hint = std::dynamic_pointer_cast<platform::TextField>(subs[2]);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->stringValue(), "点指标可显示到菜单栏（再点取消）");
    EXPECT_EQ(hint->font().pointSize(), 10);
    auto separator = std::dynamic_pointer_cast<platform::Box>(subs[7]);
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->boxType(), platform::BoxType::Separator);
    EXPECT_EQ(view->refreshLabel->textColor(), platform::systemColor(platform::SystemColor::SecondaryLabel));
    EXPECT_EQ(view->statusText->font().weight(), platform::FontWeight::Semibold);
    EXPECT_EQ(view->statusText->font().pointSize(), 11);
    EXPECT_TRUE(view->labels[0]->font().hasMonospacedDigits());
    EXPECT_EQ(view->labels[0]->alignment(), platform::TextAlignment::Right);
    const char* titles[] = {"磁盘管理", "清除内存", "刷新"};
    for (size_t k = 0; k < 3; ++k) {
        auto button = std::dynamic_pointer_cast<platform::Button>(subs[9 + k]);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->title(), titles[k]);
        EXPECT_EQ(button->bezelStyle(), platform::BezelStyle::Rounded);
        EXPECT_EQ(button->controlSize(), platform::ControlSize::Small);
    }
    for (size_t i = 0; i < 4; ++i) {
        auto click = std::dynamic_pointer_cast<platform::Button>(view->metricCells[i]->subviews().back());
        ASSERT_TRUE(click);
        EXPECT_TRUE(click->isTransparent());
        EXPECT_EQ(click->title(), "");
    }
}

TEST_F(MonitorBuild, TwiceLeavesOneSetAndPlaceholders) {
    auto view = makeView();
    view->build();
    view->applyStats({}, {monitor::MonitorStatus::critical, "CPU 温度过高 90℃"});
    view->build();
    EXPECT_EQ(view->subviews().size(), 12u);
    EXPECT_EQ(view->bars.size(), 4u);
    EXPECT_EQ(view->labels.size(), 4u);
    EXPECT_EQ(view->metricCells.size(), 4u);
    EXPECT_EQ(view->metricLabels.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(view->labels[i]->stringValue(), "--");
        EXPECT_EQ(view->bars[i]->frame().width(), 0);
        EXPECT_EQ(view->metricLabels[i]->stringValue(), monitor::METRIC_TITLES[i]);
    }
    EXPECT_EQ(view->statusText->stringValue(), "系统状态：正常");
    EXPECT_EQ(view->statusText->textColor(), monitor::MONITOR_GREEN);
    EXPECT_EQ(view->refreshLabel->stringValue(), "⏳ 正在刷新...");
    // build() leaves the cache alone.
    EXPECT_TRUE(view->cachedStats);
}

TEST_F(MonitorBuild, PinnedCellsAreHighlighted) {
    auto controller = makeController();
    controller->state.menuMetrics = std::vector<std::string>{"net", "cpu", "gpu"};
    auto view = makeView();
    view->hostController = controller;
    view->build();
    using platform::SystemColor;
    const bool pinned[] = {true, false, false, true};
    for (size_t i = 0; i < 4; ++i) {
        const auto& cell = *view->metricCells[i];
        EXPECT_EQ(cell.backgroundColor(), pinned[i] ? monitor::MONITOR_BAR_COLOR.withAlpha(0.13)
                                                    : platform::Color::clear()) << i;
        EXPECT_EQ(cell.borderWidth(), pinned[i] ? 1 : 0) << i;
        EXPECT_EQ(cell.borderColor(), monitor::MONITOR_BAR_COLOR.withAlpha(0.55));
        EXPECT_EQ(view->metricLabels[i]->textColor(),
                  platform::systemColor(pinned[i] ? SystemColor::Label : SystemColor::SecondaryLabel));
    }
    // Without a host nothing is highlighted.
    controller.reset();
    view->styleMetricCells();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(view->metricCells[i]->borderWidth(), 0);
}

// Lists another program wrote: each key highlights its cell once, wherever it
// stands and however often; unknown keys highlight nothing.
TEST_F(MonitorBuild, RepeatedAndUnknownKeysHighlightTheirCellsOnce) {
    using List = std::vector<std::string>;
    List manyCpu(10000, "cpu");
    manyCpu.push_back("mem");
    struct Case {
        List keys;
        std::array<bool, 4> pinned;
    };
    const Case cases[] = {
        {List{"cpu", "cpu", "cpu"}, {true, false, false, false}},
        {List{"gpu", "net", "net", "bogus"}, {false, false, false, true}},
        {List{"disk", "gpu", "gpu", "gpu", "disk"}, {false, false, true, false}},
        {List{"gpu", "gpu", "gpu", "gpu", "mem"}, {false, true, false, false}},
        {manyCpu, {true, true, false, false}},
    };
    auto controller = makeController();
    auto view = makeView();
    view->hostController = controller;
    view->build();
    for (const auto& c : cases) {
        controller->state.menuMetrics = c.keys;
        view->styleMetricCells();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(view->metricCells[i]->borderWidth(), c.pinned[i] ? 1 : 0) << c.keys.size() << " keys, cell " << i;
    }
}

// ---- A sample shown -------------------------------------------------------------------------

using MonitorApply = MonitorTest;

TEST_F(MonitorApply, TextsAndBarWidths) {
    auto view = makeView();
    view->build();
    const double track = view->bars[0]->superview()->frame().width();  // 236
    struct Case {
        monitor::SystemStats stats;
        std::array<std::string, 4> texts;
        std::array<double, 4> fractions;
    };
    auto stats = [](double cpu, uint64_t memUsed, uint64_t memTotal, uint64_t diskUsed, uint64_t diskTotal,
                    double rx, double tx) {
        monitor::SystemStats s;
        s.cpuUsage = cpu;
        s.memUsed = memUsed;
        s.memTotal = memTotal;
        s.diskUsed = diskUsed;
        s.diskTotal = diskTotal;
        s.netRx = rx;
        s.netTx = tx;
        return s;
    };
    const Case cases[] = {
        {stats(37.5, 6 * GIB, 16 * GIB, 250 * GIB, 500 * GIB, 25e6, 1000),
         {"总100%·用37.5%·剩62.5%", "总16.0G·用6.0G·剩10.0G", "总500G·用250G·剩250G", "↓23.8M ↑1000B"},
         {0.375, 0.375, 0.5, 1.0}},
        {stats(100, 0, 0, 2 * GIB, GIB, 1'250'000, 0),
         {"总100%·用100.0%·剩0.0%", "总0M·用0M·剩0M", "总1.0G·用2.0G·剩0M", "↓1.2M ↑0"},
         {1.0, 0.0, 1.0, 0.1}},  // an overfull disk stops at the track's width
        {stats(0, 0, 0, 0, 0, 0, 3e6), {"总100%·用0.0%·剩100.0%", "总0M·用0M·剩0M", "总0M·用0M·剩0M", "↓0 ↑2.9M"},
         {0, 0, 0, 0.24}},
    };
    for (const auto& c : cases) {
        view->applyStats(c.stats, monitor::computeMonitorStatus(c.stats));
        testenv::clock().advance(0.3);  // the bars' animation
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(view->labels[i]->stringValue(), c.texts[i]) << i;
            EXPECT_EQ(view->labels[i]->textColor(), monitor::MONITOR_BAR_COLOR);
            EXPECT_NEAR(view->bars[i]->frame().width(), c.fractions[i] * track, 1e-9) << c.texts[i];
            EXPECT_EQ(view->bars[i]->frame().height(), 7);
            EXPECT_EQ(view->bars[i]->frame().x(), 0);
        }
    }
}

TEST_F(MonitorApply, BarsMoveToTheirWidthsOverAThirdOfASecond) {
    auto& clock = testenv::clock();
    auto view = makeView();
    view->build();
    const double track = view->bars[0]->superview()->frame().width();
    monitor::SystemStats s;
    s.cpuUsage = 80;
    s.memUsed = 4 * GIB;
    s.memTotal = 16 * GIB;
    view->applyStats(s, monitor::computeMonitorStatus(s));
    // The texts change at once; the bars start from where they were.
    EXPECT_EQ(view->labels[0]->stringValue(), "总100%·用80.0%·剩20.0%");
    EXPECT_EQ(view->bars[0]->frame().width(), 0);
    EXPECT_EQ(view->bars[1]->frame().width(), 0);
    clock.advance(0.15);
    EXPECT_GT(view->bars[0]->frame().width(), 0.1 * track);
    EXPECT_LT(view->bars[0]->frame().width(), 0.7 * track);
    EXPECT_GT(view->bars[1]->frame().width(), 0);
    EXPECT_LT(view->bars[1]->frame().width(), 0.25 * track);
    clock.advance(0.15);
    EXPECT_NEAR(view->bars[0]->frame().width(), 0.8 * track, 1e-9);
    EXPECT_NEAR(view->bars[1]->frame().width(), 0.25 * track, 1e-9);
    EXPECT_EQ(clock.activeTimers(), 0u) << "nothing steps once the bars are there";

    // The next sample moves on from where the bar stands, here down.
    s.cpuUsage = 20;
    view->applyStats(s, monitor::computeMonitorStatus(s));
    double last = view->bars[0]->frame().width();
    for (int step = 0; step < 6; ++step) {
        clock.advance(0.05);
        const double now = view->bars[0]->frame().width();
        EXPECT_LE(now, last);
        EXPECT_GE(now, 0.2 * track - 1e-9);
        last = now;
    }
    EXPECT_NEAR(view->bars[0]->frame().width(), 0.2 * track, 1e-9);
    for (const auto& bar : view->bars) {
        EXPECT_EQ(bar->frame().x(), 0);
        EXPECT_EQ(bar->frame().y(), 0);
        EXPECT_EQ(bar->frame().height(), 7);
    }

    // A sample that lands while a bar is still moving takes over from there.
    s.cpuUsage = 100;
    view->applyStats(s, monitor::computeMonitorStatus(s));
    clock.advance(0.1);
    const double under = view->bars[0]->frame().width();
    s.cpuUsage = 0;
    view->applyStats(s, monitor::computeMonitorStatus(s));
    EXPECT_DOUBLE_EQ(view->bars[0]->frame().width(), under);
    clock.advance(0.3);
    EXPECT_NEAR(view->bars[0]->frame().width(), 0, 1e-9);

    // A rebuild while bars move: the new bars show their placeholders.
    s.cpuUsage = 90;
    view->applyStats(s, monitor::computeMonitorStatus(s));
    clock.advance(0.1);
    view->build();
    clock.advance(0.3);
    for (const auto& bar : view->bars) EXPECT_EQ(bar->frame().width(), 0);
}

TEST_F(MonitorApply, StatusColoursCacheAndRefreshTime) {
    auto view = makeView();
    view->build();
    testenv::clock().setWallClock(1'800'000'000.0);  // 2027-01-15 16:00:00 in Shanghai
    using monitor::MonitorStatus;
    const std::tuple<MonitorStatus, std::string, platform::Color> cases[] = {
        {MonitorStatus::warning, "内存占用高 90%", monitor::MONITOR_YELLOW},
        {MonitorStatus::critical, "CPU 温度过高 85℃", monitor::MONITOR_RED},
        {MonitorStatus::normal, "系统正常", monitor::MONITOR_GREEN},
    };
    for (const auto& [status, text, colour] : cases) {
        view->applyStats({}, {status, text});
        EXPECT_EQ(view->statusText->stringValue(), "系统状态：" + text);
        EXPECT_EQ(view->statusText->textColor(), colour);
        EXPECT_EQ(view->statusDot->backgroundColor(), colour);
        EXPECT_EQ(view->statusPill->backgroundColor(), colour.withAlpha(0.15));
    }
    EXPECT_EQ(view->refreshLabel->stringValue(), "✅ 已刷新 · 16:00:00");
    EXPECT_TRUE(view->cachedStats);
    EXPECT_DOUBLE_EQ(view->cachedAt, 1'800'000'000.0);
}

TEST_F(MonitorApply, ARefreshShowsTheFetchedSample) {
    auto view = makeView(760.0 / 3);
    view->build();
    view->refresh();
    testenv::clock().runPending();
    EXPECT_EQ(view->labels[0]->stringValue(), "总100%·用0.0%·剩100.0%");  // first sample: no load yet
    EXPECT_EQ(view->labels[1]->stringValue(), "总16.0G·用6.0G·剩10.0G");
    EXPECT_EQ(view->labels[2]->stringValue(), "总500G·用381G·剩119G");
    EXPECT_EQ(view->labels[3]->stringValue(), "↓0 ↑0");
    EXPECT_EQ(view->statusText->stringValue(), "系统状态：系统正常");
}

// ---- Snapshots ---------------------------------------------------------------------------------

TEST_F(MonitorApply, Snapshots) {
    auto controller = makeController();
    controller->state.menuMetrics = std::vector<std::string>{"cpu", "net"};
    monitor::SystemStats s;
    s.cpuUsage = 37.5;
    s.memUsed = 13 * GIB + GIB / 2;
    s.memTotal = 16 * GIB;
    s.diskUsed = 250 * GIB;
    s.diskTotal = 500 * GIB;
    s.netRx = 3.2 * 1048576;
    s.netTx = 48 * 1024;
    for (auto [width, name] : {std::pair{520.0, "monitor_wide"}, std::pair{760.0 / 3, "monitor_narrow"}}) {
        auto view = makeView(width);
        view->hostController = controller;
        view->build();
        view->setBackgroundColor(platform::systemColor(platform::SystemColor::WindowBackground));
        view->applyStats(s, monitor::computeMonitorStatus(s));
        testenv::clock().advance(0.3);  // the bars' animation
        auto path = uitest::snapshot(*view, name);
        EXPECT_FALSE(path.empty()) << name;
        // The picture shows the bars at their widths: the processor's ends
        // before the middle of its track, the memory's goes past four fifths.
        const platform::Image shot = view->snapshot();
        auto alongTrack = [&](size_t bar, double share) {
            const platform::View& track = *view->bars[bar]->superview();
            const Rect r = view->convert(track.bounds(), &track);
            return platform::Point{r.minX() + share * r.width(), r.midY()};
        };
        using monitor::MONITOR_BAR_COLOR;
        EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(shot, alongTrack(0, 0.3)), MONITOR_BAR_COLOR)) << name;
        EXPECT_FALSE(uitest::sameRgb(uitest::colorAt(shot, alongTrack(0, 0.5)), MONITOR_BAR_COLOR)) << name;
        EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(shot, alongTrack(1, 0.8)), MONITOR_BAR_COLOR)) << name;
    }
}

}  // namespace
