// The alarm engine's countdown, its banner values and the time formatter.

#include "alarm/AlarmManager.h"

#include "alarm/AlarmBannerView.h"
#include "alarm/BannerCropStage.h"
#include "platform/sys/Files.h"
#include "platform/sys/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace alarms {

std::optional<std::string> bannerImagePath(const std::optional<std::string>& name) {
    if (!name || name->empty() || *name == "." || *name == ".." ||
        name->find('/') != std::string::npos || name->find('\0') != std::string::npos)
        return std::nullopt;
    std::string path = core::ALARM_BG_DIR() + "/" + *name;
    if (!platform::files::isRegularFile(path)) return std::nullopt;
    return path;
}

namespace {

// A stored number that is a number, within +-bound; none otherwise.
std::optional<double> bounded(std::optional<double> stored, double bound) {
    if (!stored || std::isnan(*stored)) return std::nullopt;
    return std::clamp(*stored, -bound, bound);
}

}  // namespace

double storedBannerRatio(std::optional<double> stored) {
    const double r = stored.value_or(ALARM_DEFAULT_RATIO);
    return r > ALARM_STORED_RATIO_ABOVE && r < ALARM_STORED_RATIO_BELOW ? r : ALARM_DEFAULT_RATIO;
}

double storedTextSize(std::optional<double> stored) { return bounded(stored, ALARM_TEXT_SIZE_BOUND).value_or(0); }

double storedTextStroke(std::optional<double> stored) {
    return bounded(stored, ALARM_TEXT_STROKE_BOUND).value_or(0);
}

std::optional<double> storedSubGap(std::optional<double> stored) { return bounded(stored, ALARM_SUB_GAP_BOUND); }

double storedTextPosition(std::optional<double> stored) { return bounded(stored, 1).value_or(0); }

// ---- Creation ------------------------------------------------------------------

AlarmManager& AlarmManager::shared() {
    // Created on first use and never freed: it lives as long as the process.
    // Its alert panel is a window of the toolkit, which must not be torn down
    // after the toolkit's application object is gone at exit.
    static std::shared_ptr<AlarmManager>* instance = new std::shared_ptr<AlarmManager>(create());
    return **instance;
}

std::shared_ptr<AlarmManager> AlarmManager::create() { return std::make_shared<AlarmManager>(Token{}); }

AlarmManager::AlarmManager(Token) {}

AlarmManager::~AlarmManager() {
    // Only separate engines end (the shared one never does): leave nothing
    // running behind.
    stopTimer();
    endActivity();
    if (shakeTimer_) shakeTimer_->invalidate();
    if (alertSound_) alertSound_->stop();
    if (alertPanel_) alertPanel_->close();
}

// ---- Countdown -------------------------------------------------------------------

void AlarmManager::start(double seconds) {
    // An infinite countdown could never be shown or end: refused as 1 s or
    // less (and not-a-number) are.
    if (!(seconds > ALARM_MIN_SECONDS) || !std::isfinite(seconds)) return;
    totalSeconds = seconds;
    remaining = seconds;
    runFor(seconds);
    notify();
}

void AlarmManager::pause() {
    if (!isRunning) return;
    if (endDate) remaining = std::max(0.0, *endDate - platform::now());
    isRunning = false;
    isPaused = true;
    stopTimer();
    notify();  // the activity and the end date stay
}

void AlarmManager::resume() {
    if (!isPaused || !(remaining > ALARM_MIN_SECONDS)) return;
    runFor(remaining);  // totalSeconds stays the length as started
    notify();
}

void AlarmManager::stop() {
    clear();
    notify();
}

void AlarmManager::tick() {
    if (!endDate) return;
    // Always from the absolute end: a late or skipped tick (a busy main
    // thread, a sleeping machine) leaves no error behind.
    remaining = std::max(0.0, *endDate - platform::now());
    if (remaining <= ALARM_EXPIRY_MARGIN)
        fire();
    else
        notify();
}

void AlarmManager::fire() {
    const double spent = totalSeconds;  // the length as started: pauses do not count
    clear();
    notify();
    presentAlert(spent);
}

void AlarmManager::runFor(double seconds) {
    endDate = platform::now() + seconds;
    isRunning = true;
    isPaused = false;
    beginActivityIfNeeded();
    startTimer();
}

void AlarmManager::clear() {
    stopTimer();
    endActivity();
    isRunning = false;
    isPaused = false;
    endDate.reset();
    remaining = 0;
    totalSeconds = 0;
}

void AlarmManager::notify() {
    if (!onUpdate) return;
    // A copy: the listener may install another one while it runs.
    auto listener = onUpdate;
    listener(remaining, isRunning, isPaused);
}

void AlarmManager::beginActivityIfNeeded() {
    if (activity_) return;
    activity_ = platform::ProcessActivity::beginActivity(
        platform::ACTIVITY_USER_INITIATED_ALLOWING_IDLE_SYSTEM_SLEEP, ALARM_ACTIVITY_REASON);
}

void AlarmManager::endActivity() {
    if (!activity_) return;
    platform::ProcessActivity::endActivity(activity_);
    activity_.reset();
}

void AlarmManager::startTimer() {
    stopTimer();
    std::weak_ptr<AlarmManager> weak = weak_from_this();
    timer_ = platform::scheduler().scheduleRepeating(
        ALARM_TICK_INTERVAL,
        [weak] {
            if (auto self = weak.lock()) self->tick();
        },
        platform::RunLoopMode::Common);
}

void AlarmManager::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// ---- Banner values ---------------------------------------------------------------

void AlarmManager::loadBannerBackground(const core::AppState& state) {
    bannerColor = state.alarmBannerColor();
    bannerCrop = state.alarmBgCrop;
    bannerMode = state.alarmBgMode.value_or(0);
    bannerRatio = storedBannerRatio(state.alarmBgRatio);
    textSize = storedTextSize(state.alarmTextSize);
    textColor = state.alarmPromptColor();
    textStroke = storedTextStroke(state.alarmTextStroke);
    textStrokeColor = state.alarmPromptStrokeColor();
    textFontName = state.alarmTextFont;
    textPosX = storedTextPosition(state.alarmTextPosX);
    textPosY = storedTextPosition(state.alarmTextPosY);
    subGap = storedSubGap(state.alarmSubGap);
    subColor = state.alarmSubColor();
    bannerImage = {};
    if (auto path = bannerImagePath(state.alarmBgImage)) bannerImage = readBannerImage(*path).image;
}

// ---- Formatting ------------------------------------------------------------------

std::string AlarmManager::fmtHMS(double seconds) {
    // Whole seconds, halves away from zero; never below 0. Not-a-number counts
    // as 0 and lengths beyond a 64-bit count as the largest one.
    double rounded = std::round(seconds);
    long long s = 0;
    if (rounded >= 9.2e18)
        s = std::numeric_limits<long long>::max();
    else if (rounded > 0)
        s = static_cast<long long>(rounded);
    const long long h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
    char buf[64];
    if (h == 0)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, sec);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, sec);
    return buf;
}

}  // namespace alarms
