// The application with its real views: the system monitor (over a fetcher
// with fixed figures) inside the real panel.
#include "AppFixtures.h"

#include "app/AppDelegate.h"
#include "app/ViewFactories.h"
#include "monitor/SystemMonitorView.h"
#include "panel/PopoverView.h"
#include "platform/ui/Popover.h"
#include "stats/Fakes.h"
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

using platform::nearlyEqual;

namespace {

constexpr uint64_t GIB = 1ull << 30;

class RealViews : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        statstest::useFixedFigures(*host, *smc);
        app::installViewFactories([this] {
            return std::make_shared<monitor::SystemStatsFetcher>(
                monitor::SystemStatsSources{host, runner.runner(), smc});
        });
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
    }
    void TearDown() override {
        apptest::dispose(delegate);
        AppTest::TearDown();
    }
    std::string title() { return delegate->statusItem->button()->attributedTitle().string(); }
    std::shared_ptr<monitor::SystemMonitorView> monitorView() {
        return std::dynamic_pointer_cast<monitor::SystemMonitorView>(delegate->controller->systemMonitor());
    }

    std::shared_ptr<statstest::FakeHost> host = std::make_shared<statstest::FakeHost>();
    statstest::FakeRunner runner;
    std::shared_ptr<statstest::FakeSmc> smc = std::make_shared<statstest::FakeSmc>();
    std::shared_ptr<app::AppDelegate> delegate;
};

}  // namespace

TEST_F(RealViews, PinnedMetricsShowZerosFirstThenTheSampleFromTheCache) {
    core::AppState s;
    s.menuMetrics = std::vector<std::string>{"mem", "disk"};
    s.save();
    apptest::launch(*delegate);
    // The first repaint made the monitor for its (still empty) cache.
    EXPECT_TRUE(delegate->controller->hasSystemMonitor());
    EXPECT_EQ(title(), "内存可用0M · 磁盘可用0M");
    testenv::clock().advance(2);   // the sample arrives, the 2 s tick repaints
    EXPECT_EQ(title(), "内存可用10.0G · 磁盘可用119G");

    // A fixed cached sample is used as it is while fresh.
    monitor::SystemStats fixed;
    fixed.memTotal = 8 * GIB;
    fixed.memUsed = 9 * GIB;
    fixed.diskTotal = 250 * GIB;
    fixed.diskUsed = 50 * GIB;
    monitorView()->cachedStats = fixed;
    monitorView()->cachedAt = platform::now();
    delegate->updateIcon();
    EXPECT_EQ(title(), "内存可用0M · 磁盘可用200G");
}

TEST_F(RealViews, OpenPanelShowsTheLiveMonitorInTheMiddleColumn) {
    apptest::launch(*delegate);
    delegate->iconClicked();
    auto pop = delegate->controller->popover();
    ASSERT_TRUE(pop->isShown());
    testenv::clock().advance(0.1);   // the first sample is shown

    auto panel = std::dynamic_pointer_cast<panel::PopoverView>(delegate->controller->popoverView());
    auto m = monitorView();
    ASSERT_TRUE(panel && m);
    double h = m->frame().height();
    EXPECT_TRUE(nearlyEqual(m->frame().x(), 283 + 1.0 / 3));
    EXPECT_TRUE(nearlyEqual(m->frame().width(), (820.0 - 60) / 3));
    EXPECT_GT(h, 0);
    EXPECT_TRUE(nearlyEqual(panel->frame().height(), apptest::extentOf(*panel).height() + 26));
    // Its bottom on the content's bottom (the left column reaches lower).
    EXPECT_TRUE(nearlyEqual(m->frame().minY(), 14));
    EXPECT_EQ(pop->contentSize(), panel->frame().size);
    EXPECT_TRUE(m->timer && m->timer->isValid());
    testenv::clock().advance(monitor::BAR_ANIMATION_SECONDS);  // the bars settle
    apptest::snapshotOn(*panel, platform::systemColor(platform::SystemColor::WindowBackground), "open_panel");

    pop->close();
    EXPECT_FALSE(m->timer && m->timer->isValid());
}

// The panel gives the monitor its column's width before it lays it out: one
// column of cells, every part inside the monitor's own bounds.
TEST_F(RealViews, TheMonitorIsLaidOutForItsColumnWidthInsideThePanel) {
    apptest::launch(*delegate);
    // The monitor is made 520 points wide; the panel's own build (no opening
    // of the popover, which lays the monitor out once more) places it.
    auto panel = delegate->controller->popoverView();
    panel->refresh();
    auto m = monitorView();
    ASSERT_TRUE(m);
    const double colW = (820.0 - 60) / 3;
    const auto layout = monitor::MonitorLayout::forWidth(colW);
    ASSERT_TRUE(layout.narrow);
    EXPECT_TRUE(nearlyEqual(m->frame().width(), colW));
    EXPECT_TRUE(nearlyEqual(m->frame().height(), layout.height));
    ASSERT_EQ(m->metricCells.size(), 4u);
    const platform::Rect inside = m->bounds();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(nearlyEqual(m->metricCells[i]->frame(), layout.cells[i])) << i;
        EXPECT_TRUE(nearlyEqual(m->bars[i]->superview()->frame(), layout.cellTrack)) << i;
    }
    EXPECT_TRUE(nearlyEqual(m->refreshLabel->frame(), layout.refreshLabel));
    // Pill, hint, cells, separator, label and buttons all lie within the monitor.
    for (const auto& v : m->subviews()) {
        EXPECT_GE(v->frame().minX(), -1e-9);
        EXPECT_LE(v->frame().maxX(), inside.maxX() + 1e-9);
        EXPECT_GE(v->frame().minY(), -1e-9);
        EXPECT_LE(v->frame().maxY(), inside.maxY() + 1e-9);
    }
}
