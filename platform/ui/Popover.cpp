#include "platform/ui/Popover.h"

#include "platform/ui/Application.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>

namespace platform {

namespace {
// The popover's window: borderless, yet it takes the keyboard (its text fields).
class PopoverWindow : public Panel {
public:
    explicit PopoverWindow(const Rect& r) : Panel(r, WINDOW_STYLE_BORDERLESS) {
        applyQtFlags();
        setLevel(WINDOW_LEVEL_POP_UP_MENU);
        setOpaque(false);
        setBackgroundColor(Color::clear());
        setHasShadow(true);
        setHidesOnDeactivate(false);
    }
    bool canBecomeKey() const override { return true; }
};
}  // namespace

Popover::Popover() {
    activationObserver_ = Application::shared().addActivationObserver([this](bool a) { onActivation(a); });
}

Popover::~Popover() {
    Application::shared().removeActivationObserver(activationObserver_);
    if (monitor_) EventMonitor::remove(monitor_);
}

void Popover::ensureWindow() {
    if (window_) return;
    window_ = std::make_shared<PopoverWindow>(Rect{0, 0, std::max(1.0, contentSize_.width), std::max(1.0, contentSize_.height)});
    auto frame = window_->contentView();
    frame->setBackgroundColor(systemColor(SystemColor::WindowBackground));
    frame->setCornerRadius(10);
    frame->setMasksToBounds(true);
    frame->setBorderWidth(0.5);
    frame->setBorderColor(systemColor(SystemColor::Separator));
    layoutContent();
}

void Popover::layoutContent() {
    if (!window_ || !content_) return;
    auto frame = window_->contentView();
    if (content_->superview() != frame.get()) frame->addSubview(content_);
    content_->setFrame({0, 0, contentSize_.width, contentSize_.height});
}

void Popover::setContentView(std::shared_ptr<View> v) {
    if (content_ && content_ != v) content_->removeFromSuperview();
    content_ = std::move(v);
    if (content_ && contentSize_.width <= 0 && contentSize_.height <= 0) contentSize_ = content_->frame().size;
    layoutContent();
}

void Popover::setContentSize(Size s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    if (window_) {
        Rect f = window_->frame();
        window_->setFrame({f.x(), f.maxY() - s.height, s.width, s.height});
    }
    layoutContent();
}

void Popover::show(const Rect& rect, View& view, RectEdge edge) {
    ensureWindow();
    layoutContent();
    positioningView_ = view.weak_from_this();
    Rect anchor = view.window() ? view.window()->convertRectToScreen(view.convertToWindow(rect)) : view.convertToScreen(rect);
    const double w = contentSize_.width, h = contentSize_.height;
    double x = anchor.midX() - w / 2, y = anchor.minY() - GAP - h;
    switch (edge) {
        case RectEdge::MinY: break;
        case RectEdge::MaxY: y = anchor.maxY() + GAP; break;
        case RectEdge::MinX: x = anchor.minX() - GAP - w; y = anchor.midY() - h / 2; break;
        case RectEdge::MaxX: x = anchor.maxX() + GAP; y = anchor.midY() - h / 2; break;
    }
    if (auto screen = Screen::main()) {
        const Rect vf = screen->visibleFrame;
        if (w <= vf.width() - 8) x = std::clamp(x, vf.minX() + 4, vf.maxX() - 4 - w);
        if (edge == RectEdge::MinY && y < vf.minY()) y = vf.minY();
    }
    window_->setFrame({x, y, w, h});
    const bool wasShown = shown_;
    shown_ = true;
    window_->orderFrontRegardless();
    window_->makeKey();
    if (!monitor_) {
        std::weak_ptr<Popover> weak = weak_from_this();
        monitor_ = EventMonitor::addLocal(EVENT_MASK_LEFT_MOUSE_DOWN | EVENT_MASK_RIGHT_MOUSE_DOWN,
                                          [weak](const MonitorEvent& e) {
            auto self = weak.lock();
            if (!self || !self->shown_ || self->behavior_ != PopoverBehavior::Semitransient) return true;
            auto anchorView = self->positioningView_.lock();
            if (!anchorView || !e.window || e.window.get() != anchorView->window()) return true;
            Point p = anchorView->convertFromWindow(e.locationInWindow);
            if (!anchorView->bounds().contains(p)) self->close();
            return true;
        });
    }
    if (!wasShown)
        if (auto d = delegate()) d->popoverDidShow(*this);
}

void Popover::close() {
    if (!shown_) return;
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->popoverWillClose(*this);
    shown_ = false;
    if (window_) window_->orderOut();
    // The content leaves the closed popover's window (show puts it back), so
    // its views see they are no longer in a window and stop their timers.
    if (content_) content_->removeFromSuperview();
    if (auto d = delegate()) d->popoverDidClose(*this);
}

void Popover::performClose() {
    if (!shown_) return;
    if (auto d = delegate())
        if (!d->popoverShouldClose(*this)) return;
    close();
}

void Popover::onActivation(bool active) {
    if (!active && shown_ && behavior_ == PopoverBehavior::Transient) close();
}

}  // namespace platform
