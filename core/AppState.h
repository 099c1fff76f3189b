#pragma once
// AppState: the whole persisted configuration and status of the application,
// stored as one JSON object in STATE_PATH. The external check script reads and
// writes the same file; this format is the whole contract with it.
//
// A plain value: copies are independent. To change the state, change the
// controller's value and save() it; to see what the script wrote, reload().

#include "platform/ui/Color.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A state file is about 1 KB; a larger one than this is not read at all.
inline constexpr std::size_t STATE_FILE_MAX_BYTES = std::size_t(1) << 20;

// A rejected state file that has to be copied to be kept (it lies, through a
// link, on another file system) is kept only up to this size.
inline constexpr std::uint64_t STATE_KEEP_COPY_LIMIT = std::uint64_t(64) << 20;

// Logged when a save replaces a rejected state file; the path of the file
// that holds its bytes follows.
inline constexpr const char* REJECTED_STATE_LOG_LINE = "[Tockwell] ⚠️ 状态文件无法读取，已换成当前设置，原内容另存为 ";
// Logged, once a run, when a save fails; why follows.
inline constexpr const char* STATE_NOT_SAVED_LOG_LINE = "[Tockwell] ⚠️ 设置没有保存：";
// The next failed save logs again (for tests, which save many times a run).
void resetStateNotSavedLog();

struct AppState {
    // Field order is the file's member order. Keys equal the field names.
    bool enabled = false;                                   // 1  the restart plan is on
    int64_t restartIntervalDays = 14;                       // 2
    int64_t restartHour = 12;                               // 3
    int64_t restartMinute = 0;                              // 4
    std::string accentColorHex = "#34C759";                 // 5  colour text
    std::optional<std::string> lastCheckTime;               // 6  check script's report
    std::optional<std::string> lastResult;                  // 7  check script's report
    std::optional<std::string> nextCheckTime;               // 8  check script's report
    std::optional<std::string> nextRestartTarget;           // 9  instant text
    std::optional<std::string> lastRestartTime;             // 10 instant text (script's report)
    std::optional<std::string> lastRestartBlockedReason;    // 11 check script's report
    std::optional<std::string> scheduleStart;               // 12 instant text: local midnight
    std::optional<std::string> scheduleEnd;                 // 13 instant text
    std::optional<bool> countdownActive;                    // 14
    std::optional<bool> countdownPaused;                    // 15
    std::optional<std::string> countdownFrom;               // 16 instant text
    std::optional<std::string> countdownAnchor;             // 17 instant text
    std::optional<double> countdownElapsed;                 // 18 seconds
    int64_t displaySleepMinutes = -1;                       // 19 -1: none applied
    std::optional<int64_t> displaySleepOriginal;            // 20
    std::optional<std::vector<std::string>> menuMetrics;    // 21 "cpu", "mem", "disk", "net"
    std::optional<std::string> alarmMessage;                // 22
    std::optional<bool> launchAtLogin;                      // 23
    std::optional<double> alarmVolume;                      // 24 0...1
    std::optional<std::string> alarmSound;                  // 25
    std::optional<std::string> alarmBgImage;                // 26 file name in ALARM_BG_DIR
    std::optional<std::string> alarmBgColorHex;             // 27 colour text
    std::optional<std::vector<double>> alarmBgCrop;         // 28 x, y, w, h fractions
    std::optional<int64_t> alarmBgMode;                     // 29 0 cover, 1 contain
    std::optional<double> alarmBgRatio;                     // 30 width / height
    std::optional<double> alarmTextSize;                    // 31 points
    std::optional<std::string> alarmTextColorHex;           // 32 colour text
    std::optional<double> alarmTextStroke;                  // 33
    std::optional<std::string> alarmTextStrokeColorHex;     // 34 colour text
    std::optional<std::string> alarmTextFont;               // 35
    std::optional<double> alarmTextPosX;                    // 36 -1...1
    std::optional<double> alarmTextPosY;                    // 37 -1...1
    std::optional<double> alarmSubGap;                      // 38
    std::optional<std::string> alarmSubColorHex;            // 39 colour text

    static constexpr int FIELD_COUNT = 39;

    // --- The state file -------------------------------------------------

    // Re-reads STATE_PATH. A missing, unreadable (not a regular file, or
    // larger than STATE_FILE_MAX_BYTES) or rejected file leaves the value
    // unchanged. Restart time 00:00 without a target reads as 12:00 (in
    // memory only). Never writes the file.
    void reload();
    // reload(); then, when nothing exists at STATE_PATH, save().
    void ensure();
    // Writes the whole value to STATE_PATH atomically (temporary file flushed
    // to the disk, then renamed), keeping the file's mode (with reading and
    // writing for its owner) and writing through a link; in a folder that
    // takes no new file, in place. Does not create the folder; leaves a path
    // held by anything but a regular file alone. A value that cannot be
    // encoded (a non-finite real) writes nothing. A file there that reading
    // rejects (whatever its size) first gets its bytes kept in the work
    // folder, at STATE_REJECTED_PATH or a free name beside it, once the new
    // bytes are ready (one log line naming it, once the file was replaced);
    // where they cannot be kept, the file is not replaced. A failed save
    // leaves no other name of the state file behind and logs why, once a run.
    void save() const;

    // Compact JSON text of the value; nullopt when a real is not finite.
    std::optional<std::string> encode() const;
    // Decodes a whole file's text; nullopt when any reading rule is broken.
    // One pass that keeps only the members named like fields, so its cost
    // grows with the text's length alone, whatever the text's shape.
    static std::optional<AppState> decode(std::string_view text);

    // --- Schedule ----------------------------------------------------------

    // Sets nextRestartTarget (only that field; does not save).
    void recomputeNextCheck(bool fromNow = false);

    // nextRestartTarget as "MM/dd HH:mm" in the local zone; "—" without one.
    std::string nextRestartDesc() const;
    // scheduleStart as "yyyy/MM/dd" in the local zone; "未设置" without one.
    std::string scheduleStartDesc() const;
    // Short time left for the status bar ("3天", "23小时", "59分", "即将重启");
    // "" when the plan is off or there is no target.
    std::string menuCountdownDesc() const;

    // --- Countdown, read back -------------------------------------------
    bool cdActive() const;                    // countdownActive, else enabled
    bool cdPaused() const;                    // cdActive and countdownPaused
    std::optional<double> cdFromDate() const;     // countdownFrom parsed
    std::optional<double> cdAnchorDate() const;   // countdownAnchor parsed
    double cdElapsed() const;                 // countdownElapsed when >= 0, else 0

    // --- Colours ------------------------------------------------------------
    platform::Color c() const;                               // accent; system green when invalid
    platform::Color alarmBannerColor() const;                // ALARM_BG_DEFAULT when absent/invalid
    platform::Color alarmPromptColor() const;                // white when absent/invalid
    platform::Color alarmPromptStrokeColor() const;          // black when absent/invalid
    std::optional<platform::Color> alarmSubColor() const;    // none when absent/invalid

    friend bool operator==(const AppState&, const AppState&) = default;
};

// A day count as months of 30 days, weeks and days: "1个月2周1天"; "0天" for 0
// or less.
std::string fmtDays(int64_t n);

}  // namespace core
