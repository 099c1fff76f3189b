#include "controls/RotaryClockView.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Path.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace controls {

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::SystemColor;

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// Drawing constants (points).
constexpr double RING_INSET = 3;          // R = half the shorter side - this
constexpr double FACE_ALPHA = 0.28;
constexpr double RING_ALPHA = 0.5;
constexpr double RING_WIDTH = 1.5;
constexpr double TICK_OUTER_GAP = 2;      // ticks end this far inside the ring
constexpr double MAIN_TICK_LENGTH = 9;
constexpr double MINOR_TICK_LENGTH = 6;
constexpr double MAIN_TICK_WIDTH = 1.8;
constexpr double MINOR_TICK_WIDTH = 1;
constexpr double HAND_INNER_GAP = 14;     // the hand starts at R - this
constexpr double HAND_OUTER_FRACTION = 0.5;
constexpr double HAND_WIDTH = 2.5;
constexpr double KNOB_DIAMETER = 10;
constexpr double KNOB_INSET = 6;          // the knob's centre at R - this
constexpr double NUMBER_SIZE = 17;

double limited(double value) {
    if (std::isnan(value)) return 0;
    return std::max(std::min(value, RotaryClockView::MAX_MINUTES), 0.0);
}

}  // namespace

double rotaryMinutesFor(double theta, double current) {
    double m = theta / TWO_PI * RotaryClockView::MAX_MINUTES;
    const double half = RotaryClockView::MAX_MINUTES / 2;
    if (m - current > half)
        m -= RotaryClockView::MAX_MINUTES;
    else if (current - m > half)
        m += RotaryClockView::MAX_MINUTES;
    return limited(m);
}

Point RotaryClockGeometry::onRay(double theta, double rho) const {
    return {center.x + rho * std::sin(theta), center.y + rho * std::cos(theta)};
}

RotaryClockGeometry RotaryClockGeometry::of(const Rect& bounds, double minutes) {
    RotaryClockGeometry g;
    g.center = {bounds.midX(), bounds.midY()};
    g.radius = std::min(bounds.width(), bounds.height()) / 2 - RING_INSET;
    const double theta = minutes / RotaryClockView::MAX_MINUTES * TWO_PI;
    g.handStart = g.onRay(theta, g.radius - HAND_INNER_GAP);
    g.handEnd = g.onRay(theta, g.radius * HAND_OUTER_FRACTION);
    g.knob = g.onRay(theta, g.radius - KNOB_INSET);
    return g;
}

RotaryClockView::RotaryClockView(const Rect& frame) : View(frame) {}

void RotaryClockView::setMinutes(double value, bool fireCallback) {
    minutes_ = limited(value);
    setNeedsDisplay();
    if (fireCallback && onChange) {
        auto handler = onChange;  // the handler may replace itself
        handler(minutes_);
    }
}

void RotaryClockView::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

double RotaryClockView::angle(Point p) const {
    const Rect b = bounds();
    double a = std::atan2(p.x - b.midX(), p.y - b.midY());
    if (a < 0) a += TWO_PI;
    return a;
}

void RotaryClockView::update(Point p) {
    if (!enabled_) return;
    minutes_ = rotaryMinutesFor(angle(p), minutes_);
    setNeedsDisplay();
    if (onChange) {
        auto handler = onChange;
        handler(minutes_);
    }
}

void RotaryClockView::mouseDown(const platform::MouseEvent& e) {
    // A disabled dial takes the press all the same, so it does nothing.
    if (!enabled_) return;
    dragging_ = true;
    update(e.location);
}

void RotaryClockView::mouseDragged(const platform::MouseEvent& e) {
    if (!enabled_ || !dragging_) return;
    update(e.location);
}

void RotaryClockView::mouseUp(const platform::MouseEvent&) { dragging_ = false; }

void RotaryClockView::draw(platform::DrawContext& ctx) {
    const RotaryClockGeometry g = RotaryClockGeometry::of(bounds(), minutes_);
    const double R = g.radius;
    if (R <= 0) return;
    const Color tint = platform::systemColor(enabled_ ? SystemColor::ControlAccent : SystemColor::TertiaryLabel);
    const Rect circle{g.center.x - R, g.center.y - R, 2 * R, 2 * R};

    // Face and ring.
    ctx.fill(platform::Path::oval(circle),
             platform::systemColor(SystemColor::QuaternaryLabel).withAlpha(FACE_ALPHA));
    platform::Path ring = platform::Path::oval(circle);
    ring.setLineWidth(RING_WIDTH);
    ctx.stroke(ring, tint.withAlpha(RING_ALPHA));

    // Twelve ticks; the four at twelve, three, six and nine o'clock are the
    // main ones. They look the same on a disabled dial.
    for (int i = 0; i < 12; ++i) {
        const bool main = i % 3 == 0;
        const double theta = i / 12.0 * TWO_PI;
        platform::Path tick;
        tick.moveTo(g.onRay(theta, R - (main ? MAIN_TICK_LENGTH : MINOR_TICK_LENGTH)));
        tick.lineTo(g.onRay(theta, R - TICK_OUTER_GAP));
        tick.setLineWidth(main ? MAIN_TICK_WIDTH : MINOR_TICK_WIDTH);
        ctx.stroke(tick, platform::systemColor(main ? SystemColor::SecondaryLabel : SystemColor::TertiaryLabel));
    }

    // The hand: a short stroke on the value's ray, outside the number.
    platform::Path hand;
    hand.moveTo(g.handStart);
    hand.lineTo(g.handEnd);
    hand.setLineWidth(HAND_WIDTH);
    hand.setLineCap(platform::LineCap::Round);
    ctx.stroke(hand, tint);

    // The knob on the same ray.
    const double k = KNOB_DIAMETER / 2;
    ctx.fill(platform::Path::oval(Rect{g.knob.x - k, g.knob.y - k, KNOB_DIAMETER, KNOB_DIAMETER}), tint);

    // The rounded value in the middle.
    const long shown = std::lround(minutes_);
    platform::TextAttributes attrs(
        platform::Font::monospacedDigitSystem(NUMBER_SIZE, platform::FontWeight::Bold),
        platform::systemColor(enabled_ ? SystemColor::Label : SystemColor::TertiaryLabel));
    platform::AttributedString number(std::to_string(shown), attrs);
    const platform::Size size = number.size();
    number.draw(ctx, Point{g.center.x - size.width / 2, g.center.y - size.height / 2});
}

}  // namespace controls
