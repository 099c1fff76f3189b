#pragma once
// Instants and the local calendar.
//
// An instant is a double of seconds since the Unix epoch (platform::now()).
// Instant texts are strict ISO 8601: written in UTC as "YYYY-MM-DDTHH:MM:SSZ"
// with whole seconds; read in that form with "Z" or a "+hh:mm"/"-hh:mm" offset,
// nothing else. Calendar arithmetic happens in the machine's time zone as it is
// at the moment of the call (TZ is honoured, also when a process changes it;
// a change of the system's own zone shows within a second).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dates {

// The platform's reference date, 2001-01-01 00:00:00 UTC, in seconds since
// the Unix epoch.
inline constexpr double REFERENCE_DATE = 978'307'200.0;

// Seconds from the reference date to `instant`.
inline double secondsSinceReferenceDate(double instant) { return instant - REFERENCE_DATE; }

// UTC text with whole seconds; a fraction of a second is dropped (rounded
// down). "" for a non-finite instant.
std::string isoString(double instant);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+hh:mm"/"-hh:mm". Fractional
// seconds, a date alone, a blank for the T, lower-case letters, out-of-range
// fields and anything else give nullopt.
std::optional<double> parseIso(std::string_view text);

// Wall-clock fields of an instant in a zone.
struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1...12
    int day = 1;     // 1...31
    int hour = 0;    // 0...23
    int minute = 0;
    int second = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The Gregorian calendar in one time zone. Cheap to copy.
class Calendar {
public:
    // The machine's zone right now: TZ when it is set (and names a zone),
    // else the system's zone.
    static Calendar current();
    // A named IANA zone ("Europe/Berlin"); the current one when unknown.
    static Calendar inZone(const std::string& ianaId);

    std::string zoneId() const;

    LocalDateTime components(double instant) const;

    // The instant with these wall-clock fields. A time skipped by a
    // daylight-saving change lands as far after the gap as it lay inside it
    // (02:30 in a 02:00-03:00 gap gives 03:30); a time that occurs twice gives
    // its first occurrence. nullopt for fields out of range.
    std::optional<double> instant(int year, int month, int day, int hour = 0, int minute = 0,
                                  int second = 0) const;

    // First instant of the local day of `instant` (local midnight).
    double startOfDay(double instant) const;

    // Same local day, at hour:minute:00. nullopt when hour is not 0...23 or
    // minute not 0...59.
    std::optional<double> settingHourMinute(double instant, int64_t hour, int64_t minute) const;

    // `days` local calendar days later (earlier when negative), keeping the
    // wall-clock time; a day across a daylight-saving change is 23 or 25 hours.
    // nullopt when the result is outside the calendar's range.
    std::optional<double> addingDays(double instant, int64_t days) const;

    // Weekday of the local day of `instant`: 1 Sunday, 2 Monday ... 7 Saturday.
    int weekday(double instant) const;

    // `months` calendar months later (earlier when negative), keeping the
    // wall-clock time; the day is clamped to the length of the month reached
    // (31 January + 1 month is the last day of February). nullopt when the
    // result is outside the calendar's range.
    std::optional<double> addingMonths(double instant, int64_t months) const;

    // zh_CN numeric formats.
    std::string formatYearMonthDay(double instant) const;   // "yyyy/MM/dd"
    std::string formatMonthDay(double instant) const;       // "MM/dd"
    std::string formatMonthDayTime(double instant) const;   // "MM/dd HH:mm"

    struct Impl;

private:
    explicit Calendar(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace platform::dates
