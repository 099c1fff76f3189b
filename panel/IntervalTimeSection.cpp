// The top of the middle column: the restart interval (5 to 90 days) and the
// restart time of day (half-hour steps), and the next-restart line under them.
// Moving a slider stores the value, recomputes the next restart from now,
// saves and brings the panel in line; the countdown is left alone.

#include "panel/PopoverView.h"

#include "controls/MonthCalendarView.h"
#include "panel/SectionKit.h"
#include "platform/sys/Dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace panel {

using platform::Color;
using platform::Font;
using platform::FontWeight;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

namespace {

constexpr int INTERVAL_MIN = 5;
constexpr int INTERVAL_MAX = 90;
// The time slider counts half hours from midnight.
constexpr int TIME_STEPS_MAX = 47;
constexpr int TIME_TICK_MARKS = 25;

// Values another program may have written to the state file lie anywhere.
// The labels show them as they are, since the schedule uses them so; only
// the sliders' positions are kept in range. The state keeps its value until
// the user moves a slider.
int64_t sliderInterval(const core::AppState& s) { return std::clamp<int64_t>(s.restartIntervalDays, INTERVAL_MIN, INTERVAL_MAX); }
int sliderHour(const core::AppState& s) { return static_cast<int>(std::clamp<int64_t>(s.restartHour, 0, 23)); }
int sliderMinute(const core::AppState& s) { return static_cast<int>(std::clamp<int64_t>(s.restartMinute, 0, 59)); }

// The half-hour step at or below the restart time.
int timeSliderValue(const core::AppState& s) { return 2 * sliderHour(s) + (sliderMinute(s) >= 30 ? 1 : 0); }

// "%02d:%02d" of the stored hour and minute, whole 64-bit values included.
std::string timeText(const core::AppState& s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(s.restartHour),
                  static_cast<long long>(s.restartMinute));
    return buf;
}

std::string nextRestartLine(const core::AppState& s) { return "下次重启：" + s.nextRestartDesc(); }

}  // namespace

void PopoverView::buildIntervalTimeRows(BuildGeometry& g, const core::AppState& state) {
    const double x = g.colX(1), w = g.colW;
    const Color tertiary = systemColor(SystemColor::TertiaryLabel);

    // 1.-2. Interval header and value.
    g.midY -= 18;
    addSubview(makeLabel("⏱ 重启间隔（天）", Rect{x, g.midY, w - 60, 18}, Font::system(12, FontWeight::Semibold)));
    dayLabel = makeLabel(core::fmtDays(state.restartIntervalDays), Rect{x + w - 60, g.midY, 60, 18},
                         Font::monospacedDigitSystem(12, FontWeight::Bold), systemColor(SystemColor::Label),
                         platform::TextAlignment::Right);
    addSubview(dayLabel);

    // 3. Interval slider.
    g.midY -= 22;
    auto interval = platform::Slider::make(Rect{x, g.midY, w, 24}, INTERVAL_MIN, INTERVAL_MAX,
                                           static_cast<double>(sliderInterval(state)));
    interval->setAction(senderAction(&PopoverView::intervalChanged));
    addSubview(interval);

    // 4. Its ends.
    g.midY -= 26;
    addSubview(makeLabel("5天", Rect{x, g.midY, 30, 12}, Font::system(9), tertiary));
    addSubview(makeLabel("90天", Rect{x + w - 30, g.midY, 30, 12}, Font::system(9), tertiary,
                         platform::TextAlignment::Right));

    // 5. Time header and value.
    g.midY -= 26;
    addSubview(makeLabel("🕐 重启当天几点", Rect{x, g.midY, w - 56, 18}, Font::system(12, FontWeight::Semibold)));
    timeLabel = makeLabel(timeText(state), Rect{x + w - 56, g.midY, 56, 18},
                          Font::monospacedDigitSystem(14, FontWeight::Bold), systemColor(SystemColor::Label),
                          platform::TextAlignment::Right);
    addSubview(timeLabel);

    // 6. Time slider in half-hour steps.
    g.midY -= 24;
    timeSlider = platform::Slider::make(Rect{x, g.midY, w, 24}, 0, TIME_STEPS_MAX, timeSliderValue(state));
    timeSlider->setNumberOfTickMarks(TIME_TICK_MARKS);
    timeSlider->setTickMarkPosition(platform::TickMarkPosition::Below);
    timeSlider->setAllowsTickMarkValuesOnly(false);
    timeSlider->setAction(senderAction(&PopoverView::timeChanged));
    addSubview(timeSlider);

    // 7. The next restart.
    g.midY -= 26;
    nextTimeHint = makeLabel(nextRestartLine(state), Rect{x, g.midY, w, 14}, Font::system(10), tertiary);
    nextTimeHint->setLineBreakMode(platform::LineBreakMode::TruncatingTail);
    addSubview(nextTimeHint);

    // 8. The accent colour rows follow.
    g.midY -= 28;
}

void PopoverView::intervalChanged(platform::Control& sender) {
    core::AppState& s = controller().state;
    s.restartIntervalDays = sender.intValue();
    s.recomputeNextCheck(true);
    s.save();
    syncTimeUI();
}

void PopoverView::timeChanged(platform::Control& sender) {
    // Half hours, rounded half away from zero; the knob snaps to the step.
    const int v = static_cast<int>(std::round(sender.doubleValue()));
    sender.setIntValue(v);
    core::AppState& s = controller().state;
    s.restartHour = v / 2;
    s.restartMinute = (v % 2) * 30;
    s.recomputeNextCheck(true);
    s.save();
    syncTimeUI();
}

void PopoverView::syncTimeUI() {
    core::PopoverController& c = controller();
    const core::AppState& s = c.state;
    // 1.-4.
    if (timeLabel) timeLabel->setStringValue(timeText(s));
    if (nextTimeHint) nextTimeHint->setStringValue(nextRestartLine(s));
    if (timeSlider) timeSlider->setIntValue(timeSliderValue(s));
    if (dayLabel) dayLabel->setStringValue(core::fmtDays(s.restartIntervalDays));
    // 5. The calendar shows the picked or stored start day's month.
    const std::optional<double> d = tempSelectedDate ? tempSelectedDate : instantOf(s.scheduleStart);
    if (d) displayMonth = startOfMonth(*d);
    // 6. Two changes, one rebuild.
    if (calendarView) {
        calendarView->suppressRebuild = true;
        calendarView->setDisplayMonth(displayMonth);
        calendarView->setHighlightDate(d);
        calendarView->suppressRebuild = false;
        calendarView->build();
    }
    // 7.-9.
    syncDateUI();
    updateHint();
    c.refreshUI();
}

}  // namespace panel
