/*
 * Classifies one SystemStats sample into a status and its text. Critical conditions are checked
 * first, and the first one found decides; otherwise every warning that holds is collected.
 * monitorStatusColor maps the resulting status to the monitor's colours.
 */
#include "monitor/MonitorStatus.h"

#include <cstdio>

namespace monitor {

namespace {

// printf-style "%.0f" followed by `suffix`.
std::string wholeNumber(double value, const char* suffix) {
    char buf[64];
    // snprintf cuts off any text that would not fit the 64 bytes.
    std::snprintf(buf, sizeof buf, "%.0f%s", value, suffix);
    return buf;
}

}  // namespace

// All thresholds are inclusive, and an absent temperature is skipped. Example: memory at 90 % and
// CPU at 95 % with no critical condition give warning "内存报警 90%，CPU 占用 95%".
std::pair<MonitorStatus, std::string> computeMonitorStatus(const SystemStats& s) {
    if (s.cpuTemp && *s.cpuTemp >= 80.0)
        return {MonitorStatus::critical, "CPU 温度过高 " + wholeNumber(*s.cpuTemp, "℃")};
    if (s.gpuTemp && *s.gpuTemp >= 80.0)
        return {MonitorStatus::critical, "GPU 温度过高 " + wholeNumber(*s.gpuTemp, "℃")};
    if (s.thermalState == "Heavy" || s.thermalState == "Trapping" || s.thermalState == "Sleeping")
        return {MonitorStatus::critical, "系统过热（" + s.thermalState + "）"};

    std::string text;
    auto add = [&](const std::string& warning) {
        if (!text.empty()) text += "，";
        text += warning;
    };
    const double mem = s.memUsage();
    const double disk = s.diskUsage();
    if (mem >= 85.0) add("内存报警 " + wholeNumber(mem, "%"));
    if (s.cpuUsage >= 90.0) add("CPU 占用 " + wholeNumber(s.cpuUsage, "%"));
    if (disk >= 90.0) add("磁盘占用 " + wholeNumber(disk, "%"));
    if (s.thermalState == "Moderate") add("温度偏高");

    if (text.empty()) return {MonitorStatus::normal, "系统正常"};
    return {MonitorStatus::warning, text};
}

platform::Color monitorStatusColor(MonitorStatus status) {
    // The normal case, and any value not listed, falls through to MONITOR_GREEN.
    switch (status) {
        case MonitorStatus::warning: return MONITOR_YELLOW;
        case MonitorStatus::critical: return MONITOR_RED;
        case MonitorStatus::normal: break;
    }
    return MONITOR_GREEN;
}

}  // namespace monitor
