#pragma once
// RotaryClockView: a small round dial on which the user sets a number of
// minutes from 0 to 60 by pressing and dragging around its centre, like the
// minute hand of a clock face.
//
// Angles run clockwise from twelve o'clock as seen on the screen; the value m
// lies at m / 60 of a full turn, so 15 is at three o'clock and 0 and 60 are
// both at twelve. A press or drag far from the current value is read as a
// turn the short way round, so the dial never wraps past twelve: turning on
// clockwise from near 60 holds 60, anticlockwise from near 0 holds 0.
//
// The dial owns no state of the application and writes nothing; its owner
// hears of the user's changes through onChange (never of values set in code,
// unless setMinutes is asked to). Main thread only.

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <functional>

namespace controls {

class RotaryClockView final : public platform::View {
public:
    static constexpr double MAX_MINUTES = 60;
    static constexpr double INITIAL_MINUTES = 25;

    explicit RotaryClockView(const platform::Rect& frame = {});

    // The value, 0...60, fractional.
    double minutes() const { return minutes_; }
    // Stores the value limited to 0...60 (not-a-number as 0) and redraws;
    // with fireCallback, onChange then hears of the limited value.
    void setMinutes(double value, bool fireCallback = false);

    // A disabled dial ignores presses and drags and draws in a pale colour.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // A press on the enabled dial started a drag that has not ended.
    bool dragging() const { return dragging_; }

    // The owner's handler of the user's values: called on the press and on
    // every drag event of a drag on the enabled dial, even when the value did
    // not change.
    std::function<void(double minutes)> onChange;

    // The clockwise angle from twelve o'clock of a point in the view's
    // coordinates, about the centre of the bounds, in [0, 2π).
    double angle(platform::Point p) const;
    // Turns a point into a value the short way round from the current one,
    // stores it and tells onChange. Nothing while disabled.
    void update(platform::Point p);

    void mouseDown(const platform::MouseEvent& e) override;
    void mouseDragged(const platform::MouseEvent& e) override;
    void mouseUp(const platform::MouseEvent& e) override;
    bool acceptsFirstMouse() const override { return true; }
    void draw(platform::DrawContext& ctx) override;

private:
    double minutes_ = INITIAL_MINUTES;
    bool enabled_ = true;
    bool dragging_ = false;
};

// The value a point at clockwise angle `theta` (radians from twelve o'clock)
// gives when the dial shows `current`: the short way round, limited to 0...60.
double rotaryMinutesFor(double theta, double current);

// Where the dial draws: centre, radius and the hand and knob for a value.
struct RotaryClockGeometry {
    platform::Point center;
    double radius = 0;
    platform::Point handStart, handEnd;  // from R - 14 out to R * 0.5 on the value's ray
    platform::Point knob;                // centre of the knob, R - 6 out
    static RotaryClockGeometry of(const platform::Rect& bounds, double minutes);
    // The point at distance rho on the ray of angle theta (radians, clockwise
    // from twelve).
    platform::Point onRay(double theta, double rho) const;
};

}  // namespace controls
