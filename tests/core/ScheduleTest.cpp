/*
 * Tests how AppState computes the next restart target, and the texts and colours it derives from
 * its fields. With a parsable schedule start, recomputeNextCheck steps from the start's local day
 * in whole intervals until it reaches the first restart time not before now. Without one, it takes
 * the last restart, or now, plus the interval, then moves to the first restart time not earlier.
 * The helpers build states holding only the three schedule fields and read the stored target back
 * as an instant. The testenv clock and zone define now and local time; most cases assume
 * Asia/Shanghai and a now on 15 January 2027.
 */
#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Files.h"
#include "platform/ui/SystemColors.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dates = platform::dates;
using core::AppState;
using platform::Color;

namespace {

constexpr double DAY = 86400;

double utc(const std::string& text) {
    const std::optional<double> t = dates::parseIso(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(0);
}

// Local wall-clock time in the current zone.
double local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // value() throws if the date cannot be formed, so a bad literal aborts the test.
    return dates::Calendar::current().instant(y, mo, d, h, mi, s).value();
}

void setNow(double t) { testenv::clock().setWallClock(t); }

AppState plan(int64_t interval, int64_t hour, int64_t minute) {
    AppState s;
    s.restartIntervalDays = interval;
    s.restartHour = hour;
    s.restartMinute = minute;
    return s;
}

// An absent target reads as the empty string, which does not parse, so utc records a failure and
// returns 0.
double target(const AppState& s) { return utc(s.nextRestartTarget.value_or("")); }

}  // namespace

// --- With a schedule start -------------------------------------------------

TEST(RecomputeNextCheck, StartTodayKeepsTodayUpToTheRestartTimeInclusive) {
    struct Case {
        int h, m, s;
        double expected;
    } cases[] = {
        {0, 0, 0, local(2027, 1, 15, 12)},
        {11, 59, 59, local(2027, 1, 15, 12)},
        {12, 0, 0, local(2027, 1, 15, 12)},   // equal to now is kept
        {12, 0, 1, local(2027, 1, 29, 12)},
        {23, 59, 59, local(2027, 1, 29, 12)},
    };
    // Start is midnight today, the interval 14 days, the restart 12:00. Today's 12:00 is kept
    // while now is at or before it; one second later a 14-day step gives 29 January.
    for (const Case& c : cases) {
        setNow(local(2027, 1, 15, c.h, c.m, c.s));
        AppState s = plan(14, 12, 0);
        s.scheduleStart = dates::isoString(local(2027, 1, 15));
        s.recomputeNextCheck();
        EXPECT_EQ(target(s), c.expected) << c.h << ":" << c.m << ":" << c.s;
        s.recomputeNextCheck(true);  // fromNow plays no part here
        EXPECT_EQ(target(s), c.expected);
    }
}

TEST(RecomputeNextCheck, StartInTheFutureGivesThatDay) {
    AppState s = plan(14, 4, 30);
    // Any time of the start day counts as that day.
    s.scheduleStart = dates::isoString(platform::now() + 40 * DAY + 3600);
    s.recomputeNextCheck();
    // Now plus 40 days and an hour falls on 24 February; only the local day counts, and 04:30 is
    // set on it.
    EXPECT_EQ(target(s), local(2027, 2, 24, 4, 30));
}

TEST(RecomputeNextCheck, StartLongAgoStepsWholeIntervals) {
    // Asia/Shanghai has no daylight-saving time: days are 86400 s.
    const double start = local(2024, 4, 21);  // 999 days before 2027-01-15
    setNow(local(2027, 1, 15, 16));
    AppState s = plan(14, 4, 0);
    s.scheduleStart = dates::isoString(start);
    s.recomputeNextCheck();
    const double t = target(s);
    const double days = (t - (start + 4 * 3600)) / DAY;
    EXPECT_EQ(std::fmod(days, 14.0), 0.0);
    EXPECT_GE(t, platform::now());
    EXPECT_LT(t - 14 * DAY, platform::now());
    // Day 999 at 04:00 is before now (16:00 that day), and 999 / 14 is about 71.4, so 72 steps
    // give day 1008, which is 24 January.
    EXPECT_EQ(t, local(2027, 1, 24, 4));  // day 1008 = 14 * 72 after the start
}

TEST(RecomputeNextCheck, IntervalZeroOrNegativeStopsAfterTenThousandSteps) {
    const double start = local(2026, 12, 1);
    struct Case {
        int64_t interval;
        double expected;
    } cases[] = {
        {0, local(2026, 12, 1, 4)},
        {-1, local(2026, 12, 1, 4) - 10000 * DAY},
        {-2, local(2026, 12, 1, 4) - 20000 * DAY},
    };
    // An interval of 0 never advances and a negative one steps backwards, so only the 10000-step
    // cap ends the loop: -1 lands 10000 days before the start and -2 lands 20000 days before it.
    // The past target gives the same text menuCountdownDesc shows for any target at or before now.
    for (const Case& c : cases) {
        AppState s = plan(c.interval, 4, 0);
        s.enabled = true;
        s.scheduleStart = dates::isoString(start);
        s.recomputeNextCheck();
        EXPECT_EQ(target(s), c.expected) << c.interval;
        EXPECT_EQ(s.menuCountdownDesc(), "即将重启");
    }
    // 10000 steps of one day do not reach now from 100 years back.
    AppState s = plan(1, 4, 0);
    s.scheduleStart = dates::isoString(local(1927, 1, 1));
    s.recomputeNextCheck();
    // From 1927 in one-day steps, the cap stops the loop 10000 days after the start, long before
    // now.
    EXPECT_EQ(dates::Calendar::current().formatYearMonthDay(target(s)), "1954/05/19");
}

TEST(RecomputeNextCheck, RestartTimeThatCannotBeFormedUsesTheDayItself) {
    // Hour 25: each day's "restart time" is its midnight.
    AppState s = plan(14, 25, 0);
    s.scheduleStart = dates::isoString(local(2027, 1, 10, 9));
    s.recomputeNextCheck();
    // Hour 25 cannot form a time, so each candidate is its day's local midnight: 10 January has
    // passed, and one step gives 24 January.
    EXPECT_EQ(target(s), local(2027, 1, 24));
    // Without a start, the target is base + interval itself.
    AppState t = plan(2, 12, 60);
    t.recomputeNextCheck(true);
    // Minute 60 is also invalid; without a start, the target is then exactly now plus 2 days.
    EXPECT_EQ(target(t), platform::now() + 2 * DAY);
}

// --- Without a schedule start -------------------------------------------------

TEST(RecomputeNextCheck, FromLastRestartFirstRestartTimeNotBeforeBasePlusInterval) {
    struct Case {
        const char* name;
        std::optional<std::string> last;
        bool fromNow;
        int64_t hour, minute;
        double expected;
    } cases[] = {
        {"last 04:10, restart 04:00", dates::isoString(local(2027, 1, 1, 4, 10)), false, 4, 0,
         local(2027, 1, 16, 4)},
        {"last 04:10, restart 12:00", dates::isoString(local(2027, 1, 1, 4, 10)), false, 12, 0,
         local(2027, 1, 15, 12)},
        {"equal counts as not earlier", dates::isoString(local(2027, 1, 1, 4)), false, 4, 0,
         local(2027, 1, 15, 4)},
        {"fromNow ignores last restart", dates::isoString(local(2027, 1, 1, 4, 10)), true, 4, 0,
         local(2027, 1, 30, 4)},
        {"unparsable last restart: now", "2027-01-01T04:10:00.000Z", false, 4, 0, local(2027, 1, 30, 4)},
        {"no last restart: now", std::nullopt, false, 18, 30, local(2027, 1, 29, 18, 30)},
    };
    // From 04:10 on 1 January, base plus 14 days is 04:10 on 15 January, so a 04:00 restart moves
    // to the 16th while a 12:00 restart stays on the 15th. fromNow, or a last restart that does
    // not parse, makes now the base.
    for (const Case& c : cases) {
        AppState s = plan(14, c.hour, c.minute);
        s.lastRestartTime = c.last;
        s.recomputeNextCheck(c.fromNow);
        EXPECT_EQ(target(s), c.expected) << c.name;
    }
}

TEST(RecomputeNextCheck, UnparsableScheduleStartActsAsAbsent) {
    for (const char* bad : {"", "2027-01-10", "2027-01-10T00:00:00.5Z", "garbage"}) {
        AppState with = plan(14, 4, 0);
        with.lastRestartTime = dates::isoString(local(2027, 1, 1, 4, 10));
        AppState without = with;
        with.scheduleStart = bad;
        with.recomputeNextCheck();
        without.recomputeNextCheck();
        // A start that parseIso rejects, including an empty or date-only text, must match having
        // no start at all.
        EXPECT_EQ(with.nextRestartTarget, without.nextRestartTarget) << bad;
    }
}

TEST(RecomputeNextCheck, ChangesOnlyTheTargetAndNeverTheFile) {
    ASSERT_TRUE(platform::files::createDirectories(core::WORK_DIR()));
    AppState s = plan(14, 4, 0);
    s.enabled = true;
    s.scheduleStart = dates::isoString(local(2027, 1, 1));
    s.lastRestartTime = dates::isoString(local(2027, 1, 2));
    s.alarmVolume = 0.5;
    AppState before = s;
    s.recomputeNextCheck();
    ASSERT_TRUE(s.nextRestartTarget.has_value());
    before.nextRestartTarget = s.nextRestartTarget;
    // Only nextRestartTarget may change, and no state file may appear even though the work folder
    // exists.
    EXPECT_EQ(s, before);
    EXPECT_FALSE(platform::files::exists(core::STATE_PATH()));
}

// Calendar days across daylight-saving changes keep the restart's wall-clock
// time; the result is an absolute instant.
TEST(RecomputeNextCheck, AcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* now;          // UTC
        const char* start;        // local midnight, UTC; empty: no start
        const char* last;         // last restart, UTC (used without a start)
        int64_t interval, hour, minute;
        const char* expected;     // UTC
    } cases[] = {
        // Berlin, clocks forward on 29 March 2026 (CET+1 to CEST+2).
        {"Europe/Berlin", "2026-03-25T12:00:00Z", "2026-03-19T23:00:00Z", "", 14, 12, 0, "2026-04-03T10:00:00Z"},
        {"Europe/Berlin", "2026-03-28T12:00:00Z", "", "2026-03-28T11:00:00Z", 1, 12, 0, "2026-03-29T10:00:00Z"},
        {"Europe/Berlin", "2026-03-25T12:00:00Z", "2026-03-14T23:00:00Z", "", 7, 0, 0, "2026-03-28T23:00:00Z"},
        {"Europe/Berlin", "2026-03-25T12:00:00Z", "2026-03-14T23:00:00Z", "", 14, 2, 30, "2026-03-29T01:30:00Z"},
        // Berlin, clocks back on 25 October 2026.
        {"Europe/Berlin", "2026-10-20T12:00:00Z", "2026-10-10T22:00:00Z", "", 14, 4, 0, "2026-10-25T03:00:00Z"},
        {"Europe/Berlin", "2026-10-20T12:00:00Z", "", "2026-10-24T02:00:00Z", 1, 4, 0, "2026-10-25T03:00:00Z"},
        // New York, clocks forward on 8 March, back on 1 November 2026.
        {"America/New_York", "2026-03-05T12:00:00Z", "2026-02-26T05:00:00Z", "", 14, 4, 0, "2026-03-12T08:00:00Z"},
        {"America/New_York", "2026-10-25T12:00:00Z", "2026-10-20T04:00:00Z", "", 14, 4, 0, "2026-11-03T09:00:00Z"},
        {"America/New_York", "2026-10-25T12:00:00Z", "", "2026-10-31T09:30:00Z", 1, 5, 30, "2026-11-01T10:30:00Z"},
        {"America/New_York", "2026-10-25T12:00:00Z", "", "2026-10-31T09:30:00Z", 1, 5, 0, "2026-11-02T10:00:00Z"},
    };
    for (const Case& c : cases) {
        testenv::setTimeZone(c.zone);
        setNow(utc(c.now));
        AppState s = plan(c.interval, c.hour, c.minute);
        if (*c.start) s.scheduleStart = c.start;
        if (*c.last) s.lastRestartTime = c.last;
        s.recomputeNextCheck();
        // Targets are stored as UTC text in whole seconds. In the first Berlin case, 12:00 on 20
        // March is before now, so 14 days on gives 12:00 CEST on 3 April, which is 10:00Z.
        EXPECT_EQ(s.nextRestartTarget, c.expected) << c.zone << " start " << c.start << " last " << c.last;
    }
    // A stored target does not move when the zone changes later.
    testenv::setTimeZone("Europe/Berlin");
    AppState s = plan(14, 12, 0);
    s.scheduleStart = "2026-03-19T23:00:00Z";
    setNow(utc("2026-03-25T12:00:00Z"));
    s.recomputeNextCheck();
    testenv::setTimeZone("America/New_York");
    // The stored instant stays fixed across a zone switch, while nextRestartDesc renders 10:00Z in
    // New York as 06:00.
    EXPECT_EQ(s.nextRestartTarget, "2026-04-03T10:00:00Z");
    EXPECT_EQ(s.nextRestartDesc(), "04/03 06:00");
}

// --- Texts -------------------------------------------------------------------

TEST(ScheduleTexts, FmtDays) {
    struct Case {
        int64_t n;
        const char* text;
    } cases[] = {
        {5, "5天"},     {7, "1周"},     {14, "2周"},          {29, "4周1天"},  {30, "1个月"},
        {37, "1个月1周"}, {45, "1个月2周1天"}, {90, "3个月"}, {1, "1天"},      {31, "1个月1天"},
        {0, "0天"},     {-5, "0天"},    {INT64_MIN, "0天"},
    };
    // Days split greedily into 30-day months, 7-day weeks and days, omitting zero parts: 45 = 30 +
    // 2 * 7 + 1. Zero and negative counts, INT64_MIN included, give zero days.
    for (const Case& c : cases) EXPECT_EQ(core::fmtDays(c.n), c.text) << c.n;
    for (int64_t n = 1; n <= 400; ++n) {
        const std::string text = core::fmtDays(n);
        EXPECT_EQ(text.find("0天"), std::string::npos) << n;
        EXPECT_NE(text.substr(0, 1), "0") << n;
    }
}

TEST(ScheduleTexts, MenuCountdownDesc) {
    struct Case {
        double left;
        const char* text;
    } cases[] = {
        {3 * DAY + 23 * 3600, "3天"}, {DAY, "1天"},      {23 * 3600 + 59 * 60, "23小时"},
        {3600, "1小时"},              {59 * 60 + 59, "59分"}, {60, "1分"},
        {30, "0分"},                  {1, "0分"},        {0, "即将重启"},
        {-3600, "即将重启"},          {400 * DAY, "400天"},
    };
    // Only the largest unit is shown, rounded down: 3 days 23 hours shows 3 days, and under a
    // minute shows 0 minutes. A target at or before now gives the imminent text, and a disabled
    // state gives an empty text.
    for (const Case& c : cases) {
        AppState s;
        s.enabled = true;
        s.nextRestartTarget = dates::isoString(platform::now() + c.left);
        EXPECT_EQ(s.menuCountdownDesc(), c.text) << c.left;
        s.enabled = false;
        EXPECT_EQ(s.menuCountdownDesc(), "") << c.left;
    }
    AppState s;
    s.enabled = true;
    EXPECT_EQ(s.menuCountdownDesc(), "");
    s.nextRestartTarget = "2099-01-01T00:00:00.000Z";
    EXPECT_EQ(s.menuCountdownDesc(), "");
    // Time moves on with the clock.
    s.nextRestartTarget = dates::isoString(platform::now() + 2 * DAY);
    testenv::clock().advance(DAY + 1);
    // A target two days ahead, after the clock moves one day and one second, is 23 h 59 min 59 s
    // away, shown in hours.
    EXPECT_EQ(s.menuCountdownDesc(), "23小时");
}

TEST(ScheduleTexts, DatesInTheCurrentZone) {
    AppState s;
    EXPECT_EQ(s.nextRestartDesc(), "—");
    EXPECT_EQ(s.scheduleStartDesc(), "未设置");
    s.nextRestartTarget = "2026-12-15T04:00:00Z";
    s.scheduleStart = "2026-11-14T16:00:00Z";
    EXPECT_EQ(s.nextRestartDesc(), "12/15 12:00");
    // 16:00Z on 14 November is local midnight on 15 November in Shanghai, but in New York it is
    // still 14 November.
    EXPECT_EQ(s.scheduleStartDesc(), "2026/11/15");
    s.nextRestartTarget = "2026-12-31T20:05:00+08:00";
    EXPECT_EQ(s.nextRestartDesc(), "12/31 20:05");
    testenv::setTimeZone("America/New_York");
    EXPECT_EQ(s.nextRestartDesc(), "12/31 07:05");
    EXPECT_EQ(s.scheduleStartDesc(), "2026/11/14");
    // Fractional seconds or a bare date do not parse.
    s.nextRestartTarget = "2026-12-15T04:00:00.5Z";
    s.scheduleStart = "2026-11-14";
    EXPECT_EQ(s.nextRestartDesc(), "—");
    EXPECT_EQ(s.scheduleStartDesc(), "未设置");
}

// --- Countdown fields and colours ----------------------------------------------

TEST(StateAccessors, Countdown) {
    struct Case {
        bool enabled;
        std::optional<bool> active, paused;
        bool cdActive, cdPaused;
    } cases[] = {
        {false, std::nullopt, std::nullopt, false, false},
        {true, std::nullopt, std::nullopt, true, false},
        {true, false, true, false, false},   // countdownActive false wins over enabled
        {false, true, std::nullopt, true, false},
        {false, true, true, true, true},
        {true, std::nullopt, true, true, true},
        {false, std::nullopt, true, false, false},
    };
    // cdActive is countdownActive when set and enabled otherwise. cdPaused is countdownPaused,
    // read as false when unset, and only while cdActive holds.
    for (const Case& c : cases) {
        AppState s;
        s.enabled = c.enabled;
        s.countdownActive = c.active;
        s.countdownPaused = c.paused;
        EXPECT_EQ(s.cdActive(), c.cdActive);
        EXPECT_EQ(s.cdPaused(), c.cdPaused);
    }

    AppState s;
    EXPECT_EQ(s.cdElapsed(), 0);
    EXPECT_FALSE(s.cdFromDate());
    EXPECT_FALSE(s.cdAnchorDate());
    s.countdownElapsed = -5;
    EXPECT_EQ(s.cdElapsed(), 0);
    s.countdownElapsed = 0;
    EXPECT_EQ(s.cdElapsed(), 0);
    s.countdownElapsed = 3600.5;
    EXPECT_EQ(s.cdElapsed(), 3600.5);
    s.countdownFrom = "2026-11-14T16:00:00Z";
    s.countdownAnchor = "2026-11-20T01:02:03+08:00";
    EXPECT_EQ(s.cdFromDate(), utc("2026-11-14T16:00:00Z"));
    EXPECT_EQ(s.cdAnchorDate(), utc("2026-11-19T17:02:03Z"));
    s.countdownAnchor = "2026-11-20T01:02:03.25Z";
    // The anchor goes through parseIso, so fractional seconds make it absent.
    EXPECT_FALSE(s.cdAnchorDate());
}

TEST(StateAccessors, ColoursWithFallbacks) {
    const Color green = platform::systemColor(platform::SystemColor::Green);
    AppState s;
    EXPECT_EQ(s.c(), Color(0x34 / 255.0, 0xC7 / 255.0, 0x59 / 255.0));
    s.accentColorHex = " #ff9500 ";
    EXPECT_EQ(s.c(), Color(1, 0x95 / 255.0, 0));
    for (const char* bad : {"", "#FF95", "orange"}) {
        s.accentColorHex = bad;
        // An unset accent gives the #34C759 colour, but text that does not parse falls back to the
        // platform's system green.
        EXPECT_EQ(s.c(), green) << bad;
    }

    EXPECT_EQ(s.alarmBannerColor(), core::ALARM_BG_DEFAULT);
    EXPECT_EQ(s.alarmPromptColor(), Color::white());
    EXPECT_EQ(s.alarmPromptStrokeColor(), Color::black());
    EXPECT_FALSE(s.alarmSubColor());

    s.alarmBgColorHex = "#GG0000";
    s.alarmTextColorHex = "";
    s.alarmTextStrokeColorHex = "#12345";
    s.alarmSubColorHex = "#1234567";
    EXPECT_EQ(s.alarmBannerColor(), core::ALARM_BG_DEFAULT);
    EXPECT_EQ(s.alarmPromptColor(), Color::white());
    EXPECT_EQ(s.alarmPromptStrokeColor(), Color::black());
    // Each alarm colour falls back on its own when its text is invalid, and the subtitle colour
    // has no default, so it stays absent.
    EXPECT_FALSE(s.alarmSubColor());

    s.alarmBgColorHex = "#000000";
    s.alarmTextColorHex = "#FF0000";
    s.alarmTextStrokeColorHex = "#FFFFFF";
    s.alarmSubColorHex = "#0000FF";
    EXPECT_EQ(s.alarmBannerColor(), Color::black());
    EXPECT_EQ(s.alarmPromptColor(), Color(1, 0, 0));
    EXPECT_EQ(s.alarmPromptStrokeColor(), Color::white());
    EXPECT_EQ(s.alarmSubColor(), Color(0, 0, 1));
}
