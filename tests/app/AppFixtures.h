#pragma once
// Shared pieces of the application tests: a fake system-monitor panel, the
// view factories, a prepared work folder and a recording notification sink.

#include "app/AppDelegate.h"
#include "core/ControllerViews.h"
#include "core/Paths.h"
#include "core/PopoverController.h"
#include "platform/sys/Files.h"
#include "platform/sys/Notifications.h"
#include "platform/ui/Application.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace apptest {

// Lays itself out `height` tall (FAKE_MONITOR_HEIGHT unless a test changes
// it) at any width; counts its calls.
class FakeMonitor : public core::MonitorPanelView {
public:
    static constexpr double FAKE_MONITOR_HEIGHT = 180;
    using core::MonitorPanelView::MonitorPanelView;
    void build() override {
        ++builds;
        setFrameSize({frame().width(), height});
    }
    double height = FAKE_MONITOR_HEIGHT;
    void startRefresh() override { ++starts; }
    void stopRefresh() override { ++stops; }
    int builds = 0, starts = 0, stops = 0;
};

// The real panel with the fake monitor (installRealViews: the real monitor too).
void installPanelWithFakeMonitor();

// Writes <snapshotDir>/<name>.png: the view as it looks on `background` (the
// strip or the popover window that shows it paints that).
void snapshotOn(platform::View& view, const platform::Color& background, const std::string& name);

// Runs the start-up sequence; returns what it wrote to the console.
std::string launch(app::AppDelegate& delegate);
// Closes the popover, takes the status item off the bar, drops the delegate.
void dispose(std::shared_ptr<app::AppDelegate>& delegate);

// The work folder exists (the application never creates it).
inline void makeWorkDir() { ASSERT_TRUE(platform::files::createDirectories(core::WORK_DIR())); }

// Where a panel's content lies: the lowest frame bottom and the highest frame
// top of its subviews (hidden ones included, as the layout pass counts them).
struct Extent {
    double bottom = 0, top = 0;
    double height() const { return top - bottom; }
};
inline Extent extentOf(const platform::View& v) {
    Extent e{1e18, -1e18};
    for (const auto& s : v.subviews()) {
        e.bottom = std::min(e.bottom, s->frame().minY());
        e.top = std::max(e.top, s->frame().maxY());
    }
    return e;
}

inline std::string readFile(const std::string& path) {
    return platform::files::read(path).value_or("<none>");
}

// Records the notifications of one test and puts the old sink back after it.
class NotificationRecorder {
public:
    NotificationRecorder() : previous_(platform::NotificationCenter::current().sink()) {
        platform::NotificationCenter::current().setSink(sink);
    }
    ~NotificationRecorder() { platform::NotificationCenter::current().setSink(previous_); }
    std::shared_ptr<platform::RecordingNotificationSink> sink =
        std::make_shared<platform::RecordingNotificationSink>();

private:
    std::shared_ptr<platform::NotificationSink> previous_;
};

// Base fixture: a work folder, the fake views, a fresh application object.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeWorkDir();
        platform::Application::shared().resetForTesting();
        platform::Application::shared().setTerminateHandler([this] { ++terminations; });
        installPanelWithFakeMonitor();
    }
    void TearDown() override {
        platform::Application::shared().resetForTesting();
        core::setControllerViewFactories({});
    }
    int terminations = 0;
};

}  // namespace apptest
