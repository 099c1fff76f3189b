#pragma once
// The work folder, the paths built from it and the constants several parts of
// the application share.

#include "platform/ui/Color.h"

#include <array>
#include <string>
#include <string_view>

namespace core {

// Absolute paths, each computed once on first use from the home folder of the
// user running the application. The application never creates WORK_DIR.
const std::string& WORK_DIR();       // ~/自动重启
const std::string& STATE_PATH();     // WORK_DIR/auto_restart_state.json
const std::string& CHECK_SCRIPT();   // WORK_DIR/auto_restart_check.sh
const std::string& DISABLE_SCRIPT(); // WORK_DIR/关闭自动重启.command
const std::string& RUNTIME_LOCK();   // WORK_DIR/.auto_restart_running
// Where a rejected state file's bytes are kept before a save replaces it.
const std::string& STATE_REJECTED_PATH();  // STATE_PATH.rejected
const std::string& ALARM_DIR();      // WORK_DIR/alarms
const std::string& ALARM_BG_DIR();   // WORK_DIR/backgrounds

// The work folder inside a given home folder (what WORK_DIR() is made of).
std::string workDirIn(const std::string& home);

// Default banner background: a slightly translucent coral red.
inline constexpr platform::Color ALARM_BG_DEFAULT{0.97, 0.33, 0.27, 0.97};

// Banner aspect ratios (width / height), in menu order; the first is the default.
struct BannerRatio {
    std::string_view title;
    double ratio;
};
inline constexpr std::array<BannerRatio, 5> ALARM_BG_RATIOS{{
    {"6:1", 6.0},
    {"4:1", 4.0},
    {"3:1", 3.0},
    {"2:1", 2.0},
    {"16:9", 16.0 / 9.0},
}};
inline constexpr double ALARM_BG_RATIO_DEFAULT = ALARM_BG_RATIOS[0].ratio;

}  // namespace core
