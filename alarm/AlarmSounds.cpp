// The alarm's sounds: the system sound list, the imported sounds of the alarm
// folder, the choice of the sound to play and the preview.

#include "alarm/AlarmManager.h"

#include "platform/sys/Files.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace alarms {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A file name's extension (after the last dot) and the name before it; a
// name without a dot has no extension.
std::string extensionOf(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}
std::string withoutExtension(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string lowercased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

std::vector<std::string> AlarmManager::soundNames() {
    std::vector<std::string> names;
    for (const std::string& entry : platform::files::list(platform::systemSoundsDir())) {
        for (const std::string& ending : SYSTEM_SOUND_ENDINGS) {
            if (endsWith(entry, ending)) {
                names.push_back(entry.substr(0, entry.size() - ending.size()));
                break;
            }
        }
    }
    std::sort(names.begin(), names.end());  // character-code order: capitals first
    if (names.empty()) return {ALARM_FALLBACK_SOUND};
    return names;
}

void AlarmManager::reloadCustomSounds() {
    customSounds.clear();
    const std::string& dir = core::ALARM_DIR();
    for (const std::string& entry : platform::files::list(dir)) {
        const std::string ext = lowercased(extensionOf(entry));
        if (std::find(ALARM_SOUND_EXTENSIONS.begin(), ALARM_SOUND_EXTENSIONS.end(), ext) ==
            ALARM_SOUND_EXTENSIONS.end())
            continue;
        const std::string path = dir + "/" + entry;
        // Only regular files (or links to them): a folder, FIFO or device
        // named like a sound is no sound, and opening one could block.
        if (!platform::files::isRegularFile(path)) continue;
        customSounds[soundKey(entry)] = path;  // a later entry with the same key wins
    }
}

std::string AlarmManager::soundKey(const std::string& fileName) { return withoutExtension(fileName); }

std::shared_ptr<platform::Sound> AlarmManager::currentSound() const {
    if (selectedURL) return platform::Sound::fromFile(*selectedURL);
    return platform::Sound::named(soundName.empty() ? std::string(ALARM_FALLBACK_SOUND) : soundName);
}

void AlarmManager::playSound() {
    const float v = usableVolume(volume);
    if (v <= ALARM_SILENT_VOLUME) return;
    auto sound = currentSound();
    if (!sound) {
        platform::Application::shared().beep();
        return;
    }
    sound->setVolume(v);
    sound->stop();
    sound->play();
    // The replay holds the sound itself (not the engine), so the preview
    // lives until it has run.
    platform::scheduler().scheduleOnce(
        PREVIEW_REPLAY_DELAY,
        [sound] {
            if (sound->isPlaying()) sound->stop();
            sound->play();
        },
        platform::RunLoopMode::Common);
}

float AlarmManager::usableVolume(float v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0f, 1.0f);
}

bool AlarmManager::isAlertSounding() const { return alertSound_ && alertSound_->isPlaying(); }

}  // namespace alarms
