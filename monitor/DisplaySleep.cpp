#include "monitor/DisplaySleep.h"

#include "monitor/RunCommand.h"

#include <charconv>
#include <string_view>

namespace monitor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// `displaysleep\s+(-?\d+)`, matched by hand: the first keyword followed by at
// least one blank, an optional minus sign and a digit. One pass over the
// report, however long its runs of blanks.
std::optional<int64_t> parseDisplaySleep(const std::string& report) {
    constexpr std::string_view keyword = "displaysleep";
    const std::string_view s = report;
    for (size_t pos = s.find(keyword); pos != std::string_view::npos; pos = s.find(keyword, pos + 1)) {
        size_t i = pos + keyword.size();
        const size_t blanks = i;
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i == blanks) continue;
        if (i < s.size() && s[i] == '-') ++i;  // admitted, but never part of the number
        if (i >= s.size() || !isDigit(s[i])) continue;
        const size_t begin = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(s.data() + begin, s.data() + i, value);
        if (ec != std::errc() || ptr != s.data() + i) return std::nullopt;  // beyond 64 bits
        return value;
    }
    return std::nullopt;
}

std::optional<int64_t> readSystemDisplaySleep() {
    return parseDisplaySleep(runCommand("/usr/bin/pmset", {"-g"}, 3.0));
}

std::string displaySleepCommand(int64_t minutes) {
    return "/usr/bin/pmset -a displaysleep " + std::to_string(minutes);
}

void applyDisplaySleep(int64_t minutes, const AdminCompletion& completion) {
    runAdminCommandWithCancelText(displaySleepCommand(minutes), DISPLAY_SLEEP_CANCELLED,
                                  completion);
}

std::string displaySleepDesc(int64_t minutes) {
    if (minutes < 1) return "永不休眠";
    if (minutes < 60) return std::to_string(minutes) + " 分钟";
    int64_t hours = minutes / 60;
    int64_t rest = minutes % 60;
    if (rest == 0) return std::to_string(hours) + " 小时";
    return std::to_string(hours) + " 小时 " + std::to_string(rest) + " 分钟";
}

}  // namespace monitor
