#pragma once
// The running application with the real panel (and a fake monitor): the
// status item opens the popover, and the tests click the panel's controls
// and read the state file.

#include "app/AppFixtures.h"

#include "app/AppDelegate.h"
#include "controls/MonthCalendarView.h"
#include "panel/PopoverView.h"
#include "platform/sys/Dates.h"
#include "platform/ui/Popover.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cdtest {

// An instant given as local wall-clock fields (the test's zone, Asia/Shanghai).
inline double local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::dates::Calendar::current().instant(y, mo, d, h, mi, s).value();
}

inline std::string iso(double t) { return platform::dates::isoString(t); }

class PanelTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Friday 15 January 2027, 14:37:52 in Shanghai.
        testenv::clock().setWallClock(local(2027, 1, 15, 14, 37, 52));
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
    }
    void TearDown() override {
        apptest::dispose(delegate);
        AppTest::TearDown();
    }

    // Writes the state file as another program would, before the start.
    void writeState(const std::function<void(core::AppState&)>& change) {
        core::AppState s;
        s.reload();
        change(s);
        s.save();
    }

    // Starts the application (the launchctl lines are recorded, not run)
    // and opens the popover with a click on the status item.
    void launchAndOpen() {
        apptest::launch(*delegate);
        delegate->controller->runCommandLine = [this](const std::string& line) { commandLines.push_back(line); };
        delegate->statusItem->button()->mouseDown(platform::MouseEvent{});
        ASSERT_TRUE(delegate->controller->popover()->isShown());
    }

    panel::PopoverView& panel() {
        return dynamic_cast<panel::PopoverView&>(*delegate->controller->popoverView());
    }
    controls::MonthCalendarView& calendar() { return *panel().calendarView; }

    // The state file as it stands.
    core::AppState saved() {
        auto s = core::AppState::decode(apptest::readFile(core::STATE_PATH()));
        EXPECT_TRUE(s.has_value());
        return s.value_or(core::AppState{});
    }

    // A click in the middle of a view.
    static void click(platform::View& v) { uitest::click(v, {v.bounds().midX(), v.bounds().midY()}); }

    // Clicks the calendar's cell of a day.
    void clickDay(double day) {
        for (const auto& c : calendar().dayCells())
            if (c->date == day) return click(*c->view);
        ADD_FAILURE() << "no cell for " << iso(day);
    }

    std::vector<platform::UserNotification>& notes() { return recorder.sink->delivered; }

    std::shared_ptr<app::AppDelegate> delegate;
    std::vector<std::string> commandLines;
    apptest::NotificationRecorder recorder;
};

}  // namespace cdtest
