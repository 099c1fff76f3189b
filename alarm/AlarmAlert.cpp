// The alert at expiry: the looping sound, the banner panel at the top centre
// of the screen above every window, its shake, and its dismissal.

#include "alarm/AlarmBannerView.h"
#include "alarm/AlarmManager.h"

#include "platform/sys/Sound.h"
#include "platform/sys/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <numbers>

namespace alarms {

namespace {

// On every space, over full-screen windows, stationary, out of the window
// cycle.
constexpr unsigned ALERT_COLLECTION_BEHAVIOR =
    platform::COLLECTION_CAN_JOIN_ALL_SPACES | platform::COLLECTION_FULL_SCREEN_AUXILIARY |
    platform::COLLECTION_STATIONARY | platform::COLLECTION_IGNORES_CYCLE;

// The area the alert is placed in: the main screen's visible frame, else the
// first screen's, else a 1440 x 900 screen at the origin.
platform::Rect alertArea() {
    if (auto main = platform::Screen::main()) return main->visibleFrame;
    auto all = platform::Screen::screens();
    if (!all.empty()) return all.front().visibleFrame;
    return ALERT_FALLBACK_AREA;
}

// Moves the shown panel's left edge to x, keeping its y and size.
void moveAlertTo(AlarmPanel& panel, double x) {
    const platform::Rect f = panel.frame();
    panel.setFrame({x, f.y(), f.width(), f.height()}, true);
}

}  // namespace

void AlarmManager::presentAlert(double spent) {
    // 1. At most one alert.
    dismissAlert();

    // 2. The sound, looping; the beep when there is none; silence at 0.001 or less.
    const float v = usableVolume(volume);
    if (v > ALARM_SILENT_VOLUME) {
        if (auto sound = currentSound()) {
            sound->setVolume(v);
            sound->setLoops(true);
            sound->play();
            alertSound_ = sound;
        } else {
            platform::Application::shared().beep();
        }
    }

    // 3-4. The banner, as the engine's values say now (later changes do not
    //      reach it), in the box laid out for the message.
    auto banner = makeBanner(spent);
    const double width = banner->frame().width(), height = banner->frame().height();

    // 5-6. Top centre, 10 points below the top of the visible area.
    const platform::Rect area = alertArea();
    const double x = area.midX() - width / 2;
    const double y = area.maxY() - height - ALERT_TOP_GAP;

    // 7-8. The panel: above everything, never hidden on deactivation, clear
    // around the banner's rounded corners.
    auto panel = std::make_shared<AlarmPanel>(platform::Rect{x, y, width, height}, platform::WINDOW_STYLE_BORDERLESS);
    panel->setLevel(platform::WINDOW_LEVEL_MAXIMUM);
    panel->setHidesOnDeactivate(false);
    panel->setOpaque(false);
    panel->setBackgroundColor(platform::Color::clear());
    panel->setHasShadow(true);
    panel->setReleasedWhenClosed(false);
    panel->setCollectionBehavior(ALERT_COLLECTION_BEHAVIOR);

    // 10. One click closes it.
    std::weak_ptr<AlarmManager> weak = weak_from_this();
    banner->onClick = [weak] {
        if (auto self = weak.lock()) self->dismissAlert();
    };

    // 11. Shown in front without asking, then the application comes forward.
    panel->setContentView(banner);
    panel->orderFrontRegardless();
    platform::Application::shared().activate(true);

    // 12.
    alertPanel_ = panel;
    alertBaseX_ = x;

    // 13. The shaking starts 5 s later if the alert (this one or a newer one) is
    // still shown then.
    platform::scheduler().scheduleOnce(
        ALERT_SHAKE_DELAY,
        [weak] {
            if (auto self = weak.lock()) self->beginShaking();
        },
        platform::RunLoopMode::Common);
}

std::shared_ptr<AlarmBannerView> AlarmManager::makeBanner(double spent) const {
    const std::string text = bannerTitle(message);
    const BannerLayout lay = layout(text, bannerRatio, textSize);
    auto banner = std::make_shared<AlarmBannerView>(platform::Rect{0, 0, lay.size.width, lay.size.height});
    banner->configure(spent, text, lay.font);
    banner->setTextStyle(textColor, textStroke, textStrokeColor, textFontName);
    banner->setSubStyle(subGap, subColor);
    banner->setTextPosition(textPosX, textPosY);
    banner->setBackground(bannerImage, bannerColor, bannerCrop, bannerMode);
    return banner;
}

void AlarmManager::beginShaking() {
    if (!alertPanel_) return;
    shake();
    std::weak_ptr<AlarmManager> weak = weak_from_this();
    auto timer = platform::scheduler().scheduleRepeating(
        ALERT_SHAKE_INTERVAL,
        [weak] {
            if (auto self = weak.lock())
                if (self->alertPanel_) self->shake();
        },
        platform::RunLoopMode::Common);
    // An earlier alert's delayed start may have begun one already: one timer only.
    if (shakeTimer_) shakeTimer_->invalidate();
    shakeTimer_ = timer;
}

void AlarmManager::shake() {
    if (!alertPanel_) return;
    const double base = alertBaseX_;
    std::weak_ptr<AlarmManager> weak = weak_from_this();
    // Three swings to the right first, the amplitude falling linearly from 26
    // points to 0 over 0.85 s, one move every 0.025 s. Each move acts on the
    // panel shown when it runs.
    for (int i = 0; i < ALERT_SHAKE_STEPS; ++i) {
        const double t = double(i) / (ALERT_SHAKE_STEPS - 1);
        const double offset =
            std::sin(2 * std::numbers::pi * ALERT_SHAKE_SWINGS * t) * (1 - t) * ALERT_SHAKE_AMPLITUDE;
        platform::scheduler().scheduleOnce(
            t * ALERT_SHAKE_DURATION,
            [weak, base, offset] {
                auto self = weak.lock();
                if (self && self->alertPanel_) moveAlertTo(*self->alertPanel_, base + offset);
            },
            platform::RunLoopMode::Common);
    }
    platform::scheduler().scheduleOnce(
        ALERT_SHAKE_RETURN,
        [weak, base] {
            auto self = weak.lock();
            if (self && self->alertPanel_) moveAlertTo(*self->alertPanel_, base);
        },
        platform::RunLoopMode::Common);
}

void AlarmManager::dismissAlert() {
    if (shakeTimer_) shakeTimer_->invalidate();
    shakeTimer_.reset();
    if (alertSound_) alertSound_->stop();
    alertSound_.reset();
    if (auto panel = std::move(alertPanel_)) {
        panel->orderOut();
        panel->close();
        // The click that dismisses comes from inside the panel: it is let go
        // on a later turn of the main loop, not while its own event runs.
        platform::scheduler().asyncMain([panel] {});
    }
}

}  // namespace alarms
