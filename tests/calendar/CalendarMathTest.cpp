// The local calendar's weekday and month arithmetic, in zones with and
// without daylight-saving changes.

#include "platform/sys/Dates.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dates = platform::dates;
using dates::Calendar;
using dates::LocalDateTime;

TEST(CalendarMath, ReferenceDateIsTheFirstSecondOf2001InUtc) {
    EXPECT_EQ(dates::REFERENCE_DATE, dates::parseIso("2001-01-01T00:00:00Z").value());
    EXPECT_EQ(dates::secondsSinceReferenceDate(dates::REFERENCE_DATE + 86400), 86400);
}

TEST(CalendarMath, WeekdayCountsFromSundayInTheLocalZone) {
    struct Case {
        const char* zone;
        const char* instant;
        int weekday;
    } cases[] = {
        {"Asia/Shanghai", "2024-09-01T00:00:00+08:00", 1},   // a Sunday
        {"Asia/Shanghai", "2024-09-02T12:00:00+08:00", 2},
        {"Asia/Shanghai", "2024-09-07T23:59:59+08:00", 7},   // Saturday's last second
        {"Asia/Shanghai", "2024-09-07T16:00:00Z", 1},        // Sunday 00:00 in Shanghai, Saturday in UTC
        {"America/New_York", "2024-09-08T03:00:00Z", 7},     // still Saturday evening there
        {"America/New_York", "2024-03-10T07:30:00Z", 1},     // the spring-forward Sunday, 03:30 EDT
        {"Pacific/Apia", "2011-12-31T12:00:00+14:00", 7},    // the day after the skipped 30 December
    };
    for (const Case& c : cases) {
        testenv::setTimeZone(c.zone);
        EXPECT_EQ(Calendar::current().weekday(dates::parseIso(c.instant).value()), c.weekday)
            << c.zone << " " << c.instant;
    }
}

TEST(CalendarMath, AddingMonthsClampsTheDayAndKeepsTheWallClock) {
    struct Case {
        const char* zone;
        LocalDateTime from;
        int64_t months;
        LocalDateTime to;
    } cases[] = {
        {"Asia/Shanghai", {2025, 1, 31, 0, 0, 0}, 1, {2025, 2, 28, 0, 0, 0}},    // never skips February
        {"Asia/Shanghai", {2024, 1, 31, 9, 15, 0}, 1, {2024, 2, 29, 9, 15, 0}},  // leap year
        {"Asia/Shanghai", {2024, 12, 1, 0, 0, 0}, 1, {2025, 1, 1, 0, 0, 0}},     // into the next year
        {"Asia/Shanghai", {2025, 1, 15, 0, 0, 0}, -1, {2024, 12, 15, 0, 0, 0}},  // back a year
        {"Asia/Shanghai", {2024, 3, 31, 0, 0, 0}, -1, {2024, 2, 29, 0, 0, 0}},
        {"Asia/Shanghai", {2024, 8, 31, 0, 0, 0}, 13, {2025, 9, 30, 0, 0, 0}},
        {"Asia/Shanghai", {2024, 5, 10, 0, 0, 0}, 0, {2024, 5, 10, 0, 0, 0}},
        // Across a daylight-saving change: midnight stays midnight.
        {"Europe/Berlin", {2024, 3, 1, 0, 0, 0}, 1, {2024, 4, 1, 0, 0, 0}},
        {"Europe/Berlin", {2024, 10, 15, 0, 0, 0}, 1, {2024, 11, 15, 0, 0, 0}},
        {"America/New_York", {2024, 2, 10, 2, 30, 0}, 1, {2024, 3, 10, 3, 30, 0}},  // 02:30 skipped there
    };
    for (const Case& c : cases) {
        testenv::setTimeZone(c.zone);
        const Calendar cal = Calendar::current();
        const double from = cal.instant(c.from.year, c.from.month, c.from.day, c.from.hour, c.from.minute).value();
        const std::optional<double> to = cal.addingMonths(from, c.months);
        ASSERT_TRUE(to.has_value()) << c.zone << " " << c.months;
        EXPECT_EQ(cal.components(*to), c.to) << c.zone << " " << c.from.year << "-" << c.from.month << "-"
                                             << c.from.day << " + " << c.months;
    }
}

TEST(CalendarMath, AddingMonthsOutsideTheRangeGivesNothing) {
    const Calendar cal = Calendar::current();
    const double t = 1'800'000'000;
    EXPECT_FALSE(cal.addingMonths(t, 2'000'000'000).has_value());
    EXPECT_FALSE(cal.addingMonths(t, INT64_MIN).has_value());
}
