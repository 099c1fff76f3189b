#include "platform/sys/Dates.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::dates {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(int64_t y, unsigned m) {
    static const unsigned table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : table[m - 1];
}

// Reads exactly `n` ASCII digits at `pos`.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

QTimeZone zoneFromTzVariable() {
    if (!qEnvironmentVariableIsSet("TZ")) return QTimeZone::systemTimeZone();
    QByteArray tz = qgetenv("TZ");
    if (tz.startsWith(':')) tz.remove(0, 1);
    if (tz.isEmpty()) return QTimeZone::utc();  // POSIX: an empty TZ is UTC
    // A path to a zone file: take the zone name after ".../zoneinfo/".
    const int at = tz.indexOf("zoneinfo/");
    if (tz.startsWith('/') && at >= 0) tz = tz.mid(at + 9);
    QTimeZone zone(tz);
    if (zone.isValid()) return zone;
    return QTimeZone::systemTimeZone();
}

QDateTime toDateTime(double instant, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(instant * 1000.0)), zone);
}

double toInstant(const QDateTime& dt) { return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0; }

int offsetAt(const QTimeZone& zone, qint64 secs) {
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()));
}

// Wall-clock fields to an instant. A time that occurs twice (clocks set back)
// gives its first occurrence; a time skipped by a change (clocks set forward)
// is read with the offset in force before the change, which lands as far
// after the gap as it lay inside it (02:30 in a 02:00-03:00 gap gives 03:30).
std::optional<double> resolve(const QDate& date, const QTime& time, const QTimeZone& zone) {
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QDateTime wallAsUtc(date, time, QTimeZone::utc());
    if (!wallAsUtc.isValid()) return std::nullopt;
    const qint64 wall = wallAsUtc.toSecsSinceEpoch();
    // Offsets a day either side of the wall time: the ones in force around
    // any single change.
    const int before = offsetAt(zone, wall - 86400);
    const int after = offsetAt(zone, wall + 86400);
    if (before == after) return static_cast<double>(wall - before) + time.msec() / 1000.0;
    std::optional<qint64> best;
    for (int offset : {before, after}) {
        const qint64 candidate = wall - offset;
        if (offsetAt(zone, candidate) == offset && (!best || candidate < *best)) best = candidate;
    }
    const qint64 secs = best ? *best : wall - before;
    return static_cast<double>(secs) + time.msec() / 1000.0;
}

}  // namespace

struct Calendar::Impl {
    QTimeZone zone;
};

std::string isoString(double instant) {
    if (!std::isfinite(instant)) return {};
    const double whole = std::floor(instant);
    if (std::fabs(whole) > 1e15) return {};
    const int64_t secs = static_cast<int64_t>(whole);
    int64_t days = secs / 86400;
    int64_t rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m, d,
                  static_cast<int>(rem / 3600), static_cast<int>(rem % 3600 / 60), static_cast<int>(rem % 60));
    return buf;
}

std::optional<double> parseIso(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SS  (19 characters), then Z or +hh:mm / -hh:mm.
    int y, mo, d, h, mi, se;
    if (s.size() < 20) return std::nullopt;
    if (!digits(s, 0, 4, y) || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' || !digits(s, 8, 2, d) ||
        s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi) || s[16] != ':' ||
        !digits(s, 17, 2, se))
        return std::nullopt;
    int offset = 0;
    std::string_view zone = s.substr(19);
    if (zone == "Z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh, om;
        if (!digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
        offset = (oh * 60 + om) * 60 * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || static_cast<unsigned>(d) > daysInMonth(y, static_cast<unsigned>(mo)) ||
        h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    const int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return static_cast<double>(days * 86400 + h * 3600 + mi * 60 + se - offset);
}

Calendar Calendar::current() {
    // Finding the system's zone reads its zone files; a step of the panel
    // asks for the calendar a dozen times. The zone found is kept (per
    // thread) for a second, and given up at once when TZ changes.
    struct Found {
        std::optional<std::string> tz;
        std::chrono::steady_clock::time_point at;
        std::shared_ptr<const Impl> impl;
    };
    static thread_local Found found;
    const char* tzNow = std::getenv("TZ");
    const std::optional<std::string> tz = tzNow ? std::optional<std::string>(tzNow) : std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (!found.impl || found.tz != tz || now - found.at >= std::chrono::seconds(1))
        found = {tz, now, std::make_shared<const Impl>(Impl{zoneFromTzVariable()})};
    return Calendar(found.impl);
}

Calendar Calendar::inZone(const std::string& ianaId) {
    QTimeZone zone(QByteArray::fromStdString(ianaId));
    if (!zone.isValid()) return current();
    return Calendar(std::make_shared<const Impl>(Impl{zone}));
}

std::string Calendar::zoneId() const { return impl_->zone.id().toStdString(); }

LocalDateTime Calendar::components(double instant) const {
    const QDateTime dt = toDateTime(instant, impl_->zone);
    const QDate date = dt.date();
    const QTime time = dt.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

std::optional<double> Calendar::instant(int year, int month, int day, int hour, int minute, int second) const {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    return resolve(QDate(year, month, day), QTime(hour, minute, second), impl_->zone);
}

double Calendar::startOfDay(double instant) const {
    const QDateTime dt = toDateTime(instant, impl_->zone);
    const QDateTime start = dt.date().startOfDay(impl_->zone);
    return start.isValid() ? toInstant(start) : instant;
}

std::optional<double> Calendar::settingHourMinute(double instant, int64_t hour, int64_t minute) const {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    const QDateTime dt = toDateTime(instant, impl_->zone);
    return resolve(dt.date(), QTime(static_cast<int>(hour), static_cast<int>(minute), 0), impl_->zone);
}

std::optional<double> Calendar::addingDays(double instant, int64_t days) const {
    // QDate's range is far wider than any instant a double of seconds holds
    // exactly; a few million years is the sensible limit.
    if (days > 1'000'000'000 || days < -1'000'000'000) return std::nullopt;
    const QDateTime dt = toDateTime(instant, impl_->zone);
    const QDate date = dt.date().addDays(days);
    return resolve(date, dt.time(), impl_->zone);
}

int Calendar::weekday(double instant) const {
    // Qt counts 1 Monday ... 7 Sunday.
    const int isoDay = toDateTime(instant, impl_->zone).date().dayOfWeek();
    return isoDay % 7 + 1;
}

std::optional<double> Calendar::addingMonths(double instant, int64_t months) const {
    // As for days: far beyond any instant a double of seconds holds exactly.
    if (months > 1'000'000'000 || months < -1'000'000'000) return std::nullopt;
    const QDateTime dt = toDateTime(instant, impl_->zone);
    // QDate clamps the day to the length of the month it reaches.
    const QDate date = dt.date().addMonths(static_cast<int>(months));
    return resolve(date, dt.time(), impl_->zone);
}

std::string Calendar::formatYearMonthDay(double instant) const {
    const LocalDateTime c = components(instant);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", c.year, c.month, c.day);
    return buf;
}

std::string Calendar::formatMonthDay(double instant) const {
    const LocalDateTime c = components(instant);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d", c.month, c.day);
    return buf;
}

std::string Calendar::formatMonthDayTime(double instant) const {
    const LocalDateTime c = components(instant);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", c.month, c.day, c.hour, c.minute);
    return buf;
}

}  // namespace platform::dates
