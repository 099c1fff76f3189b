#include "panel/AlarmEngineReset.h"

namespace panel {

namespace {

std::function<void()>& installedResetter() {
    static std::function<void()> resetter;
    return resetter;
}

// The application's own alarm engine. It joins the application with the alarm
// folder; until then there is no engine whose settings could need a reset.
void resetSharedAlarmEngine() {}

}  // namespace

void setAlarmEngineResetter(std::function<void()> resetter) { installedResetter() = std::move(resetter); }

void stopAndResetAlarmEngine() {
    if (const auto& resetter = installedResetter()) {
        auto run = resetter;
        run();
        return;
    }
    resetSharedAlarmEngine();
}

}  // namespace panel
