#pragma once
// The machine's health at one sample: normal, warning or critical, with its
// Chinese text, and the monitor's colours.

#include "monitor/SystemStats.h"
#include "platform/ui/Color.h"

#include <string>
#include <utility>

namespace monitor {

enum class MonitorStatus { normal, warning, critical };

// Metric bars and value texts, and the highlight of pinned metric cells.
inline constexpr platform::Color MONITOR_BAR_COLOR{0x34 / 255.0, 0xC7 / 255.0, 0x59 / 255.0, 1.0};  // #34C759
inline constexpr platform::Color MONITOR_GREEN{0x34 / 255.0, 0xC7 / 255.0, 0x59 / 255.0, 1.0};      // #34C759
inline constexpr platform::Color MONITOR_YELLOW{0xFF / 255.0, 0xCC / 255.0, 0x00 / 255.0, 1.0};     // #FFCC00
inline constexpr platform::Color MONITOR_RED{0xFF / 255.0, 0x3B / 255.0, 0x30 / 255.0, 1.0};        // #FF3B30

// Critical: a CPU or GPU temperature of 80 °C or more, or thermal state
// "Heavy", "Trapping" or "Sleeping" (first one found names the text).
// Warning: memory >= 85 %, CPU >= 90 %, disk >= 90 %, thermal state
// "Moderate"; all that hold, joined by "，". Otherwise "系统正常".
std::pair<MonitorStatus, std::string> computeMonitorStatus(const SystemStats& stats);

// MONITOR_YELLOW for warning, MONITOR_RED for critical, else MONITOR_GREEN.
platform::Color monitorStatusColor(MonitorStatus status);

}  // namespace monitor
