// The countdown marquee on the calendar: the range, the lit cell over time,
// its looks, and the 24-per-second timer that runs only while it should.

#include "CalendarFixture.h"

#include "platform/ui/Fields.h"
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using caltest::day;
using controls::MonthCalendarView;
using platform::Color;
using platform::FontWeight;
using Mode = MonthCalendarView::MarqueeMode;

namespace {

using Cal = std::shared_ptr<MonthCalendarView>;

class Marquee : public caltest::CalendarTest {
protected:
    // A calendar of January 2027 in a window; the range starts at `from`
    // and ends `days` - 1 days later.
    Cal running(double from, int days, Mode mode = Mode::running, double elapsed = 0) {
        Cal cal = make(300, today);
        show(cal);
        cal->marqueeMode = mode;
        cal->marqueeFrom = from;
        cal->marqueeTo = platform::dates::Calendar::current().addingDays(from, days - 1).value();
        cal->marqueeAnchor = platform::now();
        cal->marqueeElapsed = elapsed;
        cal->refreshMarquee();
        return cal;
    }
    size_t timers() { return testenv::clock().activeTimers(); }
};

bool isLit(const MonthCalendarView::DayCell& cell) {
    auto bg = cell.view->backgroundColor();
    const Color& b = MonthCalendarView::Pal::bright();
    return bg && bg->r == b.r && bg->g == b.g && bg->b == b.b && cell.view->shadowOpacity() > 0;
}

// Index of the lit cell of the range by its look; -1 when none, -2 when several.
int litByLook(const MonthCalendarView& cal) {
    int found = -1;
    for (const auto& c : cal.marqueeCells())
        if (isLit(*c)) found = found == -1 ? c->idx : -2;
    return found;
}

}  // namespace

TEST_F(Marquee, TheLightMovesOnACellEveryPointEightSecondsAndWrapsAround) {
    Cal cal = running(today, 5);
    ASSERT_EQ(cal->marqueeCells().size(), 5u);
    struct Step {
        double at;   // seconds of running time
        int lit;
    } steps[] = {{0, 0}, {0.5, 0}, {1.0, 1}, {2.0, 2}, {3.5, 4}, {4.5, 0}, {5.0, 1}};
    double t = 0;
    for (const Step& s : steps) {
        testenv::clock().advance(s.at - t);
        t = s.at;
        EXPECT_EQ(litByLook(*cal), s.lit) << "at " << s.at;
        EXPECT_EQ(cal->currentLitIndex(), s.lit) << "at " << s.at;
        ASSERT_TRUE(cal->litCell());
        EXPECT_EQ(cal->litCell()->idx, s.lit);
    }
    // While running the lit cell pulses between 0.8 and 1 with a period of
    // 0.8 s, in step with the clock.
    double lo = 1, hi = 0;
    for (int i = 0; i < 24; ++i) {
        testenv::clock().advance(1.0 / 24);
        double a = cal->litCell()->view->backgroundColor()->a;
        const double t = platform::dates::secondsSinceReferenceDate(platform::now());
        EXPECT_NEAR(a, 0.8 + 0.2 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 0.8)), 1e-6) << "tick " << i;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_GE(lo, 0.8 - 1e-9);
    EXPECT_LT(lo, 0.85);
    EXPECT_GT(hi, 0.95);
    EXPECT_LE(hi, 1.0 + 1e-9);
}

TEST_F(Marquee, PausedWithTwoSecondsGatheredTheThirdCellBreathesInPlace) {
    Cal cal = running(today, 5, Mode::paused, 2.0);
    EXPECT_EQ(litByLook(*cal), 2);
    double lo = 1, hi = 0;
    for (int i = 0; i < 48; ++i) {   // two seconds: more than one breath of 1.3 s
        testenv::clock().advance(1.0 / 24);
        ASSERT_EQ(cal->currentLitIndex(), 2);
        ASSERT_EQ(cal->litCell()->idx, 2);
        const double a = cal->litCell()->view->backgroundColor()->a;
        EXPECT_NEAR(cal->litCell()->view->shadowOpacity(), 0.75 * a, 1e-9);
        EXPECT_EQ(cal->litCell()->label->textColor(), Color::white(a));
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_LT(lo, 0.35);
    EXPECT_GE(lo, 0.3 - 1e-9);
    EXPECT_GT(hi, 0.95);
}

TEST_F(Marquee, UnlitCellsOfTheRangeAreDimBeforeTodayAndBlueFromTodayOn) {
    Cal cal = running(day(2027, 1, 12), 6);   // 12 ... 17 January; today is the 15th
    ASSERT_EQ(cal->marqueeCells().size(), 6u);
    const auto& cells = cal->marqueeCells();
    EXPECT_TRUE(isLit(*cells[0]));
    for (size_t i = 1; i < cells.size(); ++i) {
        const bool past = cells[i]->date < today;
        EXPECT_EQ(cells[i]->view->backgroundColor(),
                  past ? MonthCalendarView::Pal::dim() : MonthCalendarView::Pal::base()) << i;
        EXPECT_EQ(cells[i]->label->textColor(),
                  past ? platform::systemColor(platform::SystemColor::TertiaryLabel) : Color::white(0.85)) << i;
        EXPECT_EQ(cells[i]->label->font().weight(), FontWeight::Medium);
        EXPECT_EQ(cells[i]->view->borderWidth(), 0);   // today's ring goes while in range
    }
    // A cell that the light leaves is dimmed as it was (the first tick
    // after 0.8 s moves it).
    testenv::clock().advance(0.85);
    EXPECT_TRUE(isLit(*cells[1]));
    EXPECT_EQ(cells[0]->view->backgroundColor(), MonthCalendarView::Pal::dim());
    EXPECT_EQ(cells[0]->view->shadowOpacity(), 0);
}

TEST_F(Marquee, SwitchingOffGivesEveryCellItsBuiltLookBackAndStopsTheTimer) {
    Cal cal = running(day(2027, 1, 14), 5);
    EXPECT_TRUE(cal->hasTicker());
    testenv::clock().advance(1.0);
    cal->marqueeMode = Mode::off;
    cal->refreshMarquee();
    EXPECT_FALSE(cal->hasTicker());
    EXPECT_TRUE(cal->marqueeCells().empty());
    EXPECT_FALSE(cal->litCell());
    for (const auto& c : cal->dayCells()) {
        EXPECT_EQ(c->idx, -1);
        EXPECT_EQ(c->view->backgroundColor(), c->baseBG);
        EXPECT_EQ(c->view->borderWidth(), c->baseBorderW);
        EXPECT_EQ(c->view->borderColor(), c->baseBorderC);
        EXPECT_EQ(c->view->shadowOpacity(), 0);
        EXPECT_EQ(c->label->textColor(), c->baseText);
        EXPECT_EQ(c->label->font().weight(), c->baseWeight);
    }
    EXPECT_EQ(cal->dayCells()[19]->view->borderWidth(), 1.5);   // today's ring is back
}

TEST_F(Marquee, ANarrowerRangeReturnsTheCellsThatLeftItToTheirBuiltLook) {
    Cal cal = running(today, 6);
    cal->marqueeTo = day(2027, 1, 16);
    cal->refreshMarquee();
    ASSERT_EQ(cal->marqueeCells().size(), 2u);
    for (const auto& c : cal->dayCells()) {
        const bool inRange = c->date >= today && c->date <= day(2027, 1, 16);
        EXPECT_EQ(c->idx >= 0, inRange);
        if (!inRange) { EXPECT_EQ(c->view->backgroundColor(), c->baseBG); }
    }
}

TEST_F(Marquee, NoRangeNoMarquee) {
    struct Case {
        const char* what;
        std::optional<double> from, to;
    } cases[] = {
        {"restart day before the first day", day(2027, 1, 20), day(2027, 1, 18)},
        {"no restart day", today, std::nullopt},
        {"no first day", std::nullopt, day(2027, 1, 18)},
        {"range outside the shown weeks", day(2027, 6, 1), day(2027, 6, 9)},
    };
    for (const Case& c : cases) {
        Cal cal = make(300, today);
        show(cal);
        cal->marqueeMode = Mode::running;
        cal->marqueeFrom = c.from;
        cal->marqueeTo = c.to;
        cal->refreshMarquee();
        EXPECT_TRUE(cal->marqueeCells().empty()) << c.what;
        EXPECT_FALSE(cal->hasTicker()) << c.what;
        EXPECT_EQ(cal->currentLitIndex(), -1) << c.what;
        for (const auto& cell : cal->dayCells()) EXPECT_EQ(cell->view->backgroundColor(), cell->baseBG) << c.what;
        cal->removeFromSuperview();
    }
}

TEST_F(Marquee, ARangeLongerThanTheShownWeeksRunsOverTheShownCellsOnly) {
    Cal cal = running(day(2027, 1, 10), 200);
    const auto& cells = cal->dayCells();
    // Every shown day from the range's first day on, whatever month it belongs to.
    const auto shownFromTheFirstDay =
        std::count_if(cells.begin(), cells.end(), [](auto& c) { return c->date >= day(2027, 1, 10); });
    ASSERT_GT(shownFromTheFirstDay, 2 * 7);
    EXPECT_EQ(cal->marqueeCells().size(), static_cast<size_t>(shownFromTheFirstDay));
    EXPECT_EQ(cal->marqueeCells().front()->date, day(2027, 1, 10));
    EXPECT_EQ(cal->marqueeCells().back()->date, cells.back()->date);
    const double n = static_cast<double>(cal->marqueeCells().size());
    // The light wraps at the last shown cell.
    testenv::clock().advance(0.8 * n);
    EXPECT_EQ(cal->currentLitIndex(), 0);
}

TEST_F(Marquee, TheTimerRunsOnlyWithTwoCellsAModeAndAWindow) {
    const size_t base = timers();
    // One cell: lit at full alpha, no timer, no pulse.
    Cal one = running(today, 1);
    EXPECT_FALSE(one->hasTicker());
    EXPECT_EQ(timers(), base);
    ASSERT_TRUE(one->litCell());
    testenv::clock().advance(0.5);
    EXPECT_EQ(one->litCell()->view->backgroundColor()->a, 1.0);
    one->removeFromSuperview();

    // Two cells in a window: a timer of 1/24 s in the common modes.
    Cal two = running(today, 2);
    EXPECT_TRUE(two->hasTicker());
    EXPECT_EQ(timers(), base + 1);

    // Out of the window: stopped. Back in: started, and the light jumps to
    // where the running time has taken it meanwhile.
    two->removeFromSuperview();
    EXPECT_FALSE(two->hasTicker());
    EXPECT_EQ(timers(), base);
    testenv::clock().advance(0.9);
    EXPECT_EQ(litByLook(*two), 0);      // nothing moved while away
    show(two);
    EXPECT_TRUE(two->hasTicker());
    testenv::clock().advance(1.0 / 24);
    EXPECT_EQ(litByLook(*two), 1);

    // Built while not in a window (as the panel does): no timer until it enters one.
    Cal fresh = make(300, today);
    fresh->marqueeMode = Mode::paused;
    fresh->marqueeFrom = today;
    fresh->marqueeTo = day(2027, 1, 20);
    fresh->refreshMarquee();
    EXPECT_FALSE(fresh->hasTicker());
    show(fresh);
    EXPECT_TRUE(fresh->hasTicker());

    // A rebuild in the window restarts it over the new cells; the view's end stops it.
    fresh->build();
    EXPECT_TRUE(fresh->hasTicker());
    EXPECT_EQ(fresh->marqueeCells().size(), 6u);
    two->removeFromSuperview();
    fresh->removeFromSuperview();
    fresh.reset();
    two.reset();
    EXPECT_EQ(timers(), base);
}

TEST_F(Marquee, AbsurdElapsedTimesAndAnchorsLightACellOfTheRangeOrNone) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double now = platform::now();
    struct Case {
        const char* what;
        Mode mode;
        double elapsed;
        double anchor;
        int expected;   // -3: any cell of the range
    } cases[] = {
        {"huge elapsed", Mode::running, 1e308, now, -3},
        {"largest double: the steps overflow", Mode::paused, std::numeric_limits<double>::max(), now, -1},
        {"beyond 64-bit steps", Mode::paused, 1e19, now, -3},
        {"negative elapsed", Mode::paused, -4.0, now, 0},   // -5 steps: ((-5 mod 5) + 5) mod 5
        {"negative elapsed, odd", Mode::paused, -1.7, now, 3},
        {"infinite elapsed", Mode::running, inf, now, -1},
        {"minus infinity", Mode::paused, -inf, now, -1},
        {"not a number", Mode::paused, nan, now, -1},
        {"anchor far in the past", Mode::running, 0, -1e300, -3},
        {"anchor in the future", Mode::running, 0, now + 1e9, 0},
    };
    for (const Case& c : cases) {
        Cal cal = running(today, 5, c.mode, c.elapsed);
        cal->marqueeAnchor = c.anchor;
        cal->refreshMarquee();
        testenv::clock().advance(0.5);
        const int idx = cal->currentLitIndex();
        if (c.expected == -3) {
            EXPECT_GE(idx, 0) << c.what;
            EXPECT_LT(idx, 5) << c.what;
            EXPECT_EQ(litByLook(*cal), idx) << c.what;
        } else {
            EXPECT_EQ(idx, c.expected) << c.what;
            EXPECT_EQ(litByLook(*cal), c.expected) << c.what;
        }
        cal->removeFromSuperview();
    }
}
