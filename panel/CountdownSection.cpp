// The right column of the panel: the restart countdown. A header with the
// time left, the start day in large type, a hint line, the month calendar on
// which the first restart day is picked, and the start button (begin, pause,
// resume) with the square stop button beside it.
//
// The countdown is persisted state (countdownActive, countdownPaused,
// countdownFrom, countdownAnchor, countdownElapsed), never a timer of the
// panel's: the calendar's marquee works out the lit day from the saved
// anchor and elapsed time whenever it draws.

#include "panel/PopoverView.h"

#include "controls/MonthCalendarView.h"
#include "panel/SectionKit.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace panel {

namespace dates = platform::dates;
using controls::MonthCalendarView;
using platform::Color;
using platform::Font;
using platform::FontWeight;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

namespace {

constexpr double BUTTON_H = 30;
// The calendar ends this far above the buttons, and is never lower than
// MIN_CALENDAR_H.
constexpr double CALENDAR_GAP = 10;
constexpr double MIN_CALENDAR_H = 160;
constexpr double STAT_W = 78;
constexpr double ICON_TITLE_GAP = 6;

const char* const HINT_BEFORE_STATE = "点日历选启动日期，点「开始」生效";
const char* const HINT_IDLE = "点日历选重启日，点「开始」启动倒计时";
const char* const HINT_RUNNING = "倒计时运行中 · 跑马灯逐日跑向 ";
const char* const HINT_PAUSED = "倒计时已暂停 · 跑马灯停在当天呼吸，点「继续」恢复";

}  // namespace

const Color& PopoverView::CDColor::go() {
    static const Color c{0.16, 0.76, 0.36, 1};
    return c;
}

const Color& PopoverView::CDColor::pause() {
    static const Color c{1.0, 0.58, 0.08, 1};
    return c;
}

double PopoverView::startOfMonth(double date) { return MonthCalendarView::startOfMonth(date); }

// --- Build ------------------------------------------------------------------

double PopoverView::calendarFillHeight(double calendarTop, double buttonsY) {
    return std::max(MIN_CALENDAR_H, calendarTop - (buttonsY + BUTTON_H + CALENDAR_GAP));
}

void PopoverView::buildCountdownColumn(BuildGeometry& g, const core::AppState& state) {
    const double x = g.colX(2), w = g.colW;

    // 1.-3. Header and the time left.
    g.rightY = H0 - 52 - 18;
    addSubview(makeLabel("📅 重启电脑倒计时", Rect{x, g.rightY, w - STAT_W, 18}, Font::system(12, FontWeight::Semibold)));
    statLabel = makeLabel(daysUntilRestartDesc(), Rect{x + w - STAT_W, g.rightY + 2, STAT_W, 14}, Font::system(9.5),
                          systemColor(SystemColor::SecondaryLabel), platform::TextAlignment::Right);
    addSubview(statLabel);

    // 4. The start day in large type.
    g.rightY -= 26;
    midDateLabel = makeLabel(selectedOrStartDesc(), Rect{x, g.rightY - 22, w, 22}, Font::system(16, FontWeight::Bold),
                             systemColor(SystemColor::Label), platform::TextAlignment::Center);
    addSubview(midDateLabel);

    // 5. Hint line (updateCountdownButtons rewrites it at the end of the build).
    g.rightY -= 26;
    pickHintLabel = makeLabel(HINT_BEFORE_STATE, Rect{x, g.rightY - 12, w, 12}, Font::system(10),
                              systemColor(SystemColor::TertiaryLabel), platform::TextAlignment::Center);
    addSubview(pickHintLabel);

    // 6. The calendar's top edge.
    g.rightY -= 20;

    // 7. The month of the picked or stored start day.
    const std::optional<double> start = instantOf(state.scheduleStart);
    const std::optional<double> d = tempSelectedDate ? tempSelectedDate : start;
    if (d) displayMonth = startOfMonth(*d);

    // 8. Down to just above the buttons, never less than MIN_CALENDAR_H.
    const double fillH = calendarFillHeight(g.rightY, g.monY);

    // 9. No superview yet: these assignments rebuild nothing.
    auto calendar = std::make_shared<MonthCalendarView>(Rect{x, 0, w, fillH});
    calendarView = calendar;
    calendar->fillHeight = fillH;
    calendar->setDisplayMonth(displayMonth);
    calendar->setHighlightDate(d);
    std::weak_ptr<View> weak = weak_from_this();
    calendar->onSelectDate = [weak](double date) {
        if (auto v = weak.lock()) static_cast<PopoverView&>(*v).selectDate(date);
    };

    // 10. Its top edge stays on the cursor whatever height it chose.
    calendar->build();
    const double hc = calendar->frame().height();
    calendar->setFrame(Rect{x, g.rightY - hc, calendar->frame().width(), hc});
    addSubview(calendar);

    // 11. Start, pause and resume.
    startBtn = std::make_shared<platform::Button>(Rect{x, g.monY, w, BUTTON_H});
    startBtn->setBezelStyle(platform::BezelStyle::Rounded);
    startBtn->setKeyEquivalent("\r");
    setCountdownTitle(*startBtn, false, false);
    startBtn->setAction(action(&PopoverView::startSchedule));
    addSubview(startBtn);

    // 12. Stop.
    stopBtn = std::make_shared<platform::Button>(Rect{x + w - stopBtnSize, g.monY, stopBtnSize, BUTTON_H});
    stopBtn->setBezelStyle(platform::BezelStyle::Rounded);
    stopBtn->setBezelColor(systemColor(SystemColor::Red));
    stopBtn->setToolTip("停止倒计时");
    whiteTitle(*stopBtn, "■", 13);
    stopBtn->setAction(action(&PopoverView::stopCountdown));
    addSubview(stopBtn);

    // 13.
    calFullWidth = w;
}

// --- The countdown's state machine -------------------------------------------

void PopoverView::startSchedule() {
    const core::AppState& s = controller().state;
    if (!s.cdActive())
        beginCountdown();
    else if (s.cdPaused())
        resumeCountdown();
    else
        pauseCountdown();
}

void PopoverView::beginCountdown() {
    core::PopoverController& c = controller();
    core::AppState& s = c.state;
    const dates::Calendar cal = dates::Calendar::current();
    // 1. Decided before anything is written.
    const bool noPick = !s.scheduleStart && !tempSelectedDate;
    // 2.-3. Never before today.
    const double today = cal.startOfDay(platform::now());
    const std::optional<double> stored = instantOf(s.scheduleStart);
    const double chosen = tempSelectedDate ? *tempSelectedDate : stored ? *stored : platform::now();
    const double start = std::max(cal.startOfDay(chosen), today);
    // 4.-5.
    s.scheduleStart = dates::isoString(start);
    s.scheduleEnd.reset();
    // 6. With nothing picked or stored, the restart time is now.
    if (noPick) {
        const dates::LocalDateTime t = cal.components(platform::now());
        s.restartHour = t.hour;
        s.restartMinute = t.minute;
    }
    // 7.-9.
    s.enabled = true;
    s.lastRestartBlockedReason.reset();
    s.recomputeNextCheck(false);
    // 10.-15. The countdown starts today, counted from now.
    const double now = platform::now();
    s.countdownActive = true;
    s.countdownPaused = false;
    s.countdownFrom = dates::isoString(cal.startOfDay(now));
    s.countdownAnchor = dates::isoString(now);
    s.countdownElapsed = 0.0;
    // 16.-17.
    s.save();
    c.installAgent();
    // 18.-20.
    tempSelectedDate.reset();
    refresh();
    c.refreshUI();
    c.syncPopoverSize();
    // 21.
    c.notify("✅ 已启动", c.state.scheduleStartDesc() + " 开始监测 · 每次重启 " + c.state.nextRestartDesc());
}

void PopoverView::pauseCountdown() {
    core::AppState& s = controller().state;
    const double now = platform::now();
    const double e = s.cdElapsed();
    // A clock set back (an anchor in the future) adds nothing.
    const std::optional<double> anchor = s.cdAnchorDate();
    const double total = anchor ? e + std::max(0.0, now - *anchor) : e;
    s.countdownElapsed = total;
    s.countdownAnchor = dates::isoString(now);
    s.countdownPaused = true;
    s.save();
    applyCountdownChange("⏸ 倒计时已暂停", "跑马灯停在当前日期原地呼吸，点「继续」恢复");
}

void PopoverView::resumeCountdown() {
    core::AppState& s = controller().state;
    s.countdownPaused = false;
    s.countdownAnchor = dates::isoString(platform::now());
    s.save();
    applyCountdownChange("▶️ 倒计时继续", "跑马灯从当前日期继续往重启日跑");
}

void PopoverView::stopCountdown() {
    core::AppState& s = controller().state;
    s.countdownActive = false;
    s.countdownPaused = false;
    s.countdownFrom.reset();
    s.countdownAnchor.reset();
    s.countdownElapsed = 0.0;
    s.save();
    applyCountdownChange("⏹ 倒计时已停止", "跑马灯与蓝色高亮已全部清除；重启计划仍保留，可再点「开始」");
}

void PopoverView::applyCountdownChange(const std::string& title, const std::string& body) {
    updateCountdownButtons();
    syncMarquee();
    updateHint();
    core::PopoverController& c = controller();
    c.refreshUI();
    c.syncPopoverSize();
    c.notify(title, body);
}

// --- Buttons and texts -----------------------------------------------------------

void PopoverView::updateCountdownButtons() {
    const core::AppState& s = controller().state;
    const bool active = s.cdActive();
    const bool paused = s.cdPaused();
    if (startBtn) {
        Rect f = startBtn->frame();
        f.size.width = active ? calFullWidth - (stopBtnSize + stopBtnGap) : calFullWidth;
        startBtn->setFrame(f);
        setCountdownTitle(*startBtn, paused, active);
    }
    if (stopBtn) {
        stopBtn->setHidden(!active);
        const double right = startBtn ? startBtn->frame().maxX() : stopBtn->frame().x() - stopBtnGap;
        stopBtn->setFrameOrigin({right + stopBtnGap, stopBtn->frame().y()});
    }
    if (pickHintLabel) {
        if (!active)
            pickHintLabel->setStringValue(HINT_IDLE);
        else if (paused)
            pickHintLabel->setStringValue(HINT_PAUSED);
        else
            pickHintLabel->setStringValue(HINT_RUNNING + countdownTargetDayDesc());
    }
}

void PopoverView::setCountdownTitle(platform::Button& button, bool paused, bool active) {
    if (!active) {
        button.setBezelColor(CDColor::go());
        setIconTitle(button, "开始", "play.fill");
    } else if (!paused) {
        button.setBezelColor(CDColor::pause());
        setIconTitle(button, "暂停", "pause.fill");
    } else {
        button.setBezelColor(CDColor::pause());
        setIconTitle(button, "继续", "play.fill");
    }
}

void PopoverView::setIconTitle(platform::Button& button, const std::string& title, const std::string& symbol,
                               double size) {
    // 1. The title in white, semibold.
    const Font font = Font::system(size, FontWeight::Semibold);
    const platform::AttributedString text(title, platform::TextAttributes(font, Color::white()));
    const platform::Size ts = text.size();
    // 2.
    const platform::Image icon = whiteSymbolImage(symbol, size);
    const double iw = icon.isNull() ? 0 : icon.size().width;
    const double ih = icon.isNull() ? font.capHeight() : icon.size().height;
    // 3.
    const double H = std::max(ih, ts.height);
    const double gap = icon.isNull() ? 0 : ICON_TITLE_GAP;
    // 4. Side by side, both centred on the height.
    const platform::Image image =
        platform::Image::draw({iw + gap + ts.width, H}, [&](platform::DrawContext& ctx) {
            if (!icon.isNull())
                ctx.drawImage(icon, Rect{0, (H - ih) / 2, iw, ih}, std::nullopt, platform::CompositeOp::SourceOver, 1.0);
            text.draw(ctx, platform::Point{iw + gap, (H - ts.height) / 2});
        }).withTemplate(false);
    // 5. The image is the button's only content.
    button.setImage(image);
    button.setImagePosition(platform::ImagePosition::ImageOnly);
    button.setImageScaling(platform::ImageScaling::None);
    button.setTitle("");
    button.setAttributedTitle(platform::AttributedString());
}

// --- The calendar ----------------------------------------------------------------

void PopoverView::selectDate(double date) {
    // 1. Picked, not saved: it takes effect with the next begin.
    tempSelectedDate = date;
    displayMonth = startOfMonth(date);
    // 2. Two changes, one rebuild.
    if (calendarView) {
        calendarView->suppressRebuild = true;
        calendarView->setDisplayMonth(displayMonth);
        calendarView->setHighlightDate(date);
        calendarView->suppressRebuild = false;
        calendarView->build();
    }
    // 3.
    syncDateUI();
    updateHint();
    controller().refreshUI();
}

void PopoverView::syncDateUI() {
    if (midDateLabel) midDateLabel->setStringValue(selectedOrStartDesc());
    syncMarquee();
}

void PopoverView::syncMarquee() {
    if (!calendarView) return;
    const core::AppState& s = controller().state;
    MonthCalendarView& cal = *calendarView;
    cal.marqueeMode = !s.cdActive() ? MonthCalendarView::MarqueeMode::off
                      : s.cdPaused() ? MonthCalendarView::MarqueeMode::paused
                                     : MonthCalendarView::MarqueeMode::running;
    cal.marqueeFrom = s.cdFromDate().value_or(dates::Calendar::current().startOfDay(platform::now()));
    cal.marqueeTo = countdownTargetDay().value_or(*cal.marqueeFrom);
    cal.marqueeAnchor = s.cdAnchorDate().value_or(platform::now());
    cal.marqueeElapsed = s.cdElapsed();
    cal.refreshMarquee();
}

std::optional<double> PopoverView::countdownTargetDay() const {
    const core::AppState& s = controller().state;
    std::optional<double> day = tempSelectedDate;
    if (!day) day = instantOf(s.nextRestartTarget);
    if (!day) day = instantOf(s.scheduleStart);
    if (!day) return std::nullopt;
    return dates::Calendar::current().startOfDay(*day);
}

std::string PopoverView::countdownTargetDayDesc() const {
    const std::optional<double> day = countdownTargetDay();
    if (!day) return "重启日";
    return dates::Calendar::current().formatMonthDay(*day);
}

std::string PopoverView::daysUntilRestartDesc() const {
    const core::AppState& s = controller().state;
    // 1.
    const std::optional<double> target = s.enabled ? instantOf(s.nextRestartTarget) : std::nullopt;
    if (!target) return "未启动";
    // 2.
    const double left = *target - platform::now();
    if (left <= 0) return "即将重启";
    // 3.-5. Whole days, else whole hours, else whole minutes (0 under one).
    // A parsed instant lies within years 0-9999, so these fit an integer.
    const auto days = static_cast<int64_t>(std::trunc(left / 86400));
    if (days > 0) return "距重启 " + std::to_string(days) + " 天";
    const auto hours = static_cast<int64_t>(std::trunc(left / 3600));
    if (hours > 0) return "距重启 " + std::to_string(hours) + " 小时";
    return "距重启 " + std::to_string(static_cast<int64_t>(std::trunc(left / 60))) + " 分";
}

std::string PopoverView::selectedOrStartDesc() const {
    const core::AppState& s = controller().state;
    std::optional<double> day = tempSelectedDate;
    if (!day) day = instantOf(s.scheduleStart);
    return dates::Calendar::current().formatYearMonthDay(day.value_or(platform::now()));
}

}  // namespace panel
