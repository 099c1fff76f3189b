#include "core/Paths.h"

#include "platform/sys/Files.h"

namespace core {

std::string workDirIn(const std::string& home) {
    std::string dir = home;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir == "/") dir.clear();
    return dir + "/自动重启";
}

const std::string& WORK_DIR() {
    static const std::string dir = workDirIn(platform::files::homeDir());
    return dir;
}

const std::string& STATE_PATH() {
    static const std::string path = WORK_DIR() + "/auto_restart_state.json";
    return path;
}

const std::string& CHECK_SCRIPT() {
    static const std::string path = WORK_DIR() + "/auto_restart_check.sh";
    return path;
}

const std::string& DISABLE_SCRIPT() {
    static const std::string path = WORK_DIR() + "/关闭自动重启.command";
    return path;
}

const std::string& RUNTIME_LOCK() {
    static const std::string path = WORK_DIR() + "/.auto_restart_running";
    return path;
}

const std::string& STATE_REJECTED_PATH() {
    static const std::string path = STATE_PATH() + ".rejected";
    return path;
}

const std::string& ALARM_DIR() {
    static const std::string path = WORK_DIR() + "/alarms";
    return path;
}

const std::string& ALARM_BG_DIR() {
    static const std::string path = WORK_DIR() + "/backgrounds";
    return path;
}

}  // namespace core
