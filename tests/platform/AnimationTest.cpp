// Frame and alpha animations, stepped by the manual clock.

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

using platform::AnimationCurve;
using platform::Rect;
using platform::View;

namespace {

// The default frame has width 0, so each width-only animation below starts from zero.
std::shared_ptr<View> makeView(const Rect& frame = Rect(10, 20, 0, 7)) { return std::make_shared<View>(frame); }

}  // namespace

TEST(Animation, MovesTheFrameOverTheDurationAndStopsThere) {
    auto& clock = testenv::clock();
    auto view = makeView();
    // With a duration of 0.3 s, six steps of 0.05 s reach the end.
    platform::animateFrame(view, Rect(10, 20, 100, 7), 0.3);
    // Nothing moves before the first step.
    EXPECT_EQ(view->frame(), Rect(10, 20, 0, 7));
    EXPECT_TRUE(platform::isAnimating(*view));

    double last = 0;
    // Five steps cover 0.25 s. At each one the width must strictly rise and stay below 100.
    for (int i = 0; i < 5; ++i) {
        clock.advance(0.05);
        const double w = view->frame().width();
        EXPECT_GT(w, last) << "step " << i;
        EXPECT_LT(w, 100) << "step " << i;
        last = w;
    }
    // Slow at both ends: half the time covers half the way, a sixth of the
    // time much less than a sixth of it.
    clock.advance(0.05);
    // The sixth step lands at 0.3 s. The frame equals the target exactly, and the animation's
    // timer is gone.
    EXPECT_EQ(view->frame(), Rect(10, 20, 100, 7));
    EXPECT_FALSE(platform::isAnimating(*view));
    EXPECT_EQ(clock.activeTimers(), 0u);
    EXPECT_NEAR(platform::animationCurveValue(AnimationCurve::EaseInEaseOut, 0.5), 0.5, 1e-9);
    EXPECT_LT(platform::animationCurveValue(AnimationCurve::EaseInEaseOut, 1.0 / 6), 0.1);
    EXPECT_GT(platform::animationCurveValue(AnimationCurve::EaseInEaseOut, 5.0 / 6), 0.9);
    // Time after the end changes nothing.
    clock.advance(1);
    EXPECT_EQ(view->frame(), Rect(10, 20, 100, 7));
}

TEST(Animation, EveryPartOfTheFrameAndTheLinearCurve) {
    auto& clock = testenv::clock();
    auto view = makeView(Rect(0, 0, 10, 10));
    // Linear over 0.6 s, a third of the way at 0.2 s: x 0→30 gives 10, y 0→−60 gives −20, width
    // 10→70 gives 30, height 10→40 gives 20.
    platform::animateFrame(view, Rect(30, -60, 70, 40), 0.6, AnimationCurve::Linear);
    clock.advance(0.2);
    EXPECT_TRUE(platform::nearlyEqual(view->frame(), Rect(10, -20, 30, 20), 1e-9)) << view->frame().width();
    clock.advance(0.4);
    EXPECT_EQ(view->frame(), Rect(30, -60, 70, 40));
}

TEST(Animation, ANewAnimationTakesOverFromWhereTheLastGot) {
    auto& clock = testenv::clock();
    auto view = makeView();
    platform::animateFrame(view, Rect(10, 20, 100, 7), 0.3);
    clock.advance(0.15);
    const double middle = view->frame().width();
    // Ease-in-ease-out at half the time is halfway, so the width is 50.
    EXPECT_NEAR(middle, 50, 1e-6);
    // The new animation starts from the current width and replaces the old timer instead of adding
    // a second one.
    platform::animateFrame(view, Rect(10, 20, 0, 7), 0.3, AnimationCurve::Linear);
    EXPECT_EQ(view->frame().width(), middle);
    EXPECT_EQ(clock.activeTimers(), 1u) << "one animation per view and property";
    clock.advance(0.15);
    // Linear over half its 0.3 s, it goes half the way from middle to 0.
    EXPECT_NEAR(view->frame().width(), middle / 2, 1e-6);
    clock.advance(0.15);
    EXPECT_EQ(view->frame().width(), 0);
    EXPECT_EQ(clock.activeTimers(), 0u);
}

TEST(Animation, AlphaAndFrameAnimateSideBySide) {
    auto& clock = testenv::clock();
    auto view = makeView();
    // Alpha goes from 1 to 0.2 over 0.4 s. At 0.1 s it is a quarter of the way: 1 − 0.25 × 0.8 =
    // 0.8.
    platform::animateAlpha(view, 0.2, 0.4, AnimationCurve::Linear);
    platform::animateFrame(view, Rect(10, 20, 40, 7), 0.2, AnimationCurve::Linear);
    clock.advance(0.1);
    EXPECT_NEAR(view->alpha(), 0.8, 1e-9);
    EXPECT_NEAR(view->frame().width(), 20, 1e-9);
    clock.advance(0.1);
    EXPECT_EQ(view->frame().width(), 40);
    // The frame has finished, but alpha is still running, so the view still counts as animating.
    EXPECT_TRUE(platform::isAnimating(*view));
    clock.advance(0.2);
    EXPECT_EQ(view->alpha(), 0.2);
    EXPECT_FALSE(platform::isAnimating(*view));
}

TEST(Animation, AtOnceWithoutDurationOrChange) {
    auto& clock = testenv::clock();
    auto view = makeView();
    // A zero duration applies the target at once, without a timer.
    platform::animateFrame(view, Rect(1, 2, 3, 4), 0);
    EXPECT_EQ(view->frame(), Rect(1, 2, 3, 4));
    // The target equals the frame and alpha is already 1, so neither call starts a timer.
    platform::animateFrame(view, Rect(1, 2, 3, 4), 0.3);  // already there
    platform::animateAlpha(view, 1, 0.3);
    EXPECT_FALSE(platform::isAnimating(*view));
    EXPECT_EQ(clock.activeTimers(), 0u);
}

TEST(Animation, CancelStopsWhereItStandsAndAViewThatGoesEndsItsAnimation) {
    auto& clock = testenv::clock();
    auto view = makeView();
    platform::animateFrame(view, Rect(10, 20, 100, 7), 0.3);
    clock.advance(0.1);
    const Rect stopped = view->frame();
    // Cancelling leaves the frame wherever it stood at the last step and removes the timer.
    platform::cancelAnimations(*view);
    clock.advance(0.3);
    EXPECT_EQ(view->frame(), stopped);
    EXPECT_EQ(clock.activeTimers(), 0u);

    std::weak_ptr<View> weak = view;
    platform::animateFrame(view, Rect(0, 0, 5, 5), 0.3);
    // The animation holds its view weakly. Its timer ends at the next tick once the view is gone.
    view.reset();
    EXPECT_TRUE(weak.expired()) << "an animation does not keep its view";
    clock.advance(0.1);
    EXPECT_EQ(clock.activeTimers(), 0u);
}

TEST(Animation, KeepsMovingDuringAModalSession) {
    auto& clock = testenv::clock();
    auto view = makeView();
    // Animation timers keep firing while the ModalScope is active.
    platform::ModalScope modal;
    platform::animateFrame(view, Rect(10, 20, 100, 7), 0.3);
    clock.advance(0.3);
    EXPECT_EQ(view->frame().width(), 100);
}
