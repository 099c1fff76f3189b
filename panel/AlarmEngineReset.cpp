/*
 * Runs the full reset's alarm-engine step: the resetter installed through setAlarmEngineResetter
 * when one is set, otherwise resetAlarmEngine on the shared engine.
 */
#include "panel/AlarmEngineReset.h"

#include "alarm/AlarmManager.h"

namespace panel {

namespace {

std::function<void()>& installedResetter() {
    static std::function<void()> resetter;
    return resetter;
}

// The application's one alarm engine.
void resetSharedAlarmEngine() { resetAlarmEngine(alarms::AlarmManager::shared()); }

}  // namespace

void setAlarmEngineResetter(std::function<void()> resetter) { installedResetter() = std::move(resetter); }

void stopAndResetAlarmEngine() {
    if (const auto& resetter = installedResetter()) {
        // A copy runs, so a resetter that installs another cannot destroy itself mid-call.
        auto run = resetter;
        run();
        return;
    }
    resetSharedAlarmEngine();
}

}  // namespace panel
