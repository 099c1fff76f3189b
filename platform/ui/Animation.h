#pragma once
// Animations of a view's frame or alpha, as the platform's animation groups
// give them: the property moves from where it stands to the target over a
// duration, on the main thread, stepped by a repeating timer of the installed
// Scheduler (so tests move it with the manual clock). The property itself
// moves: reading the frame during an animation gives the frame shown.
//
// One animation per view and property: a new one takes over from the one
// under way, starting where that one had got to. An animation holds its view
// weakly and stops when the view goes away.

#include "platform/ui/Geometry.h"

#include <memory>

namespace platform {

class View;

enum class AnimationCurve {
    Linear,
    EaseInEaseOut,  // slow at both ends, as the platform's default timing
};

// How often a running animation steps, per second.
inline constexpr double ANIMATION_FRAMES_PER_SECOND = 60;

// Moves `view`'s frame to `target` over `duration` seconds; a duration of
// zero or less sets it at once.
void animateFrame(const std::shared_ptr<View>& view, const Rect& target, double duration,
                  AnimationCurve curve = AnimationCurve::EaseInEaseOut);
// Moves `view`'s alpha to `target` (0...1) over `duration` seconds.
void animateAlpha(const std::shared_ptr<View>& view, double target, double duration,
                  AnimationCurve curve = AnimationCurve::EaseInEaseOut);
// Stops the animations of `view` where they stand.
void cancelAnimations(const View& view);
// Whether an animation of `view` is under way.
bool isAnimating(const View& view);

// The share of the way covered at `progress` (0...1 of the duration).
double animationCurveValue(AnimationCurve curve, double progress);

}  // namespace platform
