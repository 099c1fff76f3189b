/*
 * Tests the UTC instant text functions and the local Calendar. isoString writes whole seconds in
 * UTC with a Z suffix. parseIso accepts only that strict shape, plus numeric ±HH:MM offsets, so
 * the round trip pins both to one format. The Calendar tests switch zones through testenv inside
 * the process. They check that Calendar::current follows each switch, that added days keep the
 * wall-clock time across daylight-saving changes, and how skipped and repeated local times
 * resolve. The tests assume the process starts in Asia/Shanghai.
 */
#include "platform/sys/Dates.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dates = platform::dates;
using dates::Calendar;

namespace {

// Records a failure and returns 0 when the text does not parse, so a typo in a case fails loudly
// instead of being silently compared.
double utc(const char* text) {
    const std::optional<double> t = dates::parseIso(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(0);
}

}  // namespace

TEST(InstantText, WritesUtcWholeSeconds) {
    EXPECT_EQ(dates::isoString(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(dates::isoString(1'800'000'000), "2027-01-15T08:00:00Z");
    EXPECT_EQ(dates::isoString(1'800'000'000.999), "2027-01-15T08:00:00Z");  // fraction dropped
    // Fractions are floored, not truncated toward zero: -0.5 lies in the last second of 1969, not
    // at the epoch.
    EXPECT_EQ(dates::isoString(-0.5), "1969-12-31T23:59:59Z");
    EXPECT_EQ(dates::isoString(951'782'400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(dates::isoString(std::nan("")), "");
}

TEST(InstantText, ReadsZAndNumericOffsets) {
    const double t = 1'797'307'200;  // 2026-12-15T04:00:00Z
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2026-12-15T04:00:00Z", t},
        {"2026-12-15T12:00:00+08:00", t},
        {"2026-12-14T22:30:00-05:30", t},
        {"2026-12-15T04:00:00+00:00", t},
        {"2026-12-15T04:00:00-00:00", t},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T23:59:59Z", 1'709'251'199},
    };
    // Offsets are subtracted from the local time: 12:00+08:00, and 22:30-05:30 on the day before,
    // both land on 04:00Z.
    for (const Case& c : cases) {
        const std::optional<double> got = dates::parseIso(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

TEST(InstantText, RejectsEverythingElse) {
    const char* rejects[] = {
        "",
        "2026-12-15T04:00:00.000Z",   // fractional seconds
        "2026-12-15T04:00:00.5+08:00",
        "2026-12-15",                 // a date alone
        "2026-12-15 04:00:00Z",       // a blank for the T
        "2026-12-15T04:00:00",        // no zone
        "2026-12-15T04:00Z",          // no seconds
        "2026-12-15t04:00:00z",       // lower case
        "2026-12-15T04:00:00+0800",   // offset without colon
        "2026-12-15T04:00:00+08",
        "2026-12-15T04:00:00+24:00",
        "2026-12-15T04:00:00+08:60",
        " 2026-12-15T04:00:00Z",
        "2026-12-15T04:00:00Z ",
        "2026-12-15T04:00:00ZZ",
        "+2026-12-15T04:00:00Z",
        "20261-12-15T04:00:00Z",
        "2026-13-01T00:00:00Z",
        "2026-00-01T00:00:00Z",
        "2026-02-29T00:00:00Z",      // not a leap year
        "2026-04-31T00:00:00Z",
        "2026-12-00T00:00:00Z",
        "2026-12-15T24:00:00Z",
        "2026-12-15T04:60:00Z",
        "2026-12-15T04:00:60Z",
        "2026-1-15T04:00:00Z",
        "２０２６-12-15T04:00:00Z",
    };
    // Anything but the exact shape, and any calendar-invalid field such as 29 February in a
    // non-leap year or hour 24, must give no value.
    for (const char* text : rejects) EXPECT_FALSE(dates::parseIso(text).has_value()) << text;
}

TEST(InstantText, RoundTrips) {
    for (double t : {0.0, 1.0, 1'800'000'000.0, 253'402'300'799.0, -86'400.0}) {
        // The optional equals the double only if parsing succeeds and reproduces the whole-second
        // value exactly, negative instants included.
        EXPECT_EQ(dates::parseIso(dates::isoString(t)), t) << t;
    }
}

TEST(LocalCalendar, FollowsTzChangesWithinTheProcess) {
    EXPECT_EQ(Calendar::current().zoneId(), "Asia/Shanghai");
    testenv::setTimeZone("Europe/Berlin");
    EXPECT_EQ(Calendar::current().zoneId(), "Europe/Berlin");
    testenv::setTimeZone("America/New_York");
    EXPECT_EQ(Calendar::current().zoneId(), "America/New_York");
    // A leading colon in the zone setting is accepted and does not appear in the reported zone id.
    testenv::setTimeZone(":Europe/Berlin");
    EXPECT_EQ(Calendar::current().zoneId(), "Europe/Berlin");
}

TEST(LocalCalendar, FieldsStartOfDayAndFormatsInShanghai) {
    const Calendar cal = Calendar::current();
    const double t = utc("2026-12-31T17:05:09Z");  // 2027-01-01 01:05:09 in Shanghai
    EXPECT_EQ(cal.components(t), (dates::LocalDateTime{2027, 1, 1, 1, 5, 9}));
    EXPECT_EQ(cal.startOfDay(t), utc("2026-12-31T16:00:00Z"));
    // Shanghai is UTC+8 with no daylight saving, so 17:05:09Z is already 1 January locally, and
    // 23:30 that local day is 15:30Z the same date.
    EXPECT_EQ(cal.settingHourMinute(t, 23, 30), utc("2027-01-01T15:30:00Z"));
    EXPECT_EQ(cal.instant(2027, 1, 1, 1, 5, 9), t);
    EXPECT_EQ(cal.formatYearMonthDay(t), "2027/01/01");
    EXPECT_EQ(cal.formatMonthDay(t), "01/01");
    EXPECT_EQ(cal.formatMonthDayTime(t), "01/01 01:05");
    EXPECT_EQ(cal.formatMonthDayTime(utc("2026-12-15T15:59:00Z")), "12/15 23:59");
    EXPECT_EQ(cal.addingDays(t, 31), utc("2027-01-31T17:05:09Z"));
}

TEST(LocalCalendar, RejectsTimesOutOfRange) {
    const Calendar cal = Calendar::current();
    const double t = utc("2026-12-15T04:00:00Z");
    // Out-of-range hours, minutes and dates, and a day count too large to form an instant, give an
    // empty optional rather than a wrapped value.
    EXPECT_FALSE(cal.settingHourMinute(t, 24, 0));
    EXPECT_FALSE(cal.settingHourMinute(t, 25, 0));
    EXPECT_FALSE(cal.settingHourMinute(t, -1, 0));
    EXPECT_FALSE(cal.settingHourMinute(t, 12, 60));
    EXPECT_FALSE(cal.instant(2026, 2, 30));
    EXPECT_FALSE(cal.addingDays(t, 5'000'000'000LL));
}

// Calendar days across daylight-saving changes keep the wall-clock time.
TEST(LocalCalendar, DaysAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* from;        // UTC
        int64_t days;
        const char* expected;    // UTC
    } cases[] = {
        // Berlin: 29 March 2026 has 23 hours, 25 October 2026 has 25.
        {"Europe/Berlin", "2026-03-28T11:00:00Z", 1, "2026-03-29T10:00:00Z"},
        {"Europe/Berlin", "2026-10-24T10:00:00Z", 1, "2026-10-25T11:00:00Z"},
        {"Europe/Berlin", "2026-03-29T10:00:00Z", -1, "2026-03-28T11:00:00Z"},
        {"Europe/Berlin", "2026-03-01T11:00:00Z", 14 * 5, "2026-05-10T10:00:00Z"},
        // New York: 8 March 2026 has 23 hours, 1 November 2026 has 25.
        {"America/New_York", "2026-03-07T17:00:00Z", 1, "2026-03-08T16:00:00Z"},
        {"America/New_York", "2026-10-31T16:00:00Z", 1, "2026-11-01T17:00:00Z"},
    };
    for (const Case& c : cases) {
        testenv::setTimeZone(c.zone);
        // The wall-clock time is kept, so across the spring change the UTC result is an hour
        // earlier: 12:00 CET on 28 March is 11:00Z, and 12:00 CEST on 29 March is 10:00Z.
        EXPECT_EQ(Calendar::current().addingDays(utc(c.from), c.days), utc(c.expected))
            << c.zone << " " << c.from << " + " << c.days;
    }
}

TEST(LocalCalendar, SkippedAndRepeatedWallTimes) {
    struct Case {
        const char* zone;
        const char* day;         // any instant of the local day, UTC
        int hour, minute;
        const char* expected;    // UTC
    } cases[] = {
        // Skipped: resolved to the moment after the gap.
        {"Europe/Berlin", "2026-03-29T10:00:00Z", 2, 30, "2026-03-29T01:30:00Z"},
        {"America/New_York", "2026-03-08T16:00:00Z", 2, 30, "2026-03-08T07:30:00Z"},
        // Repeated: the first occurrence.
        {"Europe/Berlin", "2026-10-25T11:00:00Z", 2, 30, "2026-10-25T00:30:00Z"},
        {"America/New_York", "2026-11-01T17:00:00Z", 1, 30, "2026-11-01T05:30:00Z"},
        // Start of a 23-hour day.
        {"Europe/Berlin", "2026-03-29T20:00:00Z", 0, 0, "2026-03-28T23:00:00Z"},
    };
    for (const Case& c : cases) {
        testenv::setTimeZone(c.zone);
        // Berlin's 02:30 on 29 March does not exist and resolves to 01:30Z, which is 03:30 CEST.
        // The repeated 02:30 on 25 October takes its CEST reading, 00:30Z.
        EXPECT_EQ(Calendar::current().settingHourMinute(utc(c.day), c.hour, c.minute), utc(c.expected))
            << c.zone << " " << c.day;
    }
    testenv::setTimeZone("Europe/Berlin");
    // startOfDay follows the real local midnight: 23:00Z the day before in spring and 22:00Z in
    // autumn.
    EXPECT_EQ(Calendar::current().startOfDay(utc("2026-03-29T20:00:00Z")), utc("2026-03-28T23:00:00Z"));
    EXPECT_EQ(Calendar::current().startOfDay(utc("2026-10-25T20:00:00Z")), utc("2026-10-24T22:00:00Z"));
}
