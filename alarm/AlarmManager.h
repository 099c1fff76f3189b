#pragma once
// AlarmManager: the alarm's engine. One shared object that counts a chosen
// number of seconds down to zero, can be paused, resumed and stopped, reports
// every change to one installed callback (onUpdate), holds a process activity
// while a countdown exists, and at expiry shows the alert: a banner at the
// top centre of the screen with the chosen sound looping, shaken 5 s later and
// every 2.6 s after that, closed (and silenced) by one click.
//
// It also keeps the banner's look as plain values (copied in from the saved
// state by loadBannerBackground), the sound choice, and the static helpers
// the panel and the banner editor share: fmtHMS, the banner layout
// (textWidth, layout, maxTextSize) and the system sound list.
//
// The engine never writes the saved state: a running countdown is lost when
// the application quits. Every timer and delayed block goes through the
// platform scheduler and holds the engine weakly. Main thread only.
//
// Where it is implemented: the countdown and the banner values in
// AlarmManager.cpp, the sounds in AlarmSounds.cpp, the layout and fonts in
// BannerLayout.cpp, the alert and its shake in AlarmAlert.cpp.

#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/ProcessActivity.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Sound;
}

namespace alarms {

class AlarmBannerView;
class AlarmPanel;

// ---- Constants ---------------------------------------------------------------

// The banner's title when the message is empty (after trimming).
inline constexpr const char* ALARM_DEFAULT_TITLE = "⏰ 时间已经到了";
// The reason given with the process activity held while a countdown exists.
inline constexpr const char* ALARM_ACTIVITY_REASON = "闹铃倒计时";
// The system sound played when no other is chosen.
inline constexpr const char* ALARM_FALLBACK_SOUND = "Glass";
// Extensions (compared in lower case) of the sounds imported into ALARM_DIR.
inline const std::vector<std::string> ALARM_SOUND_EXTENSIONS = {"mp3", "m4a", "wav", "aiff", "caf", "aac"};
// Endings (compared as written) of the system sounds.
inline const std::vector<std::string> SYSTEM_SOUND_ENDINGS = {".aiff", ".caf", ".wav"};

// Countdown.
inline constexpr double ALARM_TICK_INTERVAL = 0.25;
inline constexpr double ALARM_EXPIRY_MARGIN = 0.05;  // a tick with this little left expires
inline constexpr double ALARM_MIN_SECONDS = 1.0;      // start and resume need more than this
// Default banner ratio (width / height) where the saved one is absent or unusable.
inline constexpr double ALARM_DEFAULT_RATIO = 6.0;
// A stored ratio is used only strictly between these; any other gives the default.
inline constexpr double ALARM_STORED_RATIO_ABOVE = 1;
inline constexpr double ALARM_STORED_RATIO_BELOW = 10;
// The state file may have been written by another program, so its title
// size, outline and gap are held within these bounds (either sign) when they
// are loaded: far beyond anything the editor sets (a title up to the
// layout's largest fit of about 227 points, outline 50, gap 60), and where
// a larger number would no longer change the banner: any wish from about
// 227 points on gives the largest title that fits, an outline 2000 points
// wide covers the largest banner (900 x 300) wherever its title stands, a
// gap above the banner's height hides the sub line. The banner draws in a
// few milliseconds at these bounds as with ordinary numbers
// (bench/alarm_bench.cpp, BM_DrawBanner).
inline constexpr double ALARM_TEXT_SIZE_BOUND = 1000;
inline constexpr double ALARM_TEXT_STROKE_BOUND = 2000;
inline constexpr double ALARM_SUB_GAP_BOUND = 1000;

// Sounds: a volume at or below this is silence (no sound, no beep).
inline constexpr float ALARM_SILENT_VOLUME = 0.001f;
// The preview plays again from its start this long after it began.
inline constexpr double PREVIEW_REPLAY_DELAY = 1.4;

// Alert.
inline constexpr double ALERT_TOP_GAP = 10;             // below the top of the visible area
inline constexpr double ALERT_SHAKE_DELAY = 5.0;        // first shake after presenting
inline constexpr double ALERT_SHAKE_INTERVAL = 2.6;     // then one every this long
inline constexpr int ALERT_SHAKE_STEPS = 35;            // moves of one shake
inline constexpr double ALERT_SHAKE_DURATION = 0.85;    // from the first move to the last
inline constexpr double ALERT_SHAKE_RETURN = 0.87;      // back to the resting place
inline constexpr double ALERT_SHAKE_AMPLITUDE = 26;     // points, falling to 0
inline constexpr double ALERT_SHAKE_SWINGS = 3;         // full oscillations per shake
// Where the alert goes when there is no screen at all.
inline constexpr platform::Rect ALERT_FALLBACK_AREA{0, 0, 1440, 900};

// Banner layout (see AlarmManager::layout).
inline constexpr double BANNER_MIN_RATIO = 1.05;
inline constexpr double BANNER_MAX_RATIO = 8;
inline constexpr double BANNER_AUTO_SIZE = 16;
inline constexpr double BANNER_MIN_WIDTH = 500;
inline constexpr double BANNER_H_ALLOWANCE = 44;
inline constexpr double BANNER_LINE_FACTOR = 1.235;
inline constexpr double BANNER_V_ALLOWANCE = 20;
inline constexpr double BANNER_MAX_WIDTH = 900;
inline constexpr double BANNER_MAX_HEIGHT = 300;
inline constexpr double BANNER_FIT_TOLERANCE = 1.01;
inline constexpr double BANNER_MIN_SHRUNK_SIZE = 8;
inline constexpr int BANNER_FIT_PASSES = 8;
inline constexpr double BANNER_PROBE_SIZE = 9999;

// ---- The title of a long message ---------------------------------------------------
// A banner draws its title unwrapped, upwards from its last line, which
// stands BANNER_BLOCK_MARGIN above the banner's bottom; the title is at least
// 8 points (BANNER_MIN_TITLE_SIZE, no less than BANNER_MIN_SHRUNK_SIZE), and
// a line at least as high as its size. So of a long message a banner shows
// at most the last lines that fill its largest height, and of each line the
// start that fills its largest width. The title keeps those (and a little
// more), so that a message of any length (a state file holds up to a
// megabyte) costs what they cost. The box and the title size are measured
// from the title as well: a line above the ones kept, however wide, does not
// widen the box.

// The lines kept, from the end: as many as fill the tallest banner at the
// smallest size (ceil(300 / 8) = 38), and one for the ink of the line above
// them, which may hang below its line.
inline constexpr std::size_t BANNER_TITLE_MAX_LINES = [] {
    const double fill = BANNER_MAX_HEIGHT / BANNER_MIN_SHRUNK_SIZE;
    const auto whole = static_cast<std::size_t>(fill);
    return (double(whole) < fill ? whole + 1 : whole) + 1;
}();
// The characters kept of each line, as a reader counts them (a letter with
// all its combining marks, an emoji sequence or a flag is one): 1000 letters
// run far past the widest banner (900 points) at 8 points, even 1000 "i".
inline constexpr std::size_t BANNER_TITLE_MAX_CHARACTERS = 1000;
// The code points kept of one character; the rest of its combining marks are
// left out. Marks set on one another stack up (by at least 1.4 points each at
// 8 points in the fonts here: DejaVu's dot above) or lie on one another (the
// CJK faces). From the farthest line kept, fewer than 550 of them stack past
// the far side of the tallest banner (39 lines of 11.6 points and 300 points);
// this many reach twice as far. So the title's text is bounded by its lines,
// characters and code points (and the message's length), whatever marks it
// carries, and the marks left out could only show beyond the banner.
inline constexpr std::size_t BANNER_TITLE_MAX_CODE_POINTS_PER_CHARACTER = 1024;
// The title a banner shows for a message: the message trimmed of white space
// and line breaks at both ends (ALARM_DEFAULT_TITLE when that is empty), of
// it the last BANNER_TITLE_MAX_LINES lines (split as the text layout splits
// them, platform::lastLines), each cut after BANNER_TITLE_MAX_CHARACTERS
// characters as a reader sees them (never within one), each character after
// BANNER_TITLE_MAX_CODE_POINTS_PER_CHARACTER code points, and trimmed again
// (a cut may end in a space, a kept line begin with one). The title of a
// title is the title itself.
std::string bannerTitle(const std::string& message);

// ---- Layout types ----------------------------------------------------------------

// The width of a text set in the bold system font of a size, in points. The
// layout measures through one of these, so a caller (a test) can fix the
// metrics.
using TextMeasure = std::function<double(const std::string& text, double size)>;

// The banner's box (whole points) and its title size (not rounded).
struct BannerLayout {
    platform::Size size;
    double font = BANNER_AUTO_SIZE;
};

// The font lookups resolveAlarmFont uses; the platform's by default.
struct FontLookup {
    // The font of that exact name and size.
    std::function<std::optional<platform::Font>(const std::string& name, double size)> named;
    // The font manager's face of a family at a weight (0...15, 5 regular).
    std::function<std::optional<platform::Font>(const std::string& family, int weight, double size)> family;
};

// The title font for a stored font name: the font of that exact name, else
// the face of that family at weight 5, else (also for an empty name) the bold
// system font of the size. Never fails.
platform::Font resolveAlarmFont(const std::string& name, double size);
platform::Font resolveAlarmFont(const std::string& name, double size, const FontLookup& lookup);

// The banner image file for a stored name: only a plain file name (no "/",
// not "." or "..") of a regular file in ALARM_BG_DIR. The state file is
// written by another program too, so its name must never lead elsewhere.
std::optional<std::string> bannerImagePath(const std::optional<std::string>& name);

// ---- The banner's numbers as stored -------------------------------------------------
// How loadBannerBackground reads each number of the saved state; the editor
// starts its controls from the same readings.

// Absent, not above 1, not below 10 or not a number: 6. Else as stored.
double storedBannerRatio(std::optional<double> stored);
// Absent or not a number: 0 (automatic). Else as stored, within
// +-ALARM_TEXT_SIZE_BOUND.
double storedTextSize(std::optional<double> stored);
// Absent or not a number: 0 (no outline). Else as stored, within
// +-ALARM_TEXT_STROKE_BOUND (the banner draws none at 0.01 or less).
double storedTextStroke(std::optional<double> stored);
// Absent or not a number: none (automatic). Else as stored, within
// +-ALARM_SUB_GAP_BOUND (the banner takes a negative gap as 0).
std::optional<double> storedSubGap(std::optional<double> stored);
// Absent or not a number: 0 (the centre). Else within -1...1.
double storedTextPosition(std::optional<double> stored);

// ---- The engine ------------------------------------------------------------------

class AlarmManager : public std::enable_shared_from_this<AlarmManager> {
    struct Token {};

public:
    // The one engine of the application: created on first use and kept until
    // the process ends. It loads nothing by itself; the panel fills the sound,
    // volume and banner values when it builds.
    static AlarmManager& shared();
    // A separate engine (tests); the application uses shared() only.
    static std::shared_ptr<AlarmManager> create();
    explicit AlarmManager(Token);
    ~AlarmManager();
    AlarmManager(const AlarmManager&) = delete;
    AlarmManager& operator=(const AlarmManager&) = delete;

    // ---- Countdown state (read by the panel; changed only by the operations) --
    std::optional<double> endDate;  // expiry instant while running; kept by a pause
    double remaining = 0;           // seconds left: per tick while running, frozen while paused
    double totalSeconds = 0;        // length as started; 0 when idle
    bool isRunning = false;
    bool isPaused = false;

    // ---- Sound choice (written by the panel) ---------------------------------
    std::string soundName = ALARM_FALLBACK_SOUND;      // system sound; "" while a file is chosen
    std::map<std::string, std::string> customSounds;   // imported sounds: name -> file path
    std::optional<std::string> selectedURL;            // chosen imported file; before soundName
    float volume = 0.5f;                               // nominally 0...1
    std::string message;                               // the banner's title; "" for the default

    // ---- Banner values (loadBannerBackground and the full reset) -------------
    platform::Image bannerImage;                         // null: none
    platform::Color bannerColor = core::ALARM_BG_DEFAULT;
    std::optional<std::vector<double>> bannerCrop;       // [x, y, w, h] fractions, bottom-left
    int64_t bannerMode = 0;                              // 1 contain, else cover
    double bannerRatio = ALARM_DEFAULT_RATIO;
    double textSize = 0;                                 // 1 or less: automatic
    platform::Color textColor = platform::Color::white();
    double textStroke = 0;                               // outline width in points; 0: none
    platform::Color textStrokeColor = platform::Color::black();
    std::optional<std::string> textFontName;             // none: the bold system font
    double textPosX = 0;                                 // -1 left ... 1 right
    double textPosY = 0;                                 // -1 bottom ... 1 top
    std::optional<double> subGap;                        // none: automatic
    std::optional<platform::Color> subColor;             // none: the title colour

    // The one listener: (seconds left, running, paused), called synchronously
    // after start, pause, resume and stop when they take effect, on every tick
    // that does not expire, and at expiry (0, false, false) just before the
    // alert shows. The panel installs one that holds it weakly.
    std::function<void(double remaining, bool running, bool paused)> onUpdate;

    // Running or paused.
    bool isActive() const { return isRunning || isPaused; }

    // ---- Countdown ----------------------------------------------------------
    // Begins a countdown of `seconds` from any state (a paused one is
    // replaced). Ignored unless seconds > 1 and finite.
    void start(double seconds);
    // Only while running: freezes the remainder, stops the tick.
    void pause();
    // Only while paused with more than 1 s left: runs again to now + remainder.
    void resume();
    // From any state: back to idle. A shown alert stays.
    void stop();

    // Copies the banner settings of a saved state into the banner values, each
    // with its default when absent: the ratio when strictly between 1 and 10
    // (else 6), the title size, outline and gap as stored (within their
    // bounds), the text position within -1...1 (see the stored* functions
    // below). Reads the banner image as the editor reads a chosen one
    // (readBannerImage): a file that is missing, damaged or cut short leaves
    // the banner its colour. Writes nothing.
    void loadBannerBackground(const core::AppState& state);

    // The banner the alert shows for the current banner values and message:
    // its box and title size from layout(message, bannerRatio, textSize), the
    // sub line telling `spent` seconds, the text style and position, the
    // background. The frame is (0, 0, box width, box height).
    std::shared_ptr<AlarmBannerView> makeBanner(double spent) const;

    // Seconds as "MM:SS" below one hour, else "H:MM:SS" (hours not wrapped):
    // rounded half away from zero, negatives (and not-a-number) as 0.
    static std::string fmtHMS(double seconds);

    // ---- Sounds (AlarmSounds.cpp) ------------------------------------------
    // Names of the system sounds (".aiff", ".caf", ".wav" in the system sounds
    // folder) without extension, sorted; {"Glass"} when there are none.
    static std::vector<std::string> soundNames();
    // Rebuilds customSounds from ALARM_DIR (regular files with a sound
    // extension, keyed by the name without extension; the last listed wins).
    void reloadCustomSounds();
    // The key a file of ALARM_DIR goes by in customSounds: its name without
    // the extension (the part from the last dot on).
    static std::string soundKey(const std::string& fileName);
    // A preview of the current choice at the current volume, played again
    // from its start 1.4 s later; the system beep when no sound can be made.
    void playSound();

    // ---- Banner layout (BannerLayout.cpp) -------------------------------------
    // Width of `text` in the bold system font of `size`.
    static double textWidth(const std::string& text, double size);
    // The banner box (at most 900 x 300, ratio kept within 1.05...8) and the
    // title size for a message, ratio and desired size (1 or less: automatic).
    static BannerLayout layout(const std::string& message, double ratio, double desired);
    static BannerLayout layout(const std::string& message, double ratio, double desired,
                               const TextMeasure& measure);
    // The largest title size the layout reaches for a message and ratio.
    static double maxTextSize(const std::string& message, double ratio);
    static double maxTextSize(const std::string& message, double ratio, const TextMeasure& measure);

    // ---- Alert (AlarmAlert.cpp) -----------------------------------------------
    // Closes the shown alert, if any: its shaking and sound stop and the panel
    // leaves the screen. The banner's click calls it.
    void dismissAlert();

    // ---- Read-only looks at the private state (tests) ------------------------
    bool hasTickTimer() const { return timer_ && timer_->isValid(); }
    const platform::ProcessActivity::Token& activity() const { return activity_; }
    // The shown alert panel, or null.
    std::shared_ptr<AlarmPanel> shownAlertPanel() const { return alertPanel_; }
    double alertBaseX() const { return alertBaseX_; }
    bool isShaking() const { return shakeTimer_ && shakeTimer_->isValid(); }
    bool isAlertSounding() const;

private:
    // Running to now + seconds: end date, flags, activity, tick timer.
    void runFor(double seconds);
    // Back to idle (the timer stopped, the activity ended, all counters 0).
    void clear();
    void notify();
    void beginActivityIfNeeded();
    void endActivity();
    void startTimer();
    void stopTimer();
    void tick();
    void fire();
    // AlarmSounds.cpp
    std::shared_ptr<platform::Sound> currentSound() const;
    // The volume as used: limited to 0...1, not-a-number as silence.
    static float usableVolume(float v);
    // AlarmAlert.cpp
    void presentAlert(double spent);
    void beginShaking();
    void shake();

    platform::TimerRef timer_;
    std::shared_ptr<AlarmPanel> alertPanel_;
    std::shared_ptr<platform::Sound> alertSound_;
    platform::TimerRef shakeTimer_;
    double alertBaseX_ = 0;
    platform::ProcessActivity::Token activity_;
};

}  // namespace alarms
