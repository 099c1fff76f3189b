#include "monitor/DisplaySleep.h"

#include "monitor/RunCommand.h"

#include <charconv>
#include <regex>

namespace monitor {

std::optional<int64_t> parseDisplaySleep(const std::string& report) {
    static const std::regex pattern(R"(displaysleep\s+(-?\d+))");
    std::smatch match;
    if (!std::regex_search(report, match, pattern)) return std::nullopt;
    const std::string whole = match.str(0);
    // The first run of digits in the match (a minus sign is never part of it).
    auto begin = whole.find_first_of("0123456789");
    if (begin == std::string::npos) return std::nullopt;
    auto end = whole.find_first_not_of("0123456789", begin);
    if (end == std::string::npos) end = whole.size();
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(whole.data() + begin, whole.data() + end, value);
    if (ec != std::errc() || ptr != whole.data() + end) return std::nullopt;
    return value;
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
