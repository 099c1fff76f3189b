#pragma once
// The machine's display-sleep setting: read, set with administrator rights,
// and written as the Chinese text the panel shows.

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/AdminCommand.h"

namespace monitor {

// Runs "/usr/bin/pmset -g" (time-out 3 s) and reads its display-sleep minutes;
// none when the tool gives nothing or no display-sleep line.
std::optional<int64_t> readSystemDisplaySleep();

// The minutes in a power-management report: the first "displaysleep" followed
// by blanks and a number; none when there is none or it does not fit 64 bits.
// The result is never negative.
std::optional<int64_t> parseDisplaySleep(const std::string& report);

// Sets the display sleep for all power sources with administrator rights and
// calls `completion` once, before it returns: (true, ""), (false,
// "已取消（未输入密码）") on a dismissed dialog, else (false, the message or
// "未知错误").
void applyDisplaySleep(int64_t minutes, const AdminCompletion& completion);

// The command line applyDisplaySleep runs.
std::string displaySleepCommand(int64_t minutes);

// "永不休眠", "N 分钟", "H 小时" or "H 小时 M 分钟".
std::string displaySleepDesc(int64_t minutes);

inline constexpr const char* DISPLAY_SLEEP_CANCELLED = "已取消（未输入密码）";

}  // namespace monitor
