// The month calendar: its height search, rows and headers, the looks of the
// day cells, taps, paging and when it rebuilds.

#include "CalendarFixture.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/SystemColors.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using caltest::day;
using controls::MonthCalendarView;
using platform::Color;
using platform::FontWeight;
using platform::nearlyEqual;
using platform::SystemColor;
using platform::systemColor;

namespace {

using Cal = std::shared_ptr<MonthCalendarView>;

class MonthCalendar : public caltest::CalendarTest {};

// The month header rows: their titles, and their separators.
std::vector<std::string> headerTitles(const MonthCalendarView& cal) {
    std::vector<std::string> titles;
    const auto& views = cal.subviews();
    for (size_t i = 0; i + 1 < views.size(); ++i)
        if (dynamic_cast<platform::Box*>(views[i + 1].get()))
            titles.push_back(static_cast<platform::TextField&>(*views[i]).stringValue());
    return titles;
}

std::vector<platform::Box*> separators(const MonthCalendarView& cal) {
    std::vector<platform::Box*> boxes;
    for (const auto& v : cal.subviews())
        if (auto* b = dynamic_cast<platform::Box*>(v.get())) boxes.push_back(b);
    return boxes;
}

platform::Button& navButton(const MonthCalendarView& cal, int i) {
    return static_cast<platform::Button&>(*cal.subviews()[static_cast<size_t>(i)]);
}
std::string navTitle(const MonthCalendarView& cal) {
    return static_cast<platform::TextField&>(*cal.subviews()[2]).stringValue();
}

const MonthCalendarView::DayCell* cellOf(const MonthCalendarView& cal, double date) {
    for (const auto& c : cal.dayCells())
        if (c->date == date) return c.get();
    return nullptr;
}

// The cell's tap target (a transparent button above its label), if any.
platform::Button* tapTarget(const MonthCalendarView::DayCell& cell) {
    for (const auto& v : cell.view->subviews())
        if (auto* b = dynamic_cast<platform::Button*>(v.get())) return b;
    return nullptr;
}

// The quaternary label colour with its alpha set to `alpha` (not scaled by it).
Color quaternary(double alpha) { return systemColor(SystemColor::QuaternaryLabel).withAlpha(alpha); }

}  // namespace

TEST_F(MonthCalendar, FillHeightChoosesTheMostWeeksWhoseRowsFit) {
    // September 2024: 30 days, the 1st a Sunday.
    struct Case {
        double fill;
        int rows;
        double rowH;
        double height;
        std::vector<std::string> headers;
    } cases[] = {
        {160, 4, 30, 160, {}},                          // 5 weeks would leave rows of at most 24
        {400, 12, 27, 400, {"2024年10月", "2024年11月"}},
        {180, 4, 34, 176, {}},                          // nothing fits: 4 rows, lowered to 34
        {250, 7, (250 - 40 - 18) / 7.0, 250, {"2024年10月"}},   // 8 weeks: rows of 24
    };
    for (const Case& c : cases) {
        Cal cal = make(c.fill, day(2024, 9, 10));
        EXPECT_EQ(cal->weekRows(), c.rows) << c.fill;
        EXPECT_TRUE(nearlyEqual(cal->weekRowHeight(), c.rowH)) << c.fill << ": " << cal->weekRowHeight();
        EXPECT_TRUE(nearlyEqual(cal->frame().height(), c.height)) << c.fill << ": " << cal->frame().height();
        EXPECT_EQ(headerTitles(*cal), c.headers) << c.fill;
        EXPECT_EQ(cal->dayCells().size(), static_cast<size_t>(7 * c.rows));
        EXPECT_EQ(cal->dayCells().front()->date, day(2024, 9, 1));
    }
}

TEST_F(MonthCalendar, TheLeastHeightGivesFourRowsOfThirtyWhateverTheMonth) {
    for (int m = 1; m <= 12; ++m) {
        Cal cal = make(160, day(2025, m, 20));
        EXPECT_EQ(cal->weekRows(), 4) << m;
        EXPECT_TRUE(nearlyEqual(cal->weekRowHeight(), 30)) << m;
        EXPECT_TRUE(nearlyEqual(cal->frame().height(), 160)) << m;
        EXPECT_TRUE(separators(*cal).empty()) << m;
    }
}

TEST_F(MonthCalendar, AMonthHeaderStandsDirectlyAboveTheWeekHoldingTheFirst) {
    Cal cal = make(400, day(2024, 9, 1));
    const double W = cal->bounds().width();
    auto boxes = separators(*cal);
    ASSERT_EQ(boxes.size(), 2u);
    for (auto* b : boxes) {
        EXPECT_TRUE(nearlyEqual(b->frame().x(), 74));
        EXPECT_TRUE(nearlyEqual(b->frame().width(), W - 78));
    }
    // The week of 29 September holds 1 October; its row's top is the
    // header's bottom.
    const auto* sep29 = cellOf(*cal, day(2024, 9, 29));
    ASSERT_TRUE(sep29);
    double rowTop = sep29->view->frame().midY() + cal->weekRowHeight() / 2;
    double headerBottom = boxes[0]->frame().midY() - MonthCalendarView::sepH / 2;
    EXPECT_EQ(headerTitles(*cal)[0], "2024年10月");
    EXPECT_TRUE(nearlyEqual(rowTop, headerBottom)) << rowTop << " " << headerBottom;
    // The cells keep 6 points of their column and row.
    EXPECT_TRUE(nearlyEqual(sep29->view->frame().width(), 36 - 6));
    EXPECT_TRUE(nearlyEqual(sep29->view->frame().height(), 27 - 6));
}

TEST_F(MonthCalendar, AFirstThatIsNoSundayOpensWithThePreviousMonthsDaysWithoutAHeader) {
    // 1 October 2024 is a Tuesday: the grid opens on Sunday 29 September.
    Cal cal = make(400, day(2024, 10, 15));
    EXPECT_EQ(cal->dayCells().front()->date, day(2024, 9, 29));
    auto headers = headerTitles(*cal);
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front(), "2024年11月");
    const double expected = MonthCalendarView::navH + MonthCalendarView::headH +
                            MonthCalendarView::sepH * double(headers.size()) +
                            cal->weekRows() * cal->weekRowHeight();
    EXPECT_TRUE(nearlyEqual(cal->frame().height(), expected));
    EXPECT_EQ(navTitle(*cal), "2024年10月");
    // The weekday header begins with Sunday.
    EXPECT_EQ(static_cast<platform::TextField&>(*cal->subviews()[3]).stringValue(), "日");
    EXPECT_EQ(static_cast<platform::TextField&>(*cal->subviews()[9]).stringValue(), "六");
}

TEST_F(MonthCalendar, DayCellsLookPastTodayPickedInMonthOrLater) {
    // Today is 15 January 2027; 20 January is picked.
    Cal cal = make(300, today, day(2027, 1, 20));
    struct Case {
        double date;
        std::optional<Color> fill;
        double borderWidth;
        Color text;
        FontWeight weight;
        bool tappable;
    } cases[] = {
        {day(2027, 1, 14), quaternary(0.35), 0, systemColor(SystemColor::TertiaryLabel), FontWeight::Regular, false},
        {day(2026, 12, 27), quaternary(0.35), 0, systemColor(SystemColor::TertiaryLabel), FontWeight::Regular, false},
        {day(2027, 1, 20), systemColor(SystemColor::Label), 0, Color::black(), FontWeight::Bold, true},
        {day(2027, 1, 15), std::nullopt, 1.5, systemColor(SystemColor::Label), FontWeight::Medium, true},
        {day(2027, 1, 16), quaternary(0.5), 0, systemColor(SystemColor::Label), FontWeight::Regular, true},
        {day(2027, 2, 3), quaternary(0.2), 0, systemColor(SystemColor::SecondaryLabel), FontWeight::Regular, true},
    };
    for (const Case& c : cases) {
        const auto* cell = cellOf(*cal, c.date);
        ASSERT_TRUE(cell) << platform::dates::isoString(c.date);
        EXPECT_EQ(cell->view->backgroundColor(), c.fill) << platform::dates::isoString(c.date);
        EXPECT_EQ(cell->view->borderWidth(), c.borderWidth);
        EXPECT_EQ(cell->label->textColor(), c.text);
        EXPECT_EQ(cell->label->font().weight(), c.weight);
        EXPECT_EQ(cell->view->cornerRadius(), 6);
        EXPECT_EQ(tapTarget(*cell) != nullptr, c.tappable);
        // The base look is remembered as laid out.
        EXPECT_EQ(cell->baseBG, c.fill);
        EXPECT_EQ(cell->baseText, c.text);
        EXPECT_EQ(cell->baseWeight, c.weight);
        EXPECT_EQ(cell->idx, -1);
    }
    EXPECT_EQ(cellOf(*cal, day(2027, 1, 15))->view->borderColor(), systemColor(SystemColor::SecondaryLabel));
    // Tap targets from today on, in date order.
    ASSERT_FALSE(cal->tapDates().empty());
    EXPECT_EQ(cal->tapDates().front(), today);
}

// The picked day is filled with the label colour, its number bold and black
// (the dark appearance's label colour is near white).
TEST_F(MonthCalendar, APickedDayInThePastLooksPastAndAPickedTodayIsFilledWithoutTheRing) {
    Cal past = make(300, today, day(2027, 1, 3));
    const auto* third = cellOf(*past, day(2027, 1, 3));
    EXPECT_EQ(third->view->backgroundColor(), quaternary(0.35));
    EXPECT_EQ(tapTarget(*third), nullptr);

    Cal picked = make(300, today, today + 3600 * 5);   // any instant of the day
    const auto* t = cellOf(*picked, today);
    EXPECT_EQ(t->view->backgroundColor(), systemColor(SystemColor::Label));
    EXPECT_EQ(t->view->borderWidth(), 0);
    EXPECT_EQ(t->label->textColor(), Color::black());
    EXPECT_EQ(t->label->font().weight(), FontWeight::Bold);
}

TEST_F(MonthCalendar, ATapReportsItsDayOnlyFromTodayOnAndMovesNoHighlight) {
    Cal cal = make(300, today);
    show(cal);
    std::vector<double> reported;
    cal->onSelectDate = [&](double d) { reported.push_back(d); };

    auto clickDay = [&](double date) {
        const auto* cell = cellOf(*cal, date);
        ASSERT_TRUE(cell);
        uitest::click(*cell->view, {cell->view->bounds().midX(), cell->view->bounds().midY()});
    };
    clickDay(day(2027, 1, 20));
    clickDay(day(2027, 1, 10));   // before today: refused
    clickDay(today);
    clickDay(day(2027, 2, 2));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], day(2027, 1, 20));
    EXPECT_EQ(reported[1], today);
    EXPECT_EQ(reported[2], day(2027, 2, 2));
    // The view leaves the highlight to its owner.
    EXPECT_FALSE(cal->highlightDate().has_value());
    EXPECT_EQ(cellOf(*cal, day(2027, 1, 20))->view->backgroundColor(), quaternary(0.5));

    // Tags outside the targets, or no handler, do nothing.
    cal->cellTapped(-1);
    cal->cellTapped(static_cast<int>(cal->tapDates().size()));
    EXPECT_EQ(reported.size(), 3u);
    cal->onSelectDate = nullptr;
    cal->cellTapped(0);
}

TEST_F(MonthCalendar, PagingNeverSkipsAMonthAndNeverGoesBeforeTheCurrentOne) {
    struct Case {
        double shown;
        bool forward;
        const char* title;
    } cases[] = {
        {day(2027, 1, 31), true, "2027年2月"},
        {day(2027, 3, 31), true, "2027年4月"},
        {day(2027, 12, 5), true, "2028年1月"},
        {day(2028, 1, 31), false, "2027年12月"},
        {day(2027, 3, 31), false, "2027年2月"},
        // A later day of the current month: its month is the current one.
        {day(2027, 1, 31), false, "2027年1月"},
    };
    for (const Case& c : cases) {
        Cal cal = make(200, c.shown);
        show(cal);
        if (c.forward)
            cal->nextMonth();
        else
            cal->prevMonth();
        testenv::clock().runPending();   // the rebuild comes on the next turn of the loop
        EXPECT_EQ(navTitle(*cal), c.title) << c.title;
        cal->removeFromSuperview();
    }

    // On the current month "‹" is disabled and "›" is not; a month later both work.
    Cal cal = make(200, today);
    show(cal);
    EXPECT_FALSE(navButton(*cal, 0).isEnabled());
    EXPECT_TRUE(navButton(*cal, 1).isEnabled());
    uitest::click(navButton(*cal, 1), {14, 10});
    testenv::clock().runPending();
    EXPECT_EQ(navTitle(*cal), "2027年2月");
    EXPECT_TRUE(navButton(*cal, 0).isEnabled());
    uitest::click(navButton(*cal, 0), {14, 10});
    testenv::clock().runPending();
    EXPECT_EQ(navTitle(*cal), "2027年1月");
    EXPECT_FALSE(navButton(*cal, 0).isEnabled());
    // An earlier month can be shown by the owner, but not paged back from.
    Cal old = make(200, day(2026, 6, 1));
    EXPECT_FALSE(navButton(*old, 0).isEnabled());
    old->prevMonth();
    EXPECT_EQ(old->displayMonth(), day(2026, 6, 1));
}

// Clicks on "‹" that arrive before the loop comes round all reach the button
// as the last build left it, enabled: paging stops at the current month all
// the same.
TEST_F(MonthCalendar, ClicksQueuedInOneTurnStopPagingAtTheCurrentMonth) {
    for (int clicks : {2, 4, 7}) {
        Cal cal = make(200, day(2027, 4, 10));
        show(cal);
        for (int i = 0; i < clicks; ++i) uitest::click(navButton(*cal, 0), {14, 10});
        testenv::clock().runPending();
        EXPECT_EQ(navTitle(*cal), clicks == 2 ? "2027年2月" : "2027年1月") << clicks;
        EXPECT_EQ(MonthCalendarView::startOfMonth(cal->displayMonth()),
                  clicks == 2 ? day(2027, 2, 1) : day(2027, 1, 1)) << clicks;
        EXPECT_EQ(navButton(*cal, 0).isEnabled(), clicks == 2) << clicks;
        // No past day of the current month can be picked.
        EXPECT_EQ(cal->tapDates().front(), clicks == 2 ? day(2027, 1, 31) : today) << clicks;
        cal->removeFromSuperview();
    }
}

TEST_F(MonthCalendar, AssignmentsRebuildOnlyInASuperviewAndNotWhileSuppressed) {
    Cal cal = make(200, today);
    auto firstCell = cal->dayCells().front();
    cal->setHighlightDate(day(2027, 1, 20));
    cal->setDisplayMonth(day(2027, 5, 1));
    EXPECT_EQ(cal->dayCells().front(), firstCell);   // no superview: nothing rebuilt

    show(cal);
    cal->suppressRebuild = true;
    cal->setDisplayMonth(day(2027, 3, 1));
    cal->setHighlightDate(day(2027, 3, 9));
    EXPECT_EQ(cal->dayCells().front(), firstCell);
    cal->suppressRebuild = false;                    // clearing it rebuilds nothing either
    EXPECT_EQ(cal->dayCells().front(), firstCell);
    cal->build();
    EXPECT_EQ(navTitle(*cal), "2027年3月");
    EXPECT_EQ(cellOf(*cal, day(2027, 3, 9))->view->backgroundColor(), systemColor(SystemColor::Label));

    // In a superview, every assignment asks for a rebuild, even of the same
    // value; the requests of one turn of the loop give one build, on the next.
    const int builds = cal->buildCount();
    cal->setHighlightDate(day(2027, 3, 9));
    EXPECT_EQ(cal->buildCount(), builds);
    testenv::clock().runPending();
    EXPECT_EQ(cal->buildCount(), builds + 1);
    cal->setDisplayMonth(day(2027, 4, 1));
    cal->setHighlightDate(day(2027, 4, 9));
    cal->setHighlightDate(day(2027, 4, 10));
    testenv::clock().runPending();
    EXPECT_EQ(cal->buildCount(), builds + 2);
    EXPECT_EQ(navTitle(*cal), "2027年4月");
    EXPECT_EQ(cellOf(*cal, day(2027, 4, 10))->view->backgroundColor(), systemColor(SystemColor::Label));
    // An explicit build answers the requests made before it.
    cal->setDisplayMonth(day(2027, 5, 1));
    cal->build();
    testenv::clock().runPending();
    EXPECT_EQ(cal->buildCount(), builds + 3);
    EXPECT_EQ(navTitle(*cal), "2027年5月");
    // Out of its superview before its turn came: nothing is built.
    cal->setDisplayMonth(day(2027, 6, 1));
    cal->removeFromSuperview();
    testenv::clock().runPending();
    EXPECT_EQ(cal->buildCount(), builds + 3);
}

TEST_F(MonthCalendar, ANewHighlightKeepsTheViewsAndANewGridReplacesThem) {
    auto viewsOf = [](const MonthCalendarView& cal) {
        std::vector<const platform::View*> views;
        for (const auto& v : cal.subviews()) views.push_back(v.get());
        for (const auto& c : cal.dayCells()) views.push_back(c->label.get());
        return views;
    };
    struct Case {
        const char* what;
        std::function<void(MonthCalendarView&)> change;
        bool keepsViews;
    } cases[] = {
        {"another day picked", [](MonthCalendarView& c) { c.setHighlightDate(day(2027, 1, 22)); }, true},
        {"the pick cleared", [](MonthCalendarView& c) { c.setHighlightDate(std::nullopt); }, true},
        {"a day of a later month", [](MonthCalendarView& c) { c.setHighlightDate(day(2027, 3, 3)); }, true},
        {"another month", [](MonthCalendarView& c) { c.setDisplayMonth(day(2027, 2, 1)); }, false},
        {"another fill height", [](MonthCalendarView& c) { c.fillHeight = 200; c.build(); }, false},
        {"another width",
         [](MonthCalendarView& c) { c.setFrameSize({caltest::COLUMN_W + 30, c.frame().height()}); c.build(); },
         false},
        {"the next day", [](MonthCalendarView& c) { testenv::clock().advance(86400); c.build(); }, false},
    };
    const double start = platform::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cal cal = make(400, today, day(2027, 1, 20));
        show(cal);
        const auto before = viewsOf(*cal);
        c.change(*cal);
        testenv::clock().runPending();
        EXPECT_EQ(viewsOf(*cal) == before, c.keepsViews);
        // Whichever way it went, the calendar looks as one built afresh.
        Cal fresh = make(cal->fillHeight, cal->displayMonth(), cal->highlightDate());
        fresh->setFrameSize({cal->frame().width(), fresh->frame().height()});
        fresh->build();
        EXPECT_EQ(cal->frame().height(), fresh->frame().height());
        EXPECT_EQ(cal->tapDates(), fresh->tapDates());
        ASSERT_EQ(cal->dayCells().size(), fresh->dayCells().size());
        for (size_t i = 0; i < fresh->dayCells().size(); ++i) {
            const MonthCalendarView::DayCell& a = *cal->dayCells()[i];
            const MonthCalendarView::DayCell& b = *fresh->dayCells()[i];
            EXPECT_EQ(a.date, b.date) << i;
            EXPECT_EQ(a.baseBG, b.baseBG) << i;
            EXPECT_EQ(a.baseBorderW, b.baseBorderW) << i;
            EXPECT_EQ(a.baseBorderC, b.baseBorderC) << i;
            EXPECT_EQ(a.baseText, b.baseText) << i;
            EXPECT_EQ(a.baseWeight, b.baseWeight) << i;
            EXPECT_EQ(a.view->backgroundColor(), b.view->backgroundColor()) << i;
            EXPECT_EQ(a.view->borderWidth(), b.view->borderWidth()) << i;
            EXPECT_EQ(a.label->textColor(), b.label->textColor()) << i;
            EXPECT_EQ(a.label->font(), b.label->font()) << i;
        }
        cal->removeFromSuperview();
        testenv::clock().setWallClock(start);
    }
}
