#include "core/AppState.h"

#include "core/Paths.h"
#include "platform/sys/Files.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace core {

namespace {

using Json = nlohmann::ordered_json;

// Every field with its key, in declaration order. The one list that the
// encoder and the decoder walk.
template <class State, class Visit>
void visitFields(State& s, Visit&& v) {
    v("enabled", s.enabled);
    v("restartIntervalDays", s.restartIntervalDays);
    v("restartHour", s.restartHour);
    v("restartMinute", s.restartMinute);
    v("accentColorHex", s.accentColorHex);
    v("lastCheckTime", s.lastCheckTime);
    v("lastResult", s.lastResult);
    v("nextCheckTime", s.nextCheckTime);
    v("nextRestartTarget", s.nextRestartTarget);
    v("lastRestartTime", s.lastRestartTime);
    v("lastRestartBlockedReason", s.lastRestartBlockedReason);
    v("scheduleStart", s.scheduleStart);
    v("scheduleEnd", s.scheduleEnd);
    v("countdownActive", s.countdownActive);
    v("countdownPaused", s.countdownPaused);
    v("countdownFrom", s.countdownFrom);
    v("countdownAnchor", s.countdownAnchor);
    v("countdownElapsed", s.countdownElapsed);
    v("displaySleepMinutes", s.displaySleepMinutes);
    v("displaySleepOriginal", s.displaySleepOriginal);
    v("menuMetrics", s.menuMetrics);
    v("alarmMessage", s.alarmMessage);
    v("launchAtLogin", s.launchAtLogin);
    v("alarmVolume", s.alarmVolume);
    v("alarmSound", s.alarmSound);
    v("alarmBgImage", s.alarmBgImage);
    v("alarmBgColorHex", s.alarmBgColorHex);
    v("alarmBgCrop", s.alarmBgCrop);
    v("alarmBgMode", s.alarmBgMode);
    v("alarmBgRatio", s.alarmBgRatio);
    v("alarmTextSize", s.alarmTextSize);
    v("alarmTextColorHex", s.alarmTextColorHex);
    v("alarmTextStroke", s.alarmTextStroke);
    v("alarmTextStrokeColorHex", s.alarmTextStrokeColorHex);
    v("alarmTextFont", s.alarmTextFont);
    v("alarmTextPosX", s.alarmTextPosX);
    v("alarmTextPosY", s.alarmTextPosY);
    v("alarmSubGap", s.alarmSubGap);
    v("alarmSubColorHex", s.alarmSubColorHex);
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// --- Reading one value of a field's kind -----------------------------------

bool readValue(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// A whole number that fits in 64 bits: 12 and 12.0 do, 12.5 does not.
bool readValue(const Json& j, int64_t& out) {
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // 2^63 is exact as a double; the range is [-2^63, 2^63).
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

bool readValue(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}

bool readValue(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

template <class T>
bool readValue(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) return false;
    std::vector<T> items;
    items.reserve(j.size());
    for (const Json& e : j) {
        T item{};
        if (!readValue(e, item)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

// --- Writing ---------------------------------------------------------------

// A real in its shortest form that reads back the same; a whole value without
// a fraction ("6", not "6.0"); magnitudes from 1e15 on and below 1e-4 with an
// exponent.
// The JSON library's own float writer sometimes gives one digit more than
// needed (0.39905357921110157 for 0.3990535792111016), so reals are written
// here. Sets `ok` to false for a non-finite value.
std::string realText(double d, bool& ok) {
    if (!std::isfinite(d)) {
        ok = false;
        return "null";
    }
    if (d == std::trunc(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    // Shortest digits first, in exponent form ("3.9905e-01"); values from
    // 1e-4 up to 1e15 are then written without the exponent, as before.
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string text(buf, sci.ptr);
    const int exponent = std::stoi(text.substr(text.find('e') + 1));
    if (exponent < -4 || exponent >= 15) return text;
    const auto fixed = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return std::string(buf, fixed.ptr);
}

std::string valueText(bool b, bool&) { return b ? "true" : "false"; }
std::string valueText(int64_t i, bool&) { return std::to_string(i); }
std::string valueText(double d, bool& ok) { return realText(d, ok); }
// Texts are valid UTF-8 whenever they came from the file or from Qt; a stray
// invalid byte is replaced rather than failing every later save.
std::string valueText(const std::string& s, bool&) {
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class T>
std::string valueText(const std::vector<T>& items, bool& ok) {
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += ',';
        text += valueText(items[i], ok);
    }
    return text + "]";
}

}  // namespace

std::optional<std::string> AppState::encode() const {
    std::string text = "{";
    bool ok = true;
    bool first = true;
    auto member = [&](const char* key, const std::string& value) {
        if (!first) text += ',';
        first = false;
        text += '"';
        text += key;
        text += "\":";
        text += value;
    };
    visitFields(*this, [&](const char* key, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (IsOptional<T>::value) {
            if (field) member(key, valueText(*field, ok));
        } else {
            member(key, valueText(field, ok));
        }
    });
    if (!ok) return std::nullopt;
    return text + "}";
}

std::optional<AppState> AppState::decode(std::string_view text) {
    const Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    AppState s;
    bool ok = true;
    visitFields(s, [&](const char* key, auto& field) {
        if (!ok) return;
        using T = std::decay_t<decltype(field)>;
        const auto it = root.find(key);
        const bool missing = it == root.end() || it->is_null();
        if constexpr (IsOptional<T>::value) {
            if (missing) {
                field.reset();
                return;
            }
            typename T::value_type value{};
            if (!readValue(*it, value)) {
                ok = false;
                return;
            }
            field = std::move(value);
        } else {
            if (missing || !readValue(*it, field)) ok = false;
        }
    });
    if (!ok) return std::nullopt;
    return s;
}

void AppState::reload() {
    const std::optional<std::string> text = platform::files::read(STATE_PATH());
    if (!text) return;
    std::optional<AppState> decoded = decode(*text);
    if (!decoded) return;
    *this = std::move(*decoded);
    // 00:00 without a planned target counts as no restart time chosen and
    // reads as noon; with a target, 00:00 was chosen and stays.
    if (restartHour == 0 && restartMinute == 0 && !nextRestartTarget) {
        restartHour = 12;
        restartMinute = 0;
    }
}

void AppState::ensure() {
    reload();
    if (!platform::files::exists(STATE_PATH())) save();
}

void AppState::save() const {
    const std::optional<std::string> text = encode();
    if (!text) return;
    platform::files::writeAtomic(STATE_PATH(), *text);
}

}  // namespace core
