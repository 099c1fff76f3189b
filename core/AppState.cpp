#include "core/AppState.h"

#include "core/Paths.h"
#include "platform/sys/Files.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace core {

namespace {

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

// --- Reading ---------------------------------------------------------------
//
// The file is read as a stream of parse events: only the values of the
// members whose keys are field names are kept, each as one small Member, so a
// file of any size or shape costs one pass and no object of every member.

// One JSON value as the decoder keeps it: a scalar, or a list of scalars.
struct Scalar {
    enum class Kind { null, boolean, integer, unsigned_, real, text, other };
    Kind kind = Kind::null;
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    std::string s;
};

struct Member {
    Scalar value;                 // kind `other` for an object, or for a list (then `isList`)
    bool isList = false;
    std::vector<Scalar> items;    // the list's elements; nested containers are `other`
};

int fieldIndex(std::string_view key) {
    static const std::unordered_map<std::string_view, int> indexes = [] {
        std::unordered_map<std::string_view, int> m;
        int n = 0;
        AppState probe;
        visitFields(probe, [&](const char* name, auto&) { m.emplace(name, n++); });
        return m;
    }();
    const auto it = indexes.find(key);
    return it == indexes.end() ? -1 : it->second;
}

// Keeps the members of the top-level object whose keys are field names; the
// last of repeated keys wins. Everything else is only walked over.
class FieldCollector {
public:
    using Json = nlohmann::json;
    std::array<std::optional<Member>, AppState::FIELD_COUNT> members;
    bool rootIsObject = false;

    bool null() { return scalar(Scalar{}); }
    bool boolean(bool v) {
        Scalar x;
        x.kind = Scalar::Kind::boolean;
        x.b = v;
        return scalar(std::move(x));
    }
    bool number_integer(Json::number_integer_t v) {
        Scalar x;
        x.kind = Scalar::Kind::integer;
        x.i = v;
        return scalar(std::move(x));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        Scalar x;
        x.kind = Scalar::Kind::unsigned_;
        x.u = v;
        return scalar(std::move(x));
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        Scalar x;
        x.kind = Scalar::Kind::real;
        x.d = v;
        return scalar(std::move(x));
    }
    bool string(Json::string_t& v) {
        Scalar x;
        x.kind = Scalar::Kind::text;
        if (field_ >= 0) x.s = std::move(v);  // only a kept value needs its text
        return scalar(std::move(x));
    }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        if (depth_ == 0) rootIsObject = true;
        return open(false);
    }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        if (depth_ == 1) field_ = fieldIndex(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    static Scalar other() {
        Scalar x;
        x.kind = Scalar::Kind::other;
        return x;
    }

    bool scalar(Scalar&& x) {
        if (field_ < 0) return true;
        if (depth_ == 1)
            members[size_t(field_)] = Member{std::move(x), false, {}};
        else if (depth_ == 2 && list_)
            members[size_t(field_)]->items.push_back(std::move(x));
        return true;
    }
    bool open(bool isList) {
        if (field_ >= 0) {
            if (depth_ == 1) {
                // A list keeps its elements; an object is of no field's kind.
                members[size_t(field_)] = Member{other(), isList, {}};
                list_ = isList;
            } else if (depth_ == 2 && list_) {
                members[size_t(field_)]->items.push_back(other());  // no field holds nested lists
            }
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (depth_ == 1) {
            field_ = -1;  // the member's value is complete
            list_ = false;
        }
        return true;
    }

    int64_t depth_ = 0;
    int field_ = -1;
    bool list_ = false;
};

// --- Reading one value of a field's kind -----------------------------------

bool readValue(const Scalar& j, bool& out) {
    if (j.kind != Scalar::Kind::boolean) return false;
    out = j.b;
    return true;
}

// A whole number that fits in 64 bits: 12 and 12.0 do, 12.5 does not.
bool readValue(const Scalar& j, int64_t& out) {
    switch (j.kind) {
    case Scalar::Kind::unsigned_:
        if (j.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(j.u);
        return true;
    case Scalar::Kind::integer:
        out = j.i;
        return true;
    case Scalar::Kind::real:
        // 2^63 is exact as a double; the range is [-2^63, 2^63).
        if (!std::isfinite(j.d) || j.d != std::trunc(j.d) || j.d < -9223372036854775808.0 ||
            j.d >= 9223372036854775808.0)
            return false;
        out = static_cast<int64_t>(j.d);
        return true;
    default:
        return false;
    }
}

bool readValue(const Scalar& j, double& out) {
    switch (j.kind) {
    case Scalar::Kind::unsigned_: out = static_cast<double>(j.u); return true;
    case Scalar::Kind::integer: out = static_cast<double>(j.i); return true;
    case Scalar::Kind::real: out = j.d; return true;
    default: return false;
    }
}

bool readValue(const Scalar& j, std::string& out) {
    if (j.kind != Scalar::Kind::text) return false;
    out = j.s;
    return true;
}

template <class T>
bool readMember(const Member& m, T& out) {
    return !m.isList && readValue(m.value, out);
}

template <class T>
bool readMember(const Member& m, std::vector<T>& out) {
    if (!m.isList) return false;
    std::vector<T> items;
    items.reserve(m.items.size());
    for (const Scalar& e : m.items) {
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
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    // JSON has no place for a NUL byte, and the parser would take one for
    // the end of the text: whatever followed it would go unchecked.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    FieldCollector collector;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &collector) || !collector.rootIsObject)
        return std::nullopt;
    AppState s;
    bool ok = true;
    int index = 0;
    visitFields(s, [&](const char*, auto& field) {
        const std::optional<Member>& found = collector.members[size_t(index++)];
        if (!ok) return;
        using T = std::decay_t<decltype(field)>;
        const bool missing = !found || (!found->isList && found->value.kind == Scalar::Kind::null);
        if constexpr (IsOptional<T>::value) {
            if (missing) {
                field.reset();
                return;
            }
            typename T::value_type value{};
            if (!readMember(*found, value)) {
                ok = false;
                return;
            }
            field = std::move(value);
        } else {
            if (missing || !readMember(*found, field)) ok = false;
        }
    });
    if (!ok) return std::nullopt;
    return s;
}

void AppState::reload() {
    const std::optional<std::string> text = platform::files::read(STATE_PATH(), STATE_FILE_MAX_BYTES);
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

namespace {

// Before a save replaces a state file that reading rejected (a value of the
// wrong kind, a missing key, a write cut short, a file too large to be read),
// its bytes are kept in the work folder, so that nothing in it is lost beyond
// recovery.
bool stateFileIsRejected() {
    // Nothing there, or nothing a save would replace (a FIFO, a folder...).
    if (!platform::files::isRegularFile(STATE_PATH())) return false;
    const std::optional<std::string> current = platform::files::read(STATE_PATH(), STATE_FILE_MAX_BYTES);
    return !current || !AppState::decode(*current);
}

std::atomic<bool> notSavedLogged{false};

// Saves fail for as long as their cause lasts (a full disk, a folder without
// permission): the log hears of it once a run.
void logNotSaved(const std::string& why) {
    if (!notSavedLogged.exchange(true)) std::cout << STATE_NOT_SAVED_LOG_LINE << why << std::endl;
}

}  // namespace

void resetStateNotSavedLog() { notSavedLogged = false; }

void AppState::save() const {
    const std::optional<std::string> text = encode();
    if (!text) return;
    const platform::files::WriteOutcome outcome = platform::files::writeAtomicKeeping(
        STATE_PATH(), *text, {STATE_REJECTED_PATH(), STATE_KEEP_COPY_LIMIT, stateFileIsRejected});
    if (outcome.written) {
        if (outcome.kept) std::cout << REJECTED_STATE_LOG_LINE << *outcome.kept << std::endl;
        return;
    }
    const std::string error = std::strerror(outcome.error);
    if (outcome.keepFailed) {
        logNotSaved("状态文件无法读取，其原内容无法另存（" + error + "），文件保持原样");
    } else if (outcome.error == EEXIST) {
        // A folder, FIFO or device at the state path, left alone.
        logNotSaved(STATE_PATH() + " 不是普通文件，无法写入");
    } else {
        std::string why = "无法写入 " + STATE_PATH() + "（" + error + "）";
        if (outcome.kept) why += "，原内容已另存为 " + *outcome.kept;
        logNotSaved(why);
    }
}

}  // namespace core
