// The restart interval and time sliders of the middle column.

#include "PanelFixture.h"

#include "core/Paths.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

using cdtest::iso;
using cdtest::local;

namespace {

class IntervalTime : public cdtest::PanelTest {
protected:
    // The interval slider: the first slider of the panel.
    platform::Slider& intervalSlider() {
        // The one slider running over the interval's 5...90 days.
        for (const auto& v : panel().subviews())
            if (auto* s = dynamic_cast<platform::Slider*>(v.get()); s && s->minValue() == 5 && s->maxValue() == 90)
                return *s;
        throw std::runtime_error("no slider");
    }
    // As the user letting the knob go at `value`.
    static void moveTo(platform::Slider& slider, double value) {
        slider.setDoubleValue(value);
        slider.sendAction();
    }
    // The plan on since 10 January every 14 days, the next restart on the
    // 24th at 12:00, a countdown running since the 15th with 3 s gathered.
    void writeRunningCountdown() {
        writeState([](core::AppState& s) {
            s.enabled = true;
            s.scheduleStart = iso(local(2027, 1, 10));
            s.restartIntervalDays = 14;
            s.nextRestartTarget = iso(local(2027, 1, 24, 12, 0));
            s.countdownActive = true;
            s.countdownPaused = false;
            s.countdownFrom = iso(local(2027, 1, 15));
            s.countdownAnchor = iso(local(2027, 1, 15, 14, 37, 40));
            s.countdownElapsed = 3.0;
        });
    }
};

}  // namespace

TEST_F(IntervalTime, TheIntervalIsStoredRecomputedFromNowAndWrittenOut) {
    struct Case {
        double value;
        int64_t days;
        const char* label;
        const char* next;   // no start day: now + the days, at 12:00 on or after that
    } cases[] = {
        {5, 5, "5天", "01/21 12:00"},
        {14, 14, "2周", "01/30 12:00"},
        {45, 45, "1个月2周1天", "03/02 12:00"},
        {90, 90, "3个月", "04/16 12:00"},
        {44.6, 45, "1个月2周1天", "03/02 12:00"},
    };
    launchAndOpen();
    for (const Case& c : cases) {
        moveTo(intervalSlider(), c.value);
        const core::AppState s = saved();
        EXPECT_EQ(s.restartIntervalDays, c.days) << c.value;
        EXPECT_EQ(panel().dayLabel->stringValue(), c.label);
        EXPECT_EQ(panel().nextTimeHint->stringValue(), std::string("下次重启：") + c.next);
        EXPECT_EQ(intervalSlider().doubleValue(), c.value);   // left where it was let go
        EXPECT_FALSE(s.countdownActive.has_value());         // the countdown is not touched
        EXPECT_FALSE(s.enabled);
    }
    EXPECT_TRUE(commandLines.empty());   // nor the restart agent

    // A real drag to the right end.
    platform::Slider& slider = intervalSlider();
    const double y = slider.bounds().midY();
    uitest::drag(slider, {slider.knobCenterX(slider.doubleValue()), y}, {slider.bounds().maxX() + 20, y});
    EXPECT_EQ(saved().restartIntervalDays, 90);
    EXPECT_EQ(panel().dayLabel->stringValue(), "3个月");
}

TEST_F(IntervalTime, TheTimeSliderSnapsToItsHalfHourStep) {
    struct Case {
        double value;
        double snapped;
        int hour, minute;
        const char* label;
    } cases[] = {
        {10.5, 11, 5, 30, "05:30"},   // halves away from zero
        {10.4, 10, 5, 0, "05:00"},
        {47, 47, 23, 30, "23:30"},
        {0, 0, 0, 0, "00:00"},
        {24.51, 25, 12, 30, "12:30"},
    };
    launchAndOpen();
    for (const Case& c : cases) {
        moveTo(*panel().timeSlider, c.value);
        EXPECT_EQ(panel().timeSlider->doubleValue(), c.snapped) << c.value;
        const core::AppState s = saved();
        EXPECT_EQ(s.restartHour, c.hour) << c.value;
        EXPECT_EQ(s.restartMinute, c.minute) << c.value;
        EXPECT_EQ(panel().timeLabel->stringValue(), c.label);
    }
    // The next restart follows: now + 14 days at 00:00 on or after it.
    EXPECT_EQ(saved().nextRestartTarget, iso(local(2027, 1, 30, 12, 30)));
    EXPECT_EQ(panel().nextTimeHint->stringValue(), "下次重启：01/30 12:30");
    EXPECT_EQ(panel().timeSlider->numberOfTickMarks(), 25);
    EXPECT_EQ(panel().timeSlider->maxValue(), 47);
}

TEST_F(IntervalTime, StoredValuesAreShownAsTheyAreWithTheSlidersInRangeAndKeptUntilASliderMoves) {
    struct Case {
        int64_t interval, hour, minute;
        double intervalSlider;
        const char* dayLabel;
        double timeSlider;
        const char* timeLabel;
    } cases[] = {
        {14, 7, 45, 14, "2周", 15, "07:45"},             // a minute between the steps is shown as it is
        {14, 7, 29, 14, "2周", 14, "07:29"},
        // Written by other means: the labels show what the schedule uses,
        // only the sliders' positions are limited to their ranges.
        {120, 12, 0, 90, "4个月", 24, "12:00"},
        {100000, 99, -7, 90, "3333个月1周3天", 46, "99:-7"},
        {-3, -5, 75, 5, "0天", 1, "-5:75"},
        {INT64_MAX, INT64_MIN, INT64_MAX, 90, "307445734561825860个月1周", 1,
         "-9223372036854775808:9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLabel);
        writeState([&](core::AppState& s) {
            s = core::AppState{};
            s.restartIntervalDays = c.interval;
            s.restartHour = c.hour;
            s.restartMinute = c.minute;
        });
        launchAndOpen();
        EXPECT_EQ(intervalSlider().doubleValue(), c.intervalSlider);
        EXPECT_EQ(panel().dayLabel->stringValue(), c.dayLabel);
        EXPECT_EQ(panel().timeSlider->doubleValue(), c.timeSlider);
        EXPECT_EQ(panel().timeLabel->stringValue(), c.timeLabel);
        // The file keeps what it holds...
        core::AppState s = saved();
        EXPECT_EQ(s.restartIntervalDays, c.interval);
        EXPECT_EQ(s.restartHour, c.hour);
        EXPECT_EQ(s.restartMinute, c.minute);
        // ...until the user moves a slider.
        moveTo(*panel().timeSlider, 15);
        s = saved();
        EXPECT_EQ(s.restartHour, 7);
        EXPECT_EQ(s.restartMinute, 30);
        EXPECT_EQ(s.restartIntervalDays, c.interval);
        EXPECT_EQ(panel().timeLabel->stringValue(), "07:30");
        EXPECT_EQ(panel().dayLabel->stringValue(), c.dayLabel);   // still the stored interval
        EXPECT_EQ(intervalSlider().doubleValue(), c.intervalSlider);
        apptest::dispose(delegate);
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
    }
}

TEST_F(IntervalTime, ARunningCountdownKeepsRunningAndItsLightHeadsForTheNewTarget) {
    writeRunningCountdown();
    launchAndOpen();
    EXPECT_EQ(calendar().marqueeCells().back()->date, local(2027, 1, 24));
    moveTo(intervalSlider(), 7);
    const core::AppState s = saved();
    // From the start day: 10 January + 7 days is the first restart after now.
    EXPECT_EQ(s.nextRestartTarget, iso(local(2027, 1, 17, 12, 0)));
    EXPECT_EQ(s.countdownActive, true);
    EXPECT_EQ(s.countdownAnchor, iso(local(2027, 1, 15, 14, 37, 40)));
    EXPECT_EQ(s.countdownElapsed, 3.0);
    EXPECT_EQ(calendar().marqueeMode, controls::MonthCalendarView::MarqueeMode::running);
    EXPECT_EQ(calendar().marqueeCells().front()->date, local(2027, 1, 15));
    EXPECT_EQ(calendar().marqueeCells().back()->date, local(2027, 1, 17));
    // 3 s gathered + 12 s since the anchor: 18 steps over 3 cells.
    EXPECT_EQ(calendar().currentLitIndex(), 0);
    EXPECT_EQ(panel().statLabel->stringValue(), "距重启 1 天");
    EXPECT_EQ(panel().topHint->stringValue(), "已启动 · 2027/01/10 开始监测 · 01/17 12:00 自动重启");
    EXPECT_TRUE(calendar().hasTicker());
}

TEST_F(IntervalTime, APickedDayStaysShownWhenTheTimeChanges) {
    launchAndOpen();
    clickDay(local(2027, 2, 3));
    EXPECT_EQ(panel().midDateLabel->stringValue(), "2027/02/03");
    // The calendar shows the picked day's month.
    EXPECT_EQ(calendar().dayCells().front()->date, local(2027, 1, 31));
    moveTo(*panel().timeSlider, 20);
    EXPECT_EQ(calendar().highlightDate(), std::optional<double>(local(2027, 2, 3)));
    EXPECT_EQ(calendar().dayCells().front()->date, local(2027, 1, 31));
    EXPECT_EQ(panel().midDateLabel->stringValue(), "2027/02/03");
    EXPECT_FALSE(saved().scheduleStart.has_value());   // a pick is not saved
}

TEST_F(IntervalTime, MovingASliderRestylesTheCalendarWithoutMakingItAgain) {
    writeRunningCountdown();
    launchAndOpen();
    auto viewsOf = [this] {
        std::vector<const platform::View*> views;
        for (const auto& v : calendar().subviews()) views.push_back(v.get());
        return views;
    };
    const controls::MonthCalendarView* shown = &calendar();
    const auto views = viewsOf();
    const int builds = calendar().buildCount();
    // Each move is one build (the steps are kept), over the same views; the
    // light's range follows the new restart day.
    moveTo(intervalSlider(), 20);
    moveTo(*panel().timeSlider, 30);
    EXPECT_EQ(&calendar(), shown);
    EXPECT_EQ(viewsOf(), views);
    EXPECT_EQ(calendar().buildCount(), builds + 2);
    EXPECT_EQ(calendar().marqueeCells().back()->date, local(2027, 1, 30));
    // A day picked in the next month: the grid moves, the views are new.
    clickDay(local(2027, 2, 3));
    EXPECT_NE(viewsOf(), views);
    EXPECT_EQ(calendar().dayCells().front()->date, local(2027, 1, 31));
}
