#include "app/AppDelegate.h"

#include "core/Paths.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace app {

namespace {

std::string format(const char* fmt, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// Formatters of the monitor view (stand-ins until it is merged).
std::string fmtCap(uint64_t bytes) {
    double g = double(bytes) / (1024.0 * 1024.0 * 1024.0);
    if (g >= 100) return format("%.0fG", g);
    if (g >= 1) return format("%.1fG", g);
    return format("%.0fM", double(bytes) / (1024.0 * 1024.0));
}

std::string fmtSpeed(double x) {
    if (x >= 1048576) return format("%.1fM", x / 1048576);
    if (x >= 1024) return format("%.0fK", x / 1024);
    if (x > 1) return format("%.0fB", x);
    return "0";
}

}  // namespace

std::string runningMarkerText(double instant) {
    // The ISO form "YYYY-MM-DDTHH:MM:SSZ" already holds the UTC fields.
    std::string iso = platform::dates::isoString(instant);
    if (iso.size() != 20) return "";
    return iso.substr(0, 10) + " " + iso.substr(11, 8) + " +0000";
}

std::string menuMetricsTextFor(const std::optional<std::vector<std::string>>& keys,
                               const monitor::SystemStats& s) {
    if (!keys || keys->empty()) return "";
    std::vector<std::string> items;
    for (const auto& key : *keys) {
        if (key == "cpu") {
            items.push_back(format("CPU可用%.0f%%", std::max(0.0, 100 - s.cpuUsage)));
        } else if (key == "mem") {
            uint64_t free = s.memTotal > s.memUsed ? s.memTotal - s.memUsed : 0;
            items.push_back("内存可用" + fmtCap(free));
        } else if (key == "disk") {
            uint64_t free = s.diskTotal > s.diskUsed ? s.diskTotal - s.diskUsed : 0;
            items.push_back("磁盘可用" + fmtCap(free));
        } else if (key == "net") {
            items.push_back("↓" + fmtSpeed(s.netRx) + " ↑" + fmtSpeed(s.netTx));
        }
    }
    return joined(items, " · ");
}

std::string statusToolTip(const core::AppState& state) {
    if (!state.enabled) return TOOLTIP_PLAN_OFF;
    return "自动重启监测中 · 离下次重启还有 " + state.menuCountdownDesc() + " · 下次 " +
           state.nextRestartDesc();
}

}  // namespace app
