#include "app/SingleInstance.h"

#include "alarm/AlarmBackgroundWindow.h"
#include "core/Paths.h"
#include "core/PopoverController.h"
#include "platform/sys/Files.h"
#include "platform/sys/UserDefaults.h"

#include <iostream>

namespace app {

std::optional<platform::FileLock> claimWorkFolder() {
    platform::FileLock lock = platform::FileLock::tryLockFolder(core::WORK_DIR());
    switch (lock.state()) {
    case platform::FileLock::State::HeldElsewhere:
        std::cout << ALREADY_RUNNING_LOG_LINE << core::WORK_DIR() << std::endl;
        return std::nullopt;
    case platform::FileLock::State::Held:
        // The files the application writes atomically: in the work folder,
        // and its agents and defaults.
        for (const std::string& path :
             {core::STATE_PATH(), core::STATE_REJECTED_PATH(), core::RUNTIME_LOCK(),
              core::ALARM_BG_DIR() + "/" + alarms::BANNER_IMAGE_NAME, core::restartAgentPlistPath(),
              core::loginAgentPlistPath(), platform::preferencesDir() + "/" + core::DEFAULTS_DOMAIN + ".plist"})
            platform::files::removeTemporariesOf(path);
        break;
    case platform::FileLock::State::Unavailable:
        break;
    }
    return lock;
}

}  // namespace app
