// The restart schedule and the texts and colours derived from AppState.

#include "core/AppState.h"

#include "core/ColorText.h"
#include "core/Paths.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/SystemColors.h"

#include <cmath>

namespace core {

namespace dates = platform::dates;

namespace {

// Upper bound on the catch-up steps in recomputeNextCheck. Once it is reached, the target is kept
// even if it still lies before now.
constexpr int MAX_SCHEDULE_STEPS = 10000;

// None when the text is absent; otherwise whatever dates::parseIso makes of it, so unparsable text
// also gives none.
std::optional<double> instantOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return dates::parseIso(*text);
}

std::optional<platform::Color> colorOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return colorFromHex(*text);
}

}  // namespace

// Sets nextRestartTarget. With a parsable scheduleStart, fromNow is ignored and the restart time
// on the start's day moves forward by restartIntervalDays until it is not before now. Example:
// interval 3, restart 04:00, now at noon on day+7 gives day, day+3 and day+6 (all past), then
// day+9 at 04:00. Without a start, the interval is added to now or to the last restart.
void AppState::recomputeNextCheck(bool fromNow) {
    const dates::Calendar cal = dates::Calendar::current();
    // The restart time on the local day of d; d itself when it cannot be formed
    // (an hour or minute out of range).
    auto restartTimeOn = [&](double d) {
        return cal.settingHourMinute(d, restartHour, restartMinute).value_or(d);
    };

    if (const std::optional<double> start = instantOf(scheduleStart)) {
        double day = cal.startOfDay(*start);
        double target = restartTimeOn(day);
        const double now = platform::now();
        // With an interval of 0 every step lands on the same day again: the
        // 10000 steps change nothing, so they are not taken.
        const bool stepsMove = restartIntervalDays != 0;
        // Ends when the target reaches now, after MAX_SCHEDULE_STEPS steps, or when addingDays
        // fails. In the last two cases the target may still lie in the past.
        for (int steps = 0; stepsMove && target < now && steps < MAX_SCHEDULE_STEPS; ++steps) {
            const std::optional<double> next = cal.addingDays(day, restartIntervalDays);
            if (!next) break;
            day = *next;
            target = restartTimeOn(day);
        }
        nextRestartTarget = dates::isoString(target);
        return;
    }

    double base = platform::now();
    // When fromNow is set, or lastRestartTime is absent or unparsable, the base stays at now.
    if (!fromNow) {
        if (const std::optional<double> last = instantOf(lastRestartTime)) base = *last;
    }
    const std::optional<double> next = cal.addingDays(base, restartIntervalDays);
    // When the days cannot be added, nextRestartTarget keeps its previous value.
    if (!next) return;
    double target = restartTimeOn(*next);
    // Keeps the target at or after base plus interval. Example: base 15:00 and interval 1 give
    // 15:00 the next day; 04:00 that day is earlier, so the target becomes 04:00 the day after.
    if (target < *next) target = cal.addingDays(target, 1).value_or(target);
    nextRestartTarget = dates::isoString(target);
}

std::string AppState::nextRestartDesc() const {
    const std::optional<double> target = instantOf(nextRestartTarget);
    if (!target) return "—";
    return dates::Calendar::current().formatMonthDayTime(*target);
}

std::string AppState::scheduleStartDesc() const {
    const std::optional<double> start = instantOf(scheduleStart);
    if (!start) return "未设置";
    return dates::Calendar::current().formatYearMonthDay(*start);
}

// Empty when disabled or with no parsable target. Shows only the largest whole unit, truncated:
// 90000 s gives "1天", 5400 s gives "1小时" and 59 s gives "0分".
std::string AppState::menuCountdownDesc() const {
    if (!enabled) return {};
    const std::optional<double> target = instantOf(nextRestartTarget);
    if (!target) return {};
    const double s = *target - platform::now();
    if (s <= 0) return "即将重启";
    const auto days = static_cast<int64_t>(std::trunc(s / 86400));
    if (days >= 1) return std::to_string(days) + "天";
    const auto hours = static_cast<int64_t>(std::trunc(s / 3600));
    if (hours >= 1) return std::to_string(hours) + "小时";
    const auto minutes = static_cast<int64_t>(std::trunc(s / 60));
    return std::to_string(minutes) + "分";
}

// A stored countdownActive wins; without one the countdown follows enabled.
bool AppState::cdActive() const { return countdownActive.value_or(enabled); }

bool AppState::cdPaused() const { return cdActive() && countdownPaused.value_or(false); }

std::optional<double> AppState::cdFromDate() const { return instantOf(countdownFrom); }

std::optional<double> AppState::cdAnchorDate() const { return instantOf(countdownAnchor); }

double AppState::cdElapsed() const {
    // NaN is not "not negative" in any useful sense: it counts as none too.
    if (!countdownElapsed || !(*countdownElapsed >= 0)) return 0;
    return *countdownElapsed;
}

// The accent colour, or the system green when accentColorHex does not give a colour.
platform::Color AppState::c() const {
    return colorFromHex(accentColorHex).value_or(platform::systemColor(platform::SystemColor::Green));
}

platform::Color AppState::alarmBannerColor() const { return colorOf(alarmBgColorHex).value_or(ALARM_BG_DEFAULT); }

platform::Color AppState::alarmPromptColor() const {
    return colorOf(alarmTextColorHex).value_or(platform::Color::white());
}

platform::Color AppState::alarmPromptStrokeColor() const {
    return colorOf(alarmTextStrokeColorHex).value_or(platform::Color::black());
}

// Unlike the other alarm colours this one has no default: none when the hex is absent or
// unreadable.
std::optional<platform::Color> AppState::alarmSubColor() const { return colorOf(alarmSubColorHex); }

// Splits days into 30-day months, 7-day weeks and days, and leaves out the zero parts. Example: 45
// gives 1 month with 15 left over, so "1个月2周1天"; 30 gives "1个月".
std::string fmtDays(int64_t n) {
    if (n <= 0) return "0天";
    const int64_t months = n / 30;
    const int64_t rest = n % 30;
    const int64_t weeks = rest / 7;
    const int64_t days = rest % 7;
    std::string text;
    if (months) text += std::to_string(months) + "个月";
    if (weeks) text += std::to_string(weeks) + "周";
    if (days) text += std::to_string(days) + "天";
    return text;
}

}  // namespace core
