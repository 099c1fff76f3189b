// The panel as a user sees it: snapshots of the idle, running and paused
// countdown, and a state file with absurd countdown values.

#include "PanelFixture.h"

#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

using cdtest::iso;
using cdtest::local;

namespace {

class PanelLook : public cdtest::PanelTest {
protected:
    // Draws the panel over the system window background colour and stores the image under the
    // given name.
    void snapshot(const std::string& name) {
        apptest::snapshotOn(panel(), platform::systemColor(platform::SystemColor::WindowBackground), name);
    }
};

}  // namespace

TEST_F(PanelLook, IdleRunningAndPausedSnapshots) {
    // Written before the launch, so the application reads these values as it starts.
    writeState([](core::AppState& s) {
        s.restartIntervalDays = 10;
        s.restartHour = 4;
        s.restartMinute = 30;
    });
    launchAndOpen();
    // The first restart on the 27th: the light runs over 13 days.
    clickDay(local(2027, 1, 27));
    snapshot("countdown_idle");

    // On an idle panel the start button starts the countdown; the same button pauses it below.
    click(*panel().startBtn);
    // 3.3 s of running time: the fifth day of the range is lit.
    testenv::clock().advance(3.3);
    ASSERT_TRUE(calendar().litCell());
    EXPECT_EQ(calendar().litCell()->idx, 4);
    // The lit cell glows: its shadow is more than half opaque.
    EXPECT_GT(calendar().litCell()->view->shadowOpacity(), 0.5);
    snapshot("countdown_running");

    // The second press pauses, and 0.3 s later the light is still on index 4, so a pause freezes
    // the light.
    click(*panel().startBtn);
    testenv::clock().advance(0.3);
    EXPECT_EQ(calendar().litCell()->idx, 4);
    snapshot("countdown_paused");
}

// Each case saves a running countdown with one absurd field, then checks that the panel opens and
// the light's index stays in range.
TEST_F(PanelLook, AbsurdCountdownValuesInTheStateFileOpenThePanel) {
    struct Case {
        const char* what;
        double elapsed;
        const char* anchor;
        const char* from;
    } cases[] = {
        {"huge elapsed", 1e308, "2027-01-15T06:00:00Z", "2027-01-14T16:00:00Z"},
        {"largest elapsed", std::numeric_limits<double>::max(), "2027-01-15T06:00:00Z", "2027-01-14T16:00:00Z"},
        {"negative elapsed", -1e300, "2027-01-15T06:00:00Z", "2027-01-14T16:00:00Z"},
        {"anchor in year 1", 12, "0001-01-01T00:00:00Z", "2027-01-14T16:00:00Z"},
        {"anchor in year 9999", 12, "9999-12-31T23:59:59Z", "2027-01-14T16:00:00Z"},
        {"first day in year 1", 12, "2027-01-15T06:00:00Z", "0001-01-01T00:00:00Z"},
        {"nothing parses", 12, "soon", "later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeState([&](core::AppState& s) {
            // Starting from a default state keeps values of the previous case out of this one.
            s = core::AppState{};
            s.enabled = true;
            s.scheduleStart = iso(local(2027, 1, 15));
            s.nextRestartTarget = iso(local(2027, 1, 22, 12, 0));
            s.countdownActive = true;
            s.countdownPaused = false;
            s.countdownElapsed = c.elapsed;
            s.countdownAnchor = std::string(c.anchor);
            s.countdownFrom = std::string(c.from);
        });
        launchAndOpen();
        testenv::clock().advance(1);
        const int n = static_cast<int>(calendar().marqueeCells().size());
        // A lit index of -1 means no cell is lit, so only a non-null lit cell must match its
        // marquee cell.
        const int lit = calendar().currentLitIndex();
        EXPECT_GE(lit, -1);
        EXPECT_LT(lit, n);
        if (calendar().litCell()) { EXPECT_EQ(calendar().litCell(), calendar().marqueeCells()[size_t(lit)]); }
        // The buttons still work through pause, resume and stop.
        click(*panel().startBtn);
        EXPECT_EQ(saved().countdownPaused, true);
        click(*panel().startBtn);
        EXPECT_EQ(saved().countdownPaused, false);
        click(*panel().stopBtn);
        EXPECT_EQ(saved().countdownActive, false);
        // A fresh delegate lets the next case launch from the file again; TearDown disposes the
        // last one.
        apptest::dispose(delegate);
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
    }
}
