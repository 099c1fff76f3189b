/*
 * Builds an AppState filled with non-default values, so tests of the state file and the state
 * benchmark handle every kind of field at once.
 */
#pragma once
// A state with all 39 fields set, shared by the state-file tests and the
// state benchmark.

#include "core/AppState.h"

namespace testdata {

// Every one of the 39 fields holds a value, none of them its default.
inline core::AppState fullState() {
    core::AppState s;
    s.enabled = true;
    s.restartIntervalDays = 30;
    s.restartHour = 4;
    s.restartMinute = 30;
    s.accentColorHex = "#FF9500";
    s.lastCheckTime = "2026-12-01T04:00:00Z";
    s.lastResult = "已跳过：有程序阻止重启";
    s.nextCheckTime = "2026-12-01T10:00:00Z";
    s.nextRestartTarget = "2026-12-15T20:30:00Z";
    s.lastRestartTime = "2026-11-15T20:31:07Z";
    // Holds a double quote, a newline, a tab and a backslash, characters a JSON writer has to
    // escape.
    s.lastRestartBlockedReason = "Keynote \"未保存\"\n\t\\";
    s.scheduleStart = "2026-11-14T16:00:00Z";
    s.scheduleEnd = "";
    s.countdownActive = true;
    s.countdownPaused = false;
    s.countdownFrom = "2026-11-14T16:00:00Z";
    // Has fractional seconds, which parseIso rejects, so cdAnchorDate reads it as absent even
    // though the text itself must still be stored.
    s.countdownAnchor = "2026-11-20T09:12:13.5Z";
    s.countdownElapsed = 12345.678;
    s.displaySleepMinutes = 0;
    s.displaySleepOriginal = 10;
    s.menuMetrics = std::vector<std::string>{"cpu", "mem", "disk", "net"};
    s.alarmMessage = "该休息了 ☕️";
    s.launchAtLogin = false;
    s.alarmVolume = 0.1;
    s.alarmSound = "Glass";
    s.alarmBgImage = "banner.jpg";
    s.alarmBgColorHex = "#112233";
    s.alarmBgCrop = std::vector<double>{0.1, 0.2, 0.7, 1.0 / 3.0};
    s.alarmBgMode = 1;
    s.alarmBgRatio = 16.0 / 9.0;
    s.alarmTextSize = 48;
    s.alarmTextColorHex = "#FFFFFF";
    s.alarmTextStroke = -3.5;
    s.alarmTextStrokeColorHex = "#000000";
    s.alarmTextFont = "PingFang SC";
    s.alarmTextPosX = -1;
    s.alarmTextPosY = 0.25;
    s.alarmSubGap = 1e-7;
    s.alarmSubColorHex = "#ABCDEF";
    return s;
}

}  // namespace testdata
