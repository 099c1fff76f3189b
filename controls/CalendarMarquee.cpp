// The calendar's countdown marquee: the day cells from the countdown's first
// day to the restart day form a range tinted blue, and a glowing light runs
// over them, one cell every stepSeconds of countdown time, back to the first
// after the last. While running the lit cell pulses, while paused it stays
// and breathes. A 24-per-second timer drives it only while there is something
// to animate (mode not off, two or more cells in range, the view in a window).

#include "controls/MonthCalendarView.h"

#include "platform/sys/Dates.h"
#include "platform/ui/Fields.h"
#include "platform/ui/SystemColors.h"

#include <cmath>
#include <numbers>

namespace controls {

using platform::Color;

namespace {

constexpr double GLOW_RADIUS = 7;
constexpr double GLOW_OPACITY = 0.75;
constexpr double UNLIT_TEXT_ALPHA = 0.85;
// Running: a pulse between PULSE_LOW and 1 over PULSE_PERIOD seconds.
constexpr double PULSE_LOW = 0.8;
constexpr double PULSE_PERIOD = 0.8;
// Paused: a breathing between BREATH_LOW and 1 over BREATH_PERIOD seconds.
constexpr double BREATH_LOW = 0.3;
constexpr double BREATH_PERIOD = 1.3;

platform::Font cellFont(platform::FontWeight weight) { return platform::Font::system(12, weight); }

}  // namespace

const Color& MonthCalendarView::Pal::bright() {
    static const Color c{0.10, 0.55, 1.00, 1.0};
    return c;
}

const Color& MonthCalendarView::Pal::base() {
    static const Color c{0.13, 0.52, 0.98, 0.30};
    return c;
}

const Color& MonthCalendarView::Pal::dim() {
    static const Color c{0.45, 0.55, 0.72, 0.16};
    return c;
}

void MonthCalendarView::refreshMarquee() {
    // 1.
    for (auto& cell : dayCells_) cell->idx = -1;
    marqueeCells_.clear();
    // 2. The shown cells from the first day to the restart day, both included.
    if (marqueeMode != MarqueeMode::off && marqueeFrom && marqueeTo) {
        const double from = startOfDay(*marqueeFrom);
        const double to = startOfDay(*marqueeTo);
        if (!(to < from)) {
            for (auto& cell : dayCells_) {
                if (cell->date < from || cell->date > to) continue;
                cell->idx = static_cast<int>(marqueeCells_.size());
                marqueeCells_.push_back(cell);
            }
        }
    }
    // 3.
    litIndex_ = -1;
    litCell_.reset();
    applyMarqueeColors();
    restartTicker();
}

int MonthCalendarView::currentLitIndex() const {
    const auto n = static_cast<double>(marqueeCells_.size());
    if (marqueeMode == MarqueeMode::off || n < 1) return -1;
    const double live = marqueeMode == MarqueeMode::running ? std::max(0.0, platform::now() - marqueeAnchor) : 0.0;
    // The anchor and the elapsed time come from the state file: whatever
    // they hold, the step is worked out in floating point (no conversion of
    // a huge or odd number to an integer) and lands in the range or nowhere.
    const double steps = std::trunc((marqueeElapsed + live) / stepSeconds);
    if (!std::isfinite(steps)) return -1;
    double r = std::fmod(steps, n);   // a whole number in (-n, n)
    if (r < 0) r += n;
    if (!(r >= 0 && r < n)) return -1;
    return static_cast<int>(r);
}

void MonthCalendarView::applyMarqueeColors() {
    const int lit = currentLitIndex();
    const double today = startOfDay(platform::now());
    litCell_.reset();
    for (auto& cell : dayCells_) {
        if (marqueeMode == MarqueeMode::off || cell->idx < 0) {
            restoreBase(*cell);
        } else if (cell->idx == lit) {
            lightUp(*cell, 1.0);
            litCell_ = cell;
        } else {
            dimDown(*cell, cell->date < today);
        }
    }
}

void MonthCalendarView::restoreBase(DayCell& cell) {
    platform::View& v = *cell.view;
    v.setBackgroundColor(cell.baseBG);
    v.setBorderWidth(cell.baseBorderW);
    v.setBorderColor(cell.baseBorderC);
    v.setShadowOpacity(0);
    cell.label->setTextColor(cell.baseText);
    cell.label->setFont(cellFont(cell.baseWeight));
}

void MonthCalendarView::lightUp(DayCell& cell, double alpha) {
    platform::View& v = *cell.view;
    v.setMasksToBounds(false);   // the glow shows outside the cell
    v.setShadowColor(Pal::bright());
    v.setShadowRadius(GLOW_RADIUS);
    v.setShadowOffset({0, 0});
    v.setShadowOpacity(GLOW_OPACITY * alpha);
    v.setBorderWidth(0);
    v.setBackgroundColor(Pal::bright().withAlpha(alpha));
    cell.label->setTextColor(Color::white(alpha));
    cell.label->setFont(cellFont(platform::FontWeight::Bold));
}

void MonthCalendarView::dimDown(DayCell& cell, bool past) {
    platform::View& v = *cell.view;
    v.setShadowOpacity(0);
    v.setBorderWidth(0);
    if (past) {
        v.setBackgroundColor(Pal::dim());
        cell.label->setTextColor(platform::systemColor(platform::SystemColor::TertiaryLabel));
    } else {
        v.setBackgroundColor(Pal::base());
        cell.label->setTextColor(Color::white(UNLIT_TEXT_ALPHA));
    }
    cell.label->setFont(cellFont(platform::FontWeight::Medium));
}

void MonthCalendarView::tick() {
    // 1.
    if (!window()) {
        stopTicker();
        return;
    }
    // 2.
    if (marqueeCells_.empty() || marqueeMode == MarqueeMode::off) return;
    // 3.
    const double today = startOfDay(platform::now());
    const int idx = currentLitIndex();
    // 4. Moving on: dim the cell left behind, light the new one.
    if (idx != litIndex_ || !litCell_) {
        if (litCell_ && litCell_->idx != idx) dimDown(*litCell_, litCell_->date < today);
        litIndex_ = idx;
        if (idx >= 0 && idx < static_cast<int>(marqueeCells_.size())) {
            litCell_ = marqueeCells_[static_cast<size_t>(idx)];
            lightUp(*litCell_, 1.0);
        } else {
            litCell_.reset();
        }
    }
    // 5.
    if (!litCell_) return;
    // 6. Pulse while running, breathe while paused.
    const double t = platform::dates::secondsSinceReferenceDate(platform::now());
    double alpha;
    if (marqueeMode == MarqueeMode::paused)
        alpha = BREATH_LOW + (1 - BREATH_LOW) * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / BREATH_PERIOD));
    else
        alpha = PULSE_LOW + (1 - PULSE_LOW) * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / PULSE_PERIOD));
    lightUp(*litCell_, alpha);
}

void MonthCalendarView::stopTicker() {
    if (ticker_) ticker_->invalidate();
    ticker_.reset();
}

void MonthCalendarView::restartTicker() {
    stopTicker();
    if (marqueeMode == MarqueeMode::off || marqueeCells_.size() < 2 || !window()) return;
    std::weak_ptr<View> weak = weak_from_this();
    ticker_ = platform::scheduler().scheduleRepeating(
        TICK_INTERVAL,
        [weak] {
            if (auto v = weak.lock()) static_cast<MonthCalendarView&>(*v).tick();
        },
        platform::RunLoopMode::Common);
}

void MonthCalendarView::viewDidMoveToWindow() {
    if (!window())
        stopTicker();
    else
        restartTicker();
}

}  // namespace controls
