// The alarm section at the top of the left column: the duration (dial or
// typed minutes), the banner message, the sound and its volume, the banner
// editor's button, and start, pause/resume and stop. The countdown, sounds and
// banner belong to the one alarm engine; this section drives it and shows its
// state, which the engine reports through onUpdate.

#include "panel/PopoverView.h"

#include "alarm/AlarmManager.h"
#include "alarm/BannerEditorHook.h"
#include "controls/RotaryClockView.h"
#include "platform/sys/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

namespace panel {

using alarms::AlarmManager;
using platform::Rect;
using platform::SystemColor;

namespace {

// Texts of the section.
constexpr const char* IDLE_TEXT = "未设定";
// Follows a minute count in the idle countdown label, as in "25 分钟".
constexpr const char* MINUTES_SUFFIX = " 分钟";
// Shown in red in the countdown label when a start is refused.
constexpr const char* ASK_FOR_MINUTES = "请输入分钟";
// Start button titles: idle, running, and paused (where pressing starts again from the minutes
// field).
constexpr const char* START_TITLE = "开始计时";
constexpr const char* RUNNING_TITLE = "计时中";
constexpr const char* RESTART_TITLE = "继续计时";
// The pause button reads PAUSE_TITLE while running and RESUME_TITLE while paused.
constexpr const char* PAUSE_TITLE = "暂停";
constexpr const char* RESUME_TITLE = "继续";
constexpr const char* STOP_TITLE = "停止计时";
constexpr const char* MUTED_TEXT = "静音";
constexpr const char* DEFAULT_MINUTES_TEXT = "25";
// What a screen reader says for the speaker symbol.
constexpr const char* VOLUME_ICON_DESCRIPTION = "音量";

// Buttons that cannot be pressed now are drawn faded.
constexpr double FADED_ALPHA = 0.6;
// At or below this the volume counts as muted: the percentage reads MUTED_TEXT and the speaker is
// drawn slashed.
constexpr double SILENT_VOLUME = alarms::ALARM_SILENT_VOLUME;
// The engine's volume when the state holds none (or an unusable one).
constexpr double DEFAULT_VOLUME = 0.5;
// Point size of the speaker symbol (the icon view scales it down to fit).
constexpr double VOLUME_SYMBOL_SIZE = 13;

// Halves away from zero, as the panel rounds everywhere.
double roundHalfAway(double x) { return std::round(x); }

// Whole minutes 0...60 for the dial.
double dialMinutes(double minutes) { return std::clamp(roundHalfAway(minutes), 0.0, 60.0); }

// "%.<precision>f" without the locale's decimal mark.
std::string fixed(double value, int precision) {
    // Room for any finite double in fixed notation at the precisions used here (0 or 1).
    char buf[400];
    // Adding 0.0 turns -0.0 into +0.0, so a text of "-0" never appears.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value + 0.0, std::chars_format::fixed, precision);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// A decimal number in the usual text form: an optional sign, digits with an
// optional fraction, an optional exponent; the whole text, nothing around it.
// A value beyond the range of a double reads as an infinity, one too small to
// be told from zero as zero.
std::optional<double> decimalNumber(std::string_view s) {
    // The sign is taken off by hand because from_chars rejects a leading '+'.
    std::string_view body = s;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Only digits, points, exponent marks and signs, at least one digit, and no second leading
    // sign; this also refuses "inf", "nan" and "+-5".
    if (body.empty() || body.find_first_not_of("0123456789.eE+-") != std::string_view::npos ||
        body.find_first_of("0123456789") == std::string_view::npos || body[0] == '+' || body[0] == '-')
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // Anything left unread makes the whole text unreadable: "1.2.3" stops at the second point and
    // "1e" at the 'e'.
    if (ptr != body.data() + body.size()) return std::nullopt;
    // On this error from_chars leaves value untouched, so it is set below.
    if (ec == std::errc::result_out_of_range) {
        // Well-formed but out of range: the decimal exponent of the leading
        // digit tells an overflow from an underflow.
        const size_t e = body.find_first_of("eE");
        const std::string_view mantissa = body.substr(0, e);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view ex = body.substr(e + 1);
            const bool exNegative = !ex.empty() && ex[0] == '-';
            if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex.remove_prefix(1);
            // The exponent is capped at LLONG_MAX / 100, so the next multiplication by 10 plus a
            // digit cannot overflow.
            for (char c : ex) exponent = std::min(exponent * 10 + (c - '0'), LLONG_MAX / 100);
            if (exNegative) exponent = -exponent;
        }
        // The point's position, or the end of the mantissa when it has none.
        const size_t point = std::min(mantissa.find('.'), mantissa.size());
        const size_t lead = mantissa.find_first_of("123456789");
        if (lead == std::string_view::npos) {
            value = 0;
        } else {
            // place counts the digits before the point, from the leading nonzero one: "123.4"
            // gives 3 and "0.001" gives -2. The value then lies in [10^(exponent+place-1),
            // 10^(exponent+place)), so "1e400" (1 + 400 > 0) is an infinity and "0.001e-400"
            // (-402) is zero.
            const long long place = lead < point ? (long long)(point - lead) : -(long long)(lead - point - 1);
            value = exponent + place > 0 ? HUGE_VAL : 0;
        }
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // The sign goes on last, so "-1e400" reads as minus infinity.
    return negative ? -value : value;
}

// Removes every occurrence of `what`, searching again at the point of each removal.
std::string replacingAll(std::string text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

platform::Color color(SystemColor c) { return platform::systemColor(c); }

// Every use in this section goes to the application's one alarm engine.
AlarmManager& engine() { return AlarmManager::shared(); }

}  // namespace

// ---- Texts -------------------------------------------------------------------

double PopoverView::parseAlarmDuration(const std::string& text) {
    // Gives the duration in seconds, or 0 for an empty, unreadable, non-positive or overlong text.
    const std::string t = platform::trimmingWhitespaceAndNewlines(text);
    if (t.empty()) return 0;
    double seconds = 0;
    // "1:30" reads as 1 hour 30 minutes, 5400 s; "1::30" reads the same, and a piece that is not a
    // number counts as 0, so "1:x" gives 3600 s.
    if (t.find(':') != std::string::npos) {
        // Hours and minutes; empty pieces are dropped, later pieces ignored.
        std::vector<std::string_view> pieces;
        std::string_view rest(t);
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            std::string_view piece = rest.substr(0, colon);
            if (!piece.empty()) pieces.push_back(piece);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        const double hours = pieces.size() > 0 ? decimalNumber(pieces[0]).value_or(0) : 0;
        const double minutes = pieces.size() > 1 ? decimalNumber(pieces[1]).value_or(0) : 0;
        seconds = hours * 3600 + minutes * 60;
    } else {
        // "分钟" goes first, since removing "分" first would leave "钟" behind; trimming afterwards
        // lets "25 分钟" read as 25 minutes, 1500 s.
        const std::string number = platform::trimmingWhitespace(replacingAll(replacingAll(t, "分钟"), "分"));
        seconds = decimalNumber(number).value_or(0) * 60;
    }
    // Never below 0; not a number, infinite and absurdly long count as unreadable.
    if (!(seconds > 0) || !std::isfinite(seconds) || seconds > MAX_ALARM_SECONDS) return 0;
    return seconds;
}

// Whole minutes without a fraction, others with one decimal: 25.004 gives "25" and 2.5 gives
// "2.5"; a non-finite count gives "0".
std::string PopoverView::fmtMinutes(double minutes) {
    if (!std::isfinite(minutes)) return "0";
    const double r = roundHalfAway(minutes);
    if (std::fabs(minutes - r) < 0.01) return fixed(r, 0);
    return fixed(minutes, 1);
}

std::string PopoverView::volPctText(float volume) {
    // NaN counts as 0 and so reads as muted; 0.5 gives "50%".
    const double v = std::isnan(volume) ? 0.0 : std::clamp(double(volume), 0.0, 1.0);
    if (v <= SILENT_VOLUME) return MUTED_TEXT;
    return fixed(roundHalfAway(v * 100), 0) + "%";
}

std::string PopoverView::volumeSymbolName(float volume) {
    // The negated test sends NaN to the slashed symbol as well; below 0.34 one wave, below 0.67
    // two, else three.
    if (!(volume > SILENT_VOLUME)) return "speaker.slash.fill";
    if (volume < 0.34f) return "speaker.wave.1.fill";
    if (volume < 0.67f) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

// ---- Build -------------------------------------------------------------------

void PopoverView::loadAlarmEngineSettings(const core::AppState& state) {
    // A stored volume outside 0...1 is limited; one that is no number at all
    // counts as absent. The file keeps it until the slider is moved.
    double v = state.alarmVolume.value_or(DEFAULT_VOLUME);
    // The panel's volume row takes the engine's volume from here, so the engine never gets NaN.
    if (std::isnan(v)) v = DEFAULT_VOLUME;
    engine().volume = float(std::clamp(v, 0.0, 1.0));
    engine().loadBannerBackground(state);
}

// Builds the rows top-down: y is a reference to g.leftY, so each row's height lowers the left
// column's cursor for the section built next. The views land in members that the handlers and
// syncAlarmUI use, and the engine's onUpdate is wired last.
void PopoverView::buildAlarmSection(core::PopoverController& controller, BuildGeometry& g) {
    using platform::Button;
    using platform::Font;
    using platform::FontWeight;
    using platform::TextField;
    const core::AppState& state = controller.state;
    AlarmManager& alarm = engine();
    // Every closure holds the panel weakly; a call arriving after the panel is gone does nothing.
    auto weak = weakPanel();
    const double x0 = g.colX(0), w = g.colW;
    double& y = g.leftY;

    // Header.
    auto header = TextField::label("⏰ 闹铃提醒", Rect{x0, y - 18, w, 18});
    header->setFont(Font::system(12, FontWeight::Semibold));
    addSubview(header);
    // The 18-point header plus a 6-point gap.
    y -= 24;

    // Tool row: background, sound file, sound pop-up, delete.
    auto toolButton = [&](const Rect& frame, const std::string& title, const std::string& tip,
                          std::function<void()> action) {
        auto b = Button::make(frame, title, std::move(action));
        b->setBezelStyle(platform::BezelStyle::Rounded);
        b->setControlSize(platform::ControlSize::Small);
        b->setFont(Font::system(10));
        b->setToolTip(tip);
        addSubview(b);
        return b;
    };
    // Two 54-point tool buttons 5 points apart, so the pop-up starts at x0 + 118.
    toolButton(Rect{x0, y - 22, 54, 22}, "🖼 背景", "设置到点提示框的背景图 / 背景色（可替换、可重置）", [weak] {
        if (auto self = weak.lock()) self->chooseAlarmBackground();
    });
    toolButton(Rect{x0 + 59, y - 22, 54, 22}, "📁 铃声", "选择本地音频文件（自动保存到 APP 数据目录，删除原文件也不丢）",
               [weak] {
                   if (auto self = weak.lock()) self->alarmChooseFile();
               });

    // The pop-up ends at x0 + w - 31, leaving the 26-point delete button and a 5-point gap.
    auto popup = std::make_shared<platform::PopUpButton>(Rect{x0 + 118, y - 21, w - 149, 22}, false);
    popup->setControlSize(platform::ControlSize::Small);
    popup->setFont(Font::system(9.5));
    // Reloaded before filling, so the list and the customSounds lookup below agree.
    alarm.reloadCustomSounds();
    fillSoundList(*popup);
    // The saved sound, when the list still has it; else the first item.
    const int saved = state.alarmSound ? popup->indexOfItem(*state.alarmSound) : -1;
    if (saved >= 0) {
        popup->selectItem(saved);
        const std::string& title = *state.alarmSound;
        // A custom sound plays from its file, a system sound by name: exactly one of selectedURL
        // and soundName is set.
        if (auto it = alarm.customSounds.find(title); it != alarm.customSounds.end()) {
            alarm.selectedURL = it->second;
            alarm.soundName.clear();
        } else {
            alarm.soundName = title;
            alarm.selectedURL.reset();
        }
    } else {
        popup->selectItem(0);
        const std::string first = popup->titleOfSelectedItem();
        // An empty list leaves the engine with the fallback sound; the saved state is not changed
        // here.
        alarm.soundName = popup->numberOfItems() > 0 ? first : std::string(alarms::ALARM_FALLBACK_SOUND);
        alarm.selectedURL.reset();
    }
    popup->setAction([weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->alarmSoundChanged(static_cast<platform::PopUpButton&>(sender));
    });
    addSubview(popup);
    alarmSoundPopup = popup;

    auto del = Button::make(Rect{x0 + w - 26, y - 22, 26, 22}, "🗑", [weak] {
        if (auto self = weak.lock()) self->alarmDeleteSound();
    });
    del->setBezelStyle(platform::BezelStyle::Rounded);
    del->setControlSize(platform::ControlSize::Small);
    del->setToolTip("删除当前选中的自定义铃声（系统铃声不可删）");
    addSubview(del);
    alarmDeleteBtn = del;
    // Run after the selection, so the delete button matches the selected sound.
    updateDeleteBtnState();
    y -= 28;

    // Volume row: speaker, slider (sends once, on release), percentage.
    const float volume = float(std::clamp(double(alarm.volume), 0.0, 1.0));
    auto icon = std::make_shared<platform::ImageView>(Rect{x0, y - 20, 16, 20});
    icon->setContentTintColor(color(SystemColor::SecondaryLabel));
    icon->setImageScaling(platform::ImageScaling::ProportionallyDown);
    addSubview(icon);
    alarmVolumeIcon = icon;
    auto slider = platform::Slider::make(Rect{x0 + 22, y - 20, w - 62, 20}, 0, 1, volume);
    slider->setControlSize(platform::ControlSize::Small);
    // The action comes once on release, since each call saves the state and plays the sound.
    slider->setContinuous(false);
    slider->setAction([weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->alarmVolumeChanged(static_cast<platform::Slider&>(sender));
    });
    addSubview(slider);
    auto pct = TextField::label(volPctText(volume), Rect{x0 + w - 36, y - 20, 36, 20});
    pct->setFont(Font::system(9.5));
    pct->setTextColor(color(SystemColor::SecondaryLabel));
    pct->setAlignment(platform::TextAlignment::Right);
    addSubview(pct);
    alarmVolPct = pct;
    updateVolumeIcon(volume);
    y -= 26;

    // Dial block: the dial, the countdown label, the minutes field, its caption.
    auto dial = std::make_shared<controls::RotaryClockView>(Rect{x0, y - 60, 60, 60});
    // The dial shows the typed duration in whole minutes up to 60: "1:30" (90 minutes) shows 60,
    // an unreadable text 0.
    dial->setMinutes(dialMinutes(parseAlarmDuration(alarmMinutesText) / 60));
    // The dial writes its rounded minutes into both the member and the field; the member is what a
    // rebuild of this panel puts back into the field.
    dial->onChange = [weak](double m) {
        auto self = weak.lock();
        if (!self) return;
        const std::string n = fixed(dialMinutes(m), 0);
        self->alarmMinutesText = n;
        if (self->alarmMinutesField) self->alarmMinutesField->setStringValue(n);
        self->refreshAlarmIdleLabel();
    };
    addSubview(dial);
    alarmDial = dial;

    // Starts idle; the syncAlarmUI call at the end of the build sets the real text.
    auto countdown = TextField::label(IDLE_TEXT, Rect{x0 + 70, y - 22, w - 70, 22});
    countdown->setFont(Font::monospacedDigitSystem(16, FontWeight::Bold));
    countdown->setTextColor(color(SystemColor::TertiaryLabel));
    addSubview(countdown);
    alarmCountdown = countdown;

    auto minutesField = std::make_shared<TextField>(Rect{x0 + 70, y - 60, 64, 20});
    minutesField->setPlaceholderString(DEFAULT_MINUTES_TEXT);
    minutesField->setBezelStyle(platform::TextFieldBezelStyle::Rounded);
    minutesField->setFont(Font::system(11));
    minutesField->setAlignment(platform::TextAlignment::Center);
    minutesField->setStringValue(alarmMinutesText);
    // Return in the minutes field starts the alarm.
    minutesField->setAction([weak] {
        if (auto self = weak.lock()) self->alarmStart();
    });
    addSubview(minutesField);
    alarmMinutesField = minutesField;

    auto caption = TextField::label("分钟后提醒", Rect{x0 + 138, y - 57, w - 138, 14});
    caption->setFont(Font::system(10));
    caption->setTextColor(color(SystemColor::TertiaryLabel));
    addSubview(caption);
    y -= 68;

    // The banner message.
    auto messageCaption = TextField::label("📝 闹铃提示文字（不填用默认）", Rect{x0, y - 16, w, 14});
    messageCaption->setFont(Font::system(10, FontWeight::Medium));
    messageCaption->setTextColor(color(SystemColor::SecondaryLabel));
    addSubview(messageCaption);
    y -= 18;

    auto message = std::make_shared<TextField>(Rect{x0, y - 24, w, 24});
    message->setPlaceholderString("例如：会议开始了，快休息一下");
    message->setBezelStyle(platform::TextFieldBezelStyle::Rounded);
    message->setFont(Font::system(11));
    message->setDrawsBackground(true);
    message->setBackgroundColor(color(SystemColor::TextBackground));
    message->setStringValue(state.alarmMessage.value_or(""));
    // The end of editing and Return both save the message through alarmMessageChanged.
    message->onEndEditing = [weak](TextField& field) {
        if (auto self = weak.lock()) self->controlTextDidEndEditing(field);
    };
    message->setAction([weak] {
        if (auto self = weak.lock()) self->alarmMessageChanged();
    });
    addSubview(message);
    alarmMessageField = message;
    // The engine gets the saved message, so a rebuild leaves it as the field shows it.
    alarm.message = state.alarmMessage.value_or("");
    y -= 32;

    // Start, pause/resume, stop: together exactly the column's width.
    const double b = (w - 12) / 3;
    auto rowButton = [&](double x, std::function<void(PopoverView&)> action) {
        auto button = Button::make(Rect{x, y - 28, b, 28}, "", [weak, action] {
            if (auto self = weak.lock()) action(*self);
        });
        button->setBezelStyle(platform::BezelStyle::Rounded);
        addSubview(button);
        return button;
    };
    alarmStartBtn = rowButton(x0, [](PopoverView& p) { p.alarmStart(); });
    alarmStartBtn->setBezelColor(color(SystemColor::ControlAccent));
    // Start and stop get white titles over their accent and red bezels; pause keeps the plain
    // title.
    setWhiteTitle(*alarmStartBtn, START_TITLE, 11);
    alarmPauseBtn = rowButton(x0 + b + 6, [](PopoverView& p) { p.alarmPause(); });
    alarmPauseBtn->setTitle(PAUSE_TITLE);
    alarmPauseBtn->setFont(Font::system(11));
    auto stop = rowButton(x0 + 2 * (b + 6), [](PopoverView& p) { p.alarmStop(); });
    stop->setBezelColor(color(SystemColor::Red));
    setWhiteTitle(*stop, STOP_TITLE, 11);
    alarmStopBtn = stop;
    y -= 28;

    // From now on the engine reports to this panel (weakly held); a countdown
    // that runs across the rebuild shows at once.
    alarm.onUpdate = [weak](double remaining, bool running, bool paused) {
        if (auto self = weak.lock()) self->syncAlarmUI(remaining, running, paused);
    };
    syncAlarmUI(alarm.remaining, alarm.isRunning, alarm.isPaused);

    // An empty band before the display-sleep section.
    y -= 76;
}

// ---- Handlers ------------------------------------------------------------------

void PopoverView::alarmStart() {
    // Without a field the text is empty, reads as 0 and the start is refused.
    const double seconds = parseAlarmDuration(alarmMinutesField ? alarmMinutesField->stringValue() : "");
    // The message is saved whatever the duration.
    alarmMessageChanged();
    // The engine ignores 1 s or less without a word: the panel refuses it
    // visibly, as it refuses what it cannot read.
    if (seconds > alarms::ALARM_MIN_SECONDS) {
        // The field is rewritten in minutes: "1:30" becomes "90", "2.5" stays "2.5"; the dial
        // stops at 60.
        alarmMinutesText = fmtMinutes(seconds / 60);
        if (alarmMinutesField) alarmMinutesField->setStringValue(alarmMinutesText);
        if (alarmDial) alarmDial->setMinutes(std::min(seconds / 60, 60.0), false);
        engine().start(seconds);
    } else {
        // The red prompt stays until syncAlarmUI or refreshAlarmIdleLabel rewrites the label.
        platform::Application::shared().beep();
        if (alarmCountdown) {
            alarmCountdown->setStringValue(ASK_FOR_MINUTES);
            alarmCountdown->setTextColor(color(SystemColor::Red));
        }
    }
}

void PopoverView::alarmPause() {
    AlarmManager& alarm = engine();
    // Pauses a running countdown, resumes a paused one, and does nothing when idle.
    if (alarm.isRunning)
        alarm.pause();
    else if (alarm.isPaused)
        alarm.resume();
}

void PopoverView::alarmStop() { engine().stop(); }

void PopoverView::alarmSoundChanged(platform::PopUpButton& popup) {
    core::PopoverController& controller = PopoverView::controller();
    AlarmManager& alarm = engine();
    std::string title = popup.titleOfSelectedItem();
    // With no item selected the fallback sound is used and saved.
    if (!popup.selectedItem()) title = alarms::ALARM_FALLBACK_SOUND;
    if (auto it = alarm.customSounds.find(title); it != alarm.customSounds.end()) {
        alarm.selectedURL = it->second;
        alarm.soundName.clear();
    } else {
        alarm.soundName = title;
        alarm.selectedURL.reset();
    }
    // The saved title is what the next build looks up in the pop-up.
    controller.state.alarmSound = title;
    controller.state.save();
    updateDeleteBtnState();
    // Plays the new choice as a preview.
    alarm.playSound();
}

void PopoverView::chooseAlarmBackground() {
    core::PopoverController& controller = PopoverView::controller();
    alarms::openBannerEditor(controller.shared_from_this());
}

void PopoverView::alarmVolumeChanged(platform::Slider& slider) {
    core::PopoverController& controller = PopoverView::controller();
    double value = slider.doubleValue();
    // NaN becomes 0 before clamping, since clamp passes NaN through.
    if (std::isnan(value)) value = 0;
    const float v = float(std::clamp(value, 0.0, 1.0));
    AlarmManager& alarm = engine();
    alarm.volume = v;
    controller.state.alarmVolume = double(v);
    controller.state.save();
    updateVolumeIcon(v);
    if (alarmVolPct) alarmVolPct->setStringValue(volPctText(v));
    // Plays the sound at the new volume as a preview.
    alarm.playSound();
}

void PopoverView::updateVolumeIcon(float volume) {
    if (!alarmVolumeIcon) return;
    alarmVolumeIcon->setImage(platform::symbolImage(volumeSymbolName(volume), VOLUME_SYMBOL_SIZE)
                                  .withAccessibilityDescription(VOLUME_ICON_DESCRIPTION));
}

void PopoverView::alarmMessageChanged() {
    core::PopoverController& controller = PopoverView::controller();
    // Trimmed; an empty message removes the saved one and leaves the engine's message empty.
    const std::string text =
        platform::trimmingWhitespaceAndNewlines(alarmMessageField ? alarmMessageField->stringValue() : "");
    if (text.empty())
        controller.state.alarmMessage.reset();
    else
        controller.state.alarmMessage = text;
    controller.state.save();
    engine().message = text;
}

void PopoverView::controlTextDidEndEditing(platform::TextField& field) {
    // Only the message field's end of editing is handled here.
    if (alarmMessageField && &field == alarmMessageField.get()) alarmMessageChanged();
}

// ---- Showing the engine's state --------------------------------------------------

void PopoverView::syncAlarmUI(double remaining, bool running, bool paused) {
    // Without the countdown label, no view of the section is updated.
    if (!alarmCountdown) return;
    const bool active = running || paused;
    if (active) {
        // While active the label shows the engine's remaining time, in the label colour while
        // running and the secondary colour while paused.
        alarmCountdown->setStringValue(AlarmManager::fmtHMS(remaining));
        alarmCountdown->setTextColor(color(running ? SystemColor::Label : SystemColor::SecondaryLabel));
    } else {
        // Idle: the field's text, or the stored minutes without a field; "90" shows "90 分钟", "2.5"
        // shows "2.5 分钟", and "0.5" (30 s, under a minute) shows IDLE_TEXT.
        const double d = parseAlarmDuration(alarmMinutesField ? alarmMinutesField->stringValue() : alarmMinutesText);
        alarmCountdown->setStringValue(d / 60 >= 1 ? fmtMinutes(d / 60) + MINUTES_SUFFIX : IDLE_TEXT);
        alarmCountdown->setTextColor(color(SystemColor::TertiaryLabel));
    }
    // The dial is locked while a countdown runs or is paused.
    if (alarmDial) alarmDial->setEnabled(!active);
    if (alarmStartBtn) {
        // Start is disabled and faded only while running; while paused it reads RESTART_TITLE and
        // calls alarmStart, which starts afresh from the field.
        alarmStartBtn->setEnabled(!running);
        setWhiteTitle(*alarmStartBtn, running ? RUNNING_TITLE : paused ? RESTART_TITLE : START_TITLE, 11);
        alarmStartBtn->setAlpha(running ? FADED_ALPHA : 1);
    }
    if (alarmPauseBtn) {
        alarmPauseBtn->setEnabled(active);
        alarmPauseBtn->setTitle(paused ? RESUME_TITLE : PAUSE_TITLE);
    }
    if (alarmStopBtn) {
        alarmStopBtn->setEnabled(active);
        alarmStopBtn->setAlpha(active ? 1 : FADED_ALPHA);
    }
}

void PopoverView::refreshAlarmIdleLabel() {
    if (engine().isActive() || !alarmCountdown) return;
    // Unlike syncAlarmUI this rounds to whole minutes and uses an empty text without a field:
    // "2.5" shows "3 分钟" and "0.4" shows IDLE_TEXT; nothing changes while the engine is active.
    const double k = roundHalfAway(parseAlarmDuration(alarmMinutesField ? alarmMinutesField->stringValue() : "") / 60);
    alarmCountdown->setStringValue(k < 1 ? IDLE_TEXT : fixed(k, 0) + MINUTES_SUFFIX);
    alarmCountdown->setTextColor(color(SystemColor::TertiaryLabel));
}

// ---- Shared ------------------------------------------------------------------------

std::weak_ptr<PopoverView> PopoverView::weakPanel() {
    // Requires the panel to be owned through a shared pointer.
    return std::static_pointer_cast<PopoverView>(sharedFromThis());
}

}  // namespace panel
