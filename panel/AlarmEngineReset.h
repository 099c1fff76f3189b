#pragma once
// The full reset's part of the alarm engine: the engine is stopped, then the
// sound and banner settings it keeps in memory go back to their reset values.
// (The sub-line gap and colour are left as they are; the rebuild after the
// reset loads the banner settings again from the saved state.)

#include "core/Paths.h"
#include "platform/ui/Color.h"

#include <functional>
#include <string>

namespace panel {

// Volume and sound name of an engine after the reset.
inline constexpr float ALARM_RESET_VOLUME = 0.5f;
inline constexpr const char* ALARM_RESET_SOUND = "Glass";

// Stops `engine` and resets its settings, field by field.
template <class Engine>
void resetAlarmEngine(Engine& engine) {
    engine.stop();
    engine.customSounds.clear();
    engine.selectedURL = {};
    engine.soundName = ALARM_RESET_SOUND;
    engine.volume = ALARM_RESET_VOLUME;
    engine.message = std::string();
    engine.bannerImage = {};
    engine.bannerColor = core::ALARM_BG_DEFAULT;
    engine.bannerCrop = {};
    engine.bannerMode = 0;
    engine.bannerRatio = core::ALARM_BG_RATIO_DEFAULT;
    engine.textSize = 0;
    engine.textColor = platform::Color::white();
    engine.textStroke = 0;
    engine.textStrokeColor = platform::Color::black();
    engine.textFontName = {};
    engine.textPosX = 0;
    engine.textPosY = 0;
}

// What the full reset calls: resetAlarmEngine on the application's one alarm
// engine (alarms::AlarmManager::shared()), or the resetter installed below.
void stopAndResetAlarmEngine();

// Replaces what stopAndResetAlarmEngine does (tests); empty: the shared engine.
void setAlarmEngineResetter(std::function<void()> resetter);

}  // namespace panel
