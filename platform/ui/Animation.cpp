#include "platform/ui/Animation.h"

#include "platform/sys/Scheduler.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

enum class Property { Frame, Alpha };

struct Running {
    std::weak_ptr<View> view;
    const View* identity = nullptr;  // to find it again while the view lives
    Property property = Property::Frame;
    Rect fromFrame, toFrame;
    double fromAlpha = 1, toAlpha = 1;
    double start = 0;  // monotonic seconds
    double duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInEaseOut;
    TimerRef timer;
};

// The animations under way (main thread only).
std::vector<std::shared_ptr<Running>>& running() {
    static std::vector<std::shared_ptr<Running>> list;
    return list;
}

// Stops `a` and forgets it.
void finish(const std::shared_ptr<Running>& a) {
    if (a->timer) a->timer->invalidate();
    auto& list = running();
    list.erase(std::remove(list.begin(), list.end(), a), list.end());
}

// Stops the animations of `view` (of `property` only, when given) where they stand.
void stop(const View& view, const Property* property) {
    auto list = running();  // a copy: finish() edits the list
    for (const auto& a : list) {
        const bool gone = a->view.expired();
        if (gone || (a->identity == &view && (!property || a->property == *property))) finish(a);
    }
}

double mix(double from, double to, double k) { return from + (to - from) * k; }

void apply(View& view, const Running& a, double k) {
    if (a.property == Property::Frame) {
        if (k >= 1) {
            view.setFrame(a.toFrame);
            return;
        }
        view.setFrame(Rect(mix(a.fromFrame.x(), a.toFrame.x(), k), mix(a.fromFrame.y(), a.toFrame.y(), k),
                           mix(a.fromFrame.width(), a.toFrame.width(), k),
                           mix(a.fromFrame.height(), a.toFrame.height(), k)));
    } else {
        view.setAlpha(k >= 1 ? a.toAlpha : mix(a.fromAlpha, a.toAlpha, k));
    }
}

void step(const std::shared_ptr<Running>& a) {
    auto view = a->view.lock();
    if (!view) {
        finish(a);
        return;
    }
    const double elapsed = scheduler().monotonic() - a->start;
    // The last step may land a hair before the end (the timer's deadlines
    // are sums of frame periods): it finishes the animation all the same.
    const double progress = elapsed >= a->duration - 1e-6 ? 1.0 : std::max(0.0, elapsed / a->duration);
    apply(*view, *a, animationCurveValue(a->curve, progress));
    if (progress >= 1) finish(a);
}

void begin(const std::shared_ptr<View>& view, std::shared_ptr<Running> a) {
    if (!view) return;
    stop(*view, &a->property);
    const bool already = a->property == Property::Frame ? a->fromFrame == a->toFrame : a->fromAlpha == a->toAlpha;
    if (already) return;
    if (!(a->duration > 0)) {
        apply(*view, *a, 1);
        return;
    }
    a->view = view;
    a->identity = view.get();
    a->start = scheduler().monotonic();
    std::weak_ptr<Running> weak = a;
    // Common mode: an animation keeps moving while a modal alert runs.
    a->timer = scheduler().scheduleRepeating(1.0 / ANIMATION_FRAMES_PER_SECOND, [weak] {
        if (auto self = weak.lock()) step(self);
    }, RunLoopMode::Common);
    running().push_back(std::move(a));
}

}  // namespace

double animationCurveValue(AnimationCurve curve, double progress) {
    const double t = std::clamp(progress, 0.0, 1.0);
    if (curve == AnimationCurve::Linear || t == 0 || t == 1) return t;
    // The cubic Bézier timing curve through (0.42, 0) and (0.58, 1): find the
    // curve parameter whose x is `t`, then take its y.
    auto bezier = [](double p1, double p2, double u) {
        const double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (bezier(0.42, 0.58, mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    return bezier(0, 1, (lo + hi) / 2);
}

void animateFrame(const std::shared_ptr<View>& view, const Rect& target, double duration, AnimationCurve curve) {
    if (!view) return;
    auto a = std::make_shared<Running>();
    a->property = Property::Frame;
    a->fromFrame = view->frame();
    a->toFrame = target;
    a->duration = duration;
    a->curve = curve;
    begin(view, std::move(a));
}

void animateAlpha(const std::shared_ptr<View>& view, double target, double duration, AnimationCurve curve) {
    if (!view) return;
    auto a = std::make_shared<Running>();
    a->property = Property::Alpha;
    a->fromAlpha = view->alpha();
    a->toAlpha = std::clamp(target, 0.0, 1.0);
    a->duration = duration;
    a->curve = curve;
    begin(view, std::move(a));
}

void cancelAnimations(const View& view) { stop(view, nullptr); }

bool isAnimating(const View& view) {
    return std::any_of(running().begin(), running().end(),
                       [&](const auto& a) { return a->identity == &view && !a->view.expired(); });
}

}  // namespace platform
