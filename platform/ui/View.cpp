#include "platform/ui/View.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Depth of event handlers running inside view widgets. A view destroyed while
// one runs (a click that rebuilds its panel) hands its widget to deleteLater,
// since Qt may still be inside that widget's event code.
int gDispatchDepth = 0;

struct DispatchScope {
    DispatchScope() { ++gDispatchDepth; }
    ~DispatchScope() { --gDispatchDepth; }
};

// Click counting across widgets: a press close in time and place to the
// previous one counts up.
struct ClickMemory {
    unsigned long time = 0;
    QPointF global;
    Qt::MouseButton button = Qt::NoButton;
    int count = 0;
    bool valid = false;
} gClicks;

Qt::CursorShape qtCursor(Cursor c) {
    switch (c) {
        case Cursor::Arrow: return Qt::ArrowCursor;
        case Cursor::PointingHand: return Qt::PointingHandCursor;
        case Cursor::IBeam: return Qt::IBeamCursor;
        case Cursor::OpenHand: return Qt::OpenHandCursor;
        case Cursor::ClosedHand: return Qt::ClosedHandCursor;
        case Cursor::Crosshair: return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}

unsigned modifiersOf(Qt::KeyboardModifiers m) {
    unsigned r = MODIFIER_NONE;
    if (m & Qt::ShiftModifier) r |= MODIFIER_SHIFT;
    if (m & Qt::ControlModifier) r |= MODIFIER_CONTROL;
    if (m & Qt::AltModifier) r |= MODIFIER_OPTION;
    if (m & Qt::MetaModifier) r |= MODIFIER_COMMAND;
    return r;
}

QPainterPath roundedShape(const QRectF& r, double radius) {
    QPainterPath p;
    double rad = std::min({radius, r.width() / 2, r.height() / 2});
    if (rad > 0)
        p.addRoundedRect(r, rad, rad);
    else
        p.addRect(r);
    return p;
}

}  // namespace

// ===========================================================================
// Screen conversion
// ===========================================================================

static double primaryScreenBottom() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return 0;
    QRect g = s->geometry();
    return g.y() + g.height();
}

Point screenFromQt(const QPointF& global) { return {global.x(), primaryScreenBottom() - global.y()}; }
QPointF qtFromScreen(Point p) { return {p.x, primaryScreenBottom() - p.y}; }
Rect screenRectFromQt(const QRectF& g) {
    return {g.x(), primaryScreenBottom() - g.y() - g.height(), g.width(), g.height()};
}
QRectF qtRectFromScreen(const Rect& r) {
    return {r.minX(), primaryScreenBottom() - r.maxY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
}

// ===========================================================================
// ViewWidget
// ===========================================================================

ViewWidget::ViewWidget(View* v) : view_(v) {
    setAttribute(Qt::WA_NoMousePropagation, false);
    setFocusPolicy(Qt::NoFocus);
}

View* viewOfWidget(QWidget* w) {
    auto* vw = dynamic_cast<ViewWidget*>(w);
    return vw ? vw->view() : nullptr;
}

void ViewWidget::paintEvent(QPaintEvent* e) {
    if (!view_) return;
    DispatchScope scope;
    view_->paintWidget(e->region());
}

void ViewWidget::resizeEvent(QResizeEvent*) {
    if (!view_) return;
    if (view_->content_) view_->content_->setGeometry(rect());
    // A root view follows its host's size (a window resized by the user).
    if (!view_->superview_) {
        Size s = view_->frame_.size;
        if (std::lround(s.width) != width() || std::lround(s.height) != height())
            view_->setFrameSize({double(width()), double(height())});
    }
}

MouseEvent ViewWidget::makeEvent(EventType t, const QPointF& local, const QPointF& global,
                                 unsigned long ts) const {
    MouseEvent e;
    e.type = t;
    e.location = view_->pointFromQt(local.x(), local.y());
    e.locationInWindow = view_->convertToWindow(e.location);
    e.screenLocation = screenFromQt(global);
    e.timestamp = double(ts) / 1000.0;
    e.modifiers = modifiersOf(QApplication::keyboardModifiers());
    return e;
}

MouseButton ViewWidget::buttonOf(int qtButton) {
    return qtButton == Qt::LeftButton    ? MouseButton::Left
           : qtButton == Qt::RightButton ? MouseButton::Right
                                         : MouseButton::Other;
}

// Calls the view's handler; an event the view passed on is ignored, so Qt
// offers it to the parent widget (the superview).
void ViewWidget::deliver(QEvent* qe, const MouseEvent& e, void (View::*handler)(const MouseEvent&)) {
    View* v = view_;
    v->passed_ = false;
    (v->*handler)(e);
    if (view_ && v->passed_)
        qe->ignore();
    else
        qe->accept();
}

void ViewWidget::press(QMouseEvent* qe) {
    if (!view_) return;
    DispatchScope scope;
    auto keep = view_->weak_from_this().lock();
    const QPointF global = qe->globalPosition();
    const unsigned long ts = qe->timestamp();
    const double slop = QApplication::startDragDistance();
    if (gClicks.valid && gClicks.button == qe->button() &&
        ts - gClicks.time <= (unsigned long)QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        std::abs(global.x() - gClicks.global.x()) <= slop && std::abs(global.y() - gClicks.global.y()) <= slop &&
        ts >= gClicks.time) {
        ++gClicks.count;
    } else {
        gClicks.count = 1;
    }
    gClicks.valid = true;
    gClicks.time = ts;
    gClicks.global = global;
    gClicks.button = qe->button();

    MouseEvent e = makeEvent(EventType::MouseDown, qe->position(), global, ts);
    e.clickCount = gClicks.count;
    e.button = buttonOf(qe->button());
    deliver(qe, e, e.button == MouseButton::Right ? &View::rightMouseDown : &View::mouseDown);
}

void ViewWidget::mousePressEvent(QMouseEvent* e) { press(e); }
void ViewWidget::mouseDoubleClickEvent(QMouseEvent* e) { press(e); }

void ViewWidget::mouseReleaseEvent(QMouseEvent* qe) {
    if (!view_) return;
    DispatchScope scope;
    auto keep = view_->weak_from_this().lock();
    MouseEvent e = makeEvent(EventType::MouseUp, qe->position(), qe->globalPosition(), qe->timestamp());
    e.clickCount = gClicks.count;
    e.button = buttonOf(qe->button());
    deliver(qe, e, e.button == MouseButton::Right ? &View::rightMouseUp : &View::mouseUp);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* qe) {
    if (!view_) return;
    DispatchScope scope;
    auto keep = view_->weak_from_this().lock();
    View* v = view_;
    if (qe->buttons() != Qt::NoButton) {
        MouseEvent e = makeEvent(EventType::MouseDragged, qe->position(), qe->globalPosition(), qe->timestamp());
        e.clickCount = gClicks.count;
        e.button = (qe->buttons() & Qt::LeftButton) ? MouseButton::Left : MouseButton::Right;
        deliver(qe, e, &View::mouseDragged);
        return;
    }
    MouseEvent e = makeEvent(EventType::MouseMoved, qe->position(), qe->globalPosition(), qe->timestamp());
    e.clickCount = 0;
    v->applyCursor(e.location);
    v->updateTracking(e.location, true, e);
    bool wantsMoves = false;
    if (view_) {
        for (auto& t : v->tracking_)
            if ((t.options & TRACK_MOUSE_MOVED) && t.inside) wantsMoves = true;
    }
    if (view_ && wantsMoves) {
        v->passed_ = false;
        v->mouseMoved(e);
        if (view_ && !v->passed_) {
            qe->accept();
            return;
        }
    }
    qe->ignore();
}

void ViewWidget::wheelEvent(QWheelEvent* qe) {
    if (!view_) return;
    DispatchScope scope;
    auto keep = view_->weak_from_this().lock();
    MouseEvent e = makeEvent(EventType::ScrollWheel, qe->position(), qe->globalPosition(), qe->timestamp());
    e.clickCount = 0;
    QPoint px = qe->pixelDelta();
    QPoint ang = qe->angleDelta();
    if (!px.isNull()) {
        e.hasPreciseScrollingDeltas = true;
        e.scrollingDeltaX = px.x();
        e.scrollingDeltaY = px.y();
        e.deltaX = px.x() / 10.0;
        e.deltaY = px.y() / 10.0;
    } else {
        e.scrollingDeltaX = ang.x() / 120.0;
        e.scrollingDeltaY = ang.y() / 120.0;
        e.deltaX = e.scrollingDeltaX;
        e.deltaY = e.scrollingDeltaY;
    }
    deliver(qe, e, &View::scrollWheel);
}

void ViewWidget::enterEvent(QEnterEvent* qe) {
    if (!view_) return;
    DispatchScope scope;
    auto keep = view_->weak_from_this().lock();
    MouseEvent e = makeEvent(EventType::MouseEntered, qe->position(), qe->globalPosition(), qe->timestamp());
    e.clickCount = 0;
    view_->applyCursor(e.location);
    view_->updateTracking(e.location, true, e);
}

void ViewWidget::leaveEvent(QEvent*) {
    if (!view_) return;
    DispatchScope scope;
    auto keep = view_->weak_from_this().lock();
    MouseEvent e;
    e.type = EventType::MouseExited;
    e.clickCount = 0;
    QPointF global = QCursor::pos();
    e.screenLocation = screenFromQt(global);
    e.location = view_->pointFromQt(mapFromGlobal(global).x(), mapFromGlobal(global).y());
    e.locationInWindow = view_->convertToWindow(e.location);
    view_->updateTracking(e.location, false, e);
}

// ===========================================================================
// View: life and geometry
// ===========================================================================

View::View(const Rect& frame) : frame_(frame) {
    widget_ = new ViewWidget(this);
    placeWidget();
}

View::~View() {
    // Children first, while our widget still exists; children that live on
    // elsewhere take their widgets with them.
    auto kids = std::move(subviews_);
    subviews_.clear();
    for (auto& c : kids) {
        c->superview_ = nullptr;
        if (c.use_count() > 1 && c->widget_) c->widget_->setParent(nullptr);
    }
    kids.clear();
    if (widget_) {
        widget_->detachView();
        if (gDispatchDepth > 0) {
            widget_->hide();
            widget_->deleteLater();
        } else {
            delete widget_;
        }
        widget_ = nullptr;
    }
}

QWidget* View::qtWidget() const { return widget_; }

void View::setContentWidget(QWidget* w) {
    if (content_ == w) return;
    delete content_;
    content_ = w;
    if (!w || !widget_) return;
    w->setParent(widget_);
    w->setGeometry(widget_->rect());
    w->lower();
    w->show();
}

QWidget* View::contentWidget() const { return content_; }

Point View::pointFromQt(double qx, double qy) const {
    double h = widget_ ? widget_->height() : frame_.size.height;
    return {qx, h - qy};
}

void View::placeWidget() {
    if (!widget_) return;
    QWidget* p = widget_->parentWidget();
    if (!p) {
        int w = std::max(0L, std::lround(frame_.size.width));
        int h = std::max(0L, std::lround(frame_.size.height));
        if (widget_->width() != w || widget_->height() != h) widget_->resize(w, h);
        return;
    }
    const double H = p->height();
    const long left = std::lround(frame_.minX()), right = std::lround(frame_.maxX());
    const long top = std::lround(H - frame_.maxY()), bottom = std::lround(H - frame_.minY());
    QRect g(int(left), int(top), int(std::max(0L, right - left)), int(std::max(0L, bottom - top)));
    if (widget_->geometry() != g) widget_->setGeometry(g);
}

void View::replaceChildren() {
    for (auto& c : subviews_) c->placeWidget();
}

void View::setFrame(const Rect& f) {
    if (f == frame_) return;
    const Rect old = frame_;
    frame_ = f;
    placeWidget();
    const bool resized = old.size != f.size;
    if (resized) {
        if (autoresizesSubviews_) resizeSubviews(old.size);
        // Our Qt height changed: children keep their distance from our bottom.
        if (old.size.height != f.size.height) replaceChildren();
        updateMask();
        setNeedsDisplay();
    }
    if (superview_ && layer_.shadowOpacity > 0) superview_->setNeedsDisplay();
    afterGeometryChange();
    frameDidChange(old);
}

void View::setFrameOrigin(Point p) { setFrame({p, frame_.size}); }
void View::setFrameSize(Size s) { setFrame({frame_.origin, s}); }

void View::resizeSubviews(Size oldSize) {
    const Size now = frame_.size;
    const double dw = now.width - oldSize.width, dh = now.height - oldSize.height;
    for (auto& c : subviews_) {
        unsigned m = c->autoresizingMask_;
        if (m == RESIZE_NONE) continue;
        Rect f = c->frame_;
        auto distribute = [](double delta, double oldTotal, double& a, double& b, double& cc, bool fa, bool fb,
                             bool fc) {
            (void)oldTotal;
            double wa = fa ? std::max(a, 0.0) : 0, wb = fb ? std::max(b, 0.0) : 0, wc = fc ? std::max(cc, 0.0) : 0;
            double sum = wa + wb + wc;
            int n = int(fa) + int(fb) + int(fc);
            if (n == 0) return;
            if (sum <= 0) {
                if (fa) a += delta / n;
                if (fb) b += delta / n;
                if (fc) cc += delta / n;
            } else {
                a += delta * wa / sum;
                b += delta * wb / sum;
                cc += delta * wc / sum;
            }
        };
        if (dw != 0) {
            double left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
            distribute(dw, oldSize.width, left, width, right, m & RESIZE_MIN_X_MARGIN, m & RESIZE_WIDTH,
                       m & RESIZE_MAX_X_MARGIN);
            f.origin.x = left;
            f.size.width = std::max(0.0, width);
        }
        if (dh != 0) {
            double bottom = f.origin.y, height = f.size.height, top = oldSize.height - f.origin.y - f.size.height;
            distribute(dh, oldSize.height, bottom, height, top, m & RESIZE_MIN_Y_MARGIN, m & RESIZE_HEIGHT,
                       m & RESIZE_MAX_Y_MARGIN);
            f.origin.y = bottom;
            f.size.height = std::max(0.0, height);
        }
        c->setFrame(f);
    }
}

void View::afterGeometryChange() {
    updateTrackingAreas();
    invalidateCursorRects();
}

// ===========================================================================
// Hierarchy
// ===========================================================================

bool View::isDescendantOf(const View* ancestor) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& c : subviews_)
        if (View* v = c->viewWithTag(tag)) return v;
    return nullptr;
}

View* View::rootView() {
    View* v = this;
    while (v->superview_) v = v->superview_;
    return v;
}

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return v->hostWindow_;
}

void View::setHostWindow(Window* w) {
    if (hostWindow_ == w) return;
    hostWindow_ = w;
    windowChanged();
}

void View::windowChanged() {
    viewDidMoveToWindow();
    updateTrackingAreas();
    invalidateCursorRects();
    // Copy: a hook may change the tree.
    auto kids = subviews_;
    for (auto& c : kids) c->windowChanged();
}

void View::addSubview(std::shared_ptr<View> v) { attachChild(v, Ordering::Above, nullptr); }

void View::addSubview(std::shared_ptr<View> v, Ordering where, const View* sibling) {
    attachChild(v, where, sibling);
}

void View::detachFromSuperviewQuietly() {
    View* p = superview_;
    if (!p) return;
    auto& list = p->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [this](const std::shared_ptr<View>& s) { return s.get() == this; });
    if (it != list.end()) list.erase(it);
    superview_ = nullptr;
    if (layer_.shadowOpacity > 0) p->setNeedsDisplay();
}

void View::attachChild(const std::shared_ptr<View>& v, Ordering where, const View* sibling) {
    if (!v || v.get() == this || isDescendantOf(v.get())) return;
    std::shared_ptr<View> keep = v;
    Window* oldWindow = v->window();
    const bool sameParent = v->superview_ == this;
    if (v->superview_) v->detachFromSuperviewQuietly();

    auto pos = subviews_.end();
    if (sibling) {
        auto it = std::find_if(subviews_.begin(), subviews_.end(),
                               [sibling](const std::shared_ptr<View>& s) { return s.get() == sibling; });
        if (it != subviews_.end()) pos = where == Ordering::Above ? it + 1 : it;
    } else if (where == Ordering::Below) {
        pos = subviews_.begin();
    }
    const bool onTop = pos == subviews_.end();
    subviews_.insert(pos, keep);
    v->superview_ = this;

    if (v->widget_ && widget_) {
        if (v->widget_->parentWidget() != widget_) v->widget_->setParent(widget_);
        if (onTop) {
            v->widget_->raise();
        } else {
            // Just below the next subview in our list.
            auto it = std::find(subviews_.begin(), subviews_.end(), keep);
            ++it;
            if (it != subviews_.end() && (*it)->widget_) v->widget_->stackUnder((*it)->widget_);
        }
        v->placeWidget();
        if (!v->hidden_) v->widget_->show();
    }
    if (v->layer_.shadowOpacity > 0) setNeedsDisplay();
    if (!sameParent) v->viewDidMoveToSuperview();
    if (oldWindow != v->window())
        v->windowChanged();
    else
        v->afterGeometryChange();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    auto keep = weak_from_this().lock();
    Window* oldWindow = window();
    detachFromSuperviewQuietly();
    if (widget_) widget_->setParent(nullptr);
    viewDidMoveToSuperview();
    if (oldWindow) windowChanged();
}

void View::removeAllSubviews() {
    if (subviews_.empty()) return;
    Window* win = window();
    auto kids = std::move(subviews_);
    subviews_.clear();
    bool shadows = false;
    for (auto& c : kids) {
        c->superview_ = nullptr;
        shadows = shadows || c->layer_.shadowOpacity > 0;
        // A view that nobody else holds dies below and takes its widget
        // along; only survivors need to leave our widget.
        if (c.use_count() > 1 && c->widget_) c->widget_->setParent(nullptr);
        c->viewDidMoveToSuperview();
        if (win) c->windowChanged();
    }
    kids.clear();
    if (shadows) setNeedsDisplay();
}

// ===========================================================================
// Appearance
// ===========================================================================

void View::setHidden(bool h) {
    if (hidden_ == h) return;
    hidden_ = h;
    if (widget_ && (widget_->parentWidget() || h)) widget_->setVisible(!h);
    if (superview_ && layer_.shadowOpacity > 0) superview_->setNeedsDisplay();
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_) return true;
    return false;
}

void View::setAlpha(double a) {
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) return;
    alpha_ = a;
    if (widget_) widget_->update();
    if (superview_ && layer_.shadowOpacity > 0) superview_->setNeedsDisplay();
}

double View::effectiveAlpha() const {
    double a = 1;
    for (const View* v = this; v; v = v->superview_) a *= v->alpha_;
    return a;
}

void View::setToolTip(const std::string& t) {
    toolTip_ = t;
    if (widget_) widget_->setToolTip(QString::fromStdString(t));
}

void View::setAccessibilityLabel(const std::string& label) {
    accessibilityLabel_ = label;
    if (widget_) widget_->setAccessibleName(QString::fromStdString(label));
}

void View::setLayer(const LayerStyle& s) {
    const bool shadowBefore = layer_.shadowOpacity > 0;
    layer_ = s;
    updateMask();
    setNeedsDisplay();
    if (superview_ && (shadowBefore || layer_.shadowOpacity > 0)) superview_->setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> c) {
    if (layer_.backgroundColor == c) return;
    layer_.backgroundColor = c;
    setNeedsDisplay();
    if (layer_.shadowOpacity > 0) shadowNeedsDisplay(layer_);
}
void View::setCornerRadius(double r) {
    if (layer_.cornerRadius == r) return;
    layer_.cornerRadius = r;
    updateMask();
    setNeedsDisplay();
    if (layer_.shadowOpacity > 0) shadowNeedsDisplay(layer_);
}
void View::setBorderWidth(double w) {
    if (layer_.borderWidth == w) return;
    layer_.borderWidth = w;
    setNeedsDisplay();
}
void View::setBorderColor(std::optional<Color> c) {
    if (layer_.borderColor == c) return;
    layer_.borderColor = c;
    setNeedsDisplay();
}
void View::setMasksToBounds(bool m) {
    if (layer_.masksToBounds == m) return;
    layer_.masksToBounds = m;
    updateMask();
    setNeedsDisplay();
}
void View::setShadowColor(std::optional<Color> c) {
    if (layer_.shadowColor == c) return;
    layer_.shadowColor = c;
    shadowNeedsDisplay(layer_);
}
void View::setShadowRadius(double r) {
    if (layer_.shadowRadius == r) return;
    const LayerStyle before = layer_;
    layer_.shadowRadius = r;
    shadowNeedsDisplay(before);
}
void View::setShadowOffset(Size s) {
    if (layer_.shadowOffset == s) return;
    const LayerStyle before = layer_;
    layer_.shadowOffset = s;
    shadowNeedsDisplay(before);
}
void View::setShadowOpacity(double o) {
    if (layer_.shadowOpacity == o) return;
    layer_.shadowOpacity = o;
    shadowNeedsDisplay(layer_);
}

// The superview paints our shadow: it repaints where the shadow fell
// (`before`) and where it falls now, not its whole area, so a glow that
// changes many times a second repaints only itself and what it touches.
void View::shadowNeedsDisplay(const LayerStyle& before) {
    if (!superview_) return;
    QWidget* parent = superview_->widget_;
    if (!widget_ || !parent) {
        superview_->setNeedsDisplay();
        return;
    }
    const QRect g = widget_->geometry();
    auto reach = [&g](const LayerStyle& L) {
        // As the superview paints it: blurred over 3 sigma, plus a pixel.
        const double sigma = std::max(0.0, L.shadowRadius) / 2.0;
        const int pad = int(std::ceil(sigma * 3)) + 3;
        const int dx = int(std::floor(L.shadowOffset.width)), dy = int(std::floor(-L.shadowOffset.height));
        return g.adjusted(-pad, -pad, pad, pad).adjusted(std::min(0, dx), std::min(0, dy), std::max(0, dx + 1),
                                                         std::max(0, dy + 1));
    };
    superview_->needsDisplay_ = true;
    parent->update(reach(before).united(reach(layer_)));
}
void View::setLayerContents(const Image& img) {
    layer_.contents = img;
    setNeedsDisplay();
}

void View::updateMask() {
    if (!widget_) return;
    if (layer_.masksToBounds && layer_.cornerRadius > 0) {
        QPainterPath shape = roundedShape(QRectF(widget_->rect()), layer_.cornerRadius);
        widget_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    } else if (!widget_->mask().isEmpty()) {
        widget_->clearMask();
    }
}

// ===========================================================================
// Display
// ===========================================================================

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    if (widget_) widget_->update();
}

void View::displayIfNeeded() {
    if (needsDisplay_ && widget_) widget_->repaint();
}

// `dirty`: the part of the superview being painted; a shadow that falls
// wholly outside it is not made.
static void paintChildShadow(QPainter& p, View& child, const QRegion& dirty) {
    QWidget* cw = child.qtWidget();
    if (!cw) return;
    const LayerStyle& L = child.layer();
    Color sc = L.shadowColor.value_or(Color::black());
    double opacity = std::clamp(L.shadowOpacity, 0.0, 1.0) * child.alpha() * sc.a;
    if (opacity <= 0) return;
    const QRect g = cw->geometry();
    if (g.isEmpty()) return;
    const double sigma = std::max(0.0, L.shadowRadius) / 2.0;
    const int pad = int(std::ceil(sigma * 3)) + 2;
    const int dx = int(std::floor(L.shadowOffset.width)), dy = int(std::floor(-L.shadowOffset.height));
    if (!dirty.intersects(g.adjusted(-pad, -pad, pad, pad).translated(dx, dy).adjusted(-1, -1, 1, 1))) return;
    QImage img(g.width() + 2 * pad, g.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        const bool solid = (L.backgroundColor && L.backgroundColor->a > 0) || !L.contents.isNull();
        if (solid) {
            // The layer's shape: its rounded rect at the background's opacity.
            double a = L.backgroundColor ? L.backgroundColor->a : 1.0;
            if (!L.contents.isNull()) a = 1.0;
            QColor col(0, 0, 0, int(std::lround(255 * a)));
            ip.fillPath(roundedShape(QRectF(pad, pad, g.width(), g.height()), L.cornerRadius), col);
        } else {
            // No fill: the shadow follows what the view actually paints.
            QImage content(g.size(), QImage::Format_ARGB32_Premultiplied);
            content.fill(Qt::transparent);
            cw->render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
            ip.drawImage(QPoint(pad, pad), content);
        }
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), toQColor(sc.withAlpha(1.0)));
    }
    if (sigma > 0) gaussianBlur(img, sigma);
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QPointF(g.x() - pad + L.shadowOffset.width, g.y() - pad - L.shadowOffset.height), img);
    p.restore();
}

void View::paintWidget(const QRegion& dirty) {
    needsDisplay_ = false;
    if (!widget_) return;
    QPainter p(widget_);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.setOpacity(effectiveAlpha());
    const QRectF r(widget_->rect());
    const QPainterPath shape = roundedShape(r, layer_.cornerRadius);
    if (layer_.backgroundColor && layer_.backgroundColor->a > 0) p.fillPath(shape, toQColor(*layer_.backgroundColor));
    p.save();
    if (layer_.masksToBounds) p.setClipPath(shape);
    if (!layer_.contents.isNull()) p.drawImage(r, qImageOf(layer_.contents));
    {
        DrawContext ctx(&p, r.width(), r.height());
        draw(ctx);
    }
    p.restore();
    for (auto& c : subviews_)
        if (!c->hidden_ && c->layer_.shadowOpacity > 0) paintChildShadow(p, *c, dirty);
    if (layer_.borderWidth > 0) {
        const double bw = layer_.borderWidth;
        QPen pen(toQColor(layer_.borderColor.value_or(Color::black())), bw);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QRectF in = r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        double rad = std::max(0.0, layer_.cornerRadius - bw / 2);
        p.drawPath(roundedShape(in, rad));
    }
}

// ===========================================================================
// Conversion
// ===========================================================================

namespace {
// Offset of a view's bounds origin in its root's superview space (window
// coordinates), and the root itself.
Point originInWindow(const View* v, const View** root) {
    Point o;
    const View* r = v;
    for (const View* x = v; x; x = x->superview()) {
        o = o + x->frame().origin;
        r = x;
    }
    if (root) *root = r;
    return o;
}
}  // namespace

Point View::convertTo(Point p, const View* to) const {
    const View* myRoot = nullptr;
    Point win = p + originInWindow(this, &myRoot);
    if (!to) return win;
    const View* toRoot = nullptr;
    Point toOrigin = originInWindow(to, &toRoot);
    if (toRoot != myRoot) return to->convertFromScreen(convertToScreen(p));
    return win - toOrigin;
}

Point View::convert(Point p, const View* from) const {
    if (!from) {
        const View* myRoot = nullptr;
        return p - originInWindow(this, &myRoot);
    }
    return from->convertTo(p, this);
}

Rect View::convertTo(const Rect& r, const View* to) const {
    Point a = convertTo(Point{r.minX(), r.minY()}, to);
    return {a, Size{r.maxX() - r.minX(), r.maxY() - r.minY()}};
}

Rect View::convert(const Rect& r, const View* from) const {
    Point a = convert(Point{r.minX(), r.minY()}, from);
    return {a, Size{r.maxX() - r.minX(), r.maxY() - r.minY()}};
}

Point View::convertToScreen(Point p) const {
    if (!widget_) return p;
    // Through our own widget: Qt knows where it is on screen.
    QPointF local(p.x, widget_->height() - p.y);
    return screenFromQt(widget_->mapToGlobal(local));
}

Point View::convertFromScreen(Point p) const {
    if (!widget_) return p;
    QPointF local = widget_->mapFromGlobal(qtFromScreen(p));
    return pointFromQt(local.x(), local.y());
}

Rect View::convertToScreen(const Rect& r) const {
    Point a = convertToScreen(Point{r.minX(), r.minY()});
    return {a, Size{r.maxX() - r.minX(), r.maxY() - r.minY()}};
}

Rect View::convertFromScreen(const Rect& r) const {
    Point a = convertFromScreen(Point{r.minX(), r.minY()});
    return {a, Size{r.maxX() - r.minX(), r.maxY() - r.minY()}};
}

// ===========================================================================
// Hit testing, events, tracking, cursors
// ===========================================================================

View* View::hitTest(Point p) {
    if (hidden_ || ignoresMouse_) return nullptr;
    if (!frame_.contains(p)) return nullptr;
    Point local = p - frame_.origin;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* h = (*it)->hitTest(local)) return h;
    return this;
}

void View::setIgnoresMouseEvents(bool b) {
    ignoresMouse_ = b;
    if (widget_) widget_->setAttribute(Qt::WA_TransparentForMouseEvents, b);
}

void View::mouseDown(const MouseEvent&) { passOn(); }
void View::mouseUp(const MouseEvent&) { passOn(); }
void View::mouseDragged(const MouseEvent&) { passOn(); }
void View::mouseMoved(const MouseEvent&) { passOn(); }
void View::rightMouseDown(const MouseEvent&) { passOn(); }
void View::rightMouseUp(const MouseEvent&) { passOn(); }
void View::scrollWheel(const MouseEvent&) { passOn(); }

static void updateTrackingFlag(ViewWidget* w, bool need) {
    if (w && w->hasMouseTracking() != need) w->setMouseTracking(need);
}

int View::addTrackingArea(const Rect& r, unsigned options, int tag) {
    int id = nextTrackingId_++;
    tracking_.push_back({id, r, options, tag, false});
    updateTrackingFlag(widget_, true);
    return id;
}

void View::removeTrackingArea(int id) {
    tracking_.erase(std::remove_if(tracking_.begin(), tracking_.end(), [id](const Tracking& t) { return t.id == id; }),
                    tracking_.end());
    updateTrackingFlag(widget_, !tracking_.empty() || cursorRects_.size() > 0);
}

void View::removeAllTrackingAreas() {
    tracking_.clear();
    updateTrackingFlag(widget_, cursorRects_.size() > 0);
}

bool View::isPointerInside(int id) const {
    for (auto& t : tracking_)
        if (t.id == id) return t.inside;
    return false;
}

void View::updateTracking(Point p, bool inWidget, const MouseEvent& base) {
    auto keep = weak_from_this().lock();
    // Copy ids first: a handler may change the areas.
    std::vector<int> ids;
    for (auto& t : tracking_) ids.push_back(t.id);
    for (int id : ids) {
        auto it = std::find_if(tracking_.begin(), tracking_.end(), [id](const Tracking& t) { return t.id == id; });
        if (it == tracking_.end()) continue;
        Rect area = (it->options & TRACK_IN_VISIBLE_RECT) ? bounds() : it->rect;
        bool inside = inWidget && area.contains(p);
        if (inside == it->inside) continue;
        it->inside = inside;
        if (!(it->options & TRACK_ENTERED_EXITED)) continue;
        MouseEvent e = base;
        e.type = inside ? EventType::MouseEntered : EventType::MouseExited;
        e.trackingTag = it->tag;
        if (inside)
            mouseEntered(e);
        else
            mouseExited(e);
        if (!widget_) return;
    }
}

void View::addCursorRect(const Rect& r, Cursor c) {
    cursorRects_.push_back({r, c});
}

void View::discardCursorRects() {
    cursorRects_.clear();
}

Cursor View::cursorAt(Point p) const {
    for (auto it = cursorRects_.rbegin(); it != cursorRects_.rend(); ++it)
        if (it->rect.contains(p)) return it->cursor;
    return Cursor::Arrow;
}

void View::invalidateCursorRects() {
    const bool had = !cursorRects_.empty();
    cursorRects_.clear();
    resetCursorRects();
    if (!widget_) return;
    if (cursorRects_.empty()) {
        if (had) {
            widget_->unsetCursor();
            shownCursor_.reset();
        }
        updateTrackingFlag(widget_, !tracking_.empty());
        return;
    }
    // One rect over the whole bounds: Qt's own per-widget cursor suffices.
    if (cursorRects_.size() == 1 && cursorRects_[0].rect.contains(bounds())) {
        widget_->setCursor(qtCursor(cursorRects_[0].cursor));
        shownCursor_ = cursorRects_[0].cursor;
        updateTrackingFlag(widget_, !tracking_.empty());
        return;
    }
    updateTrackingFlag(widget_, true);
}

void View::applyCursor(Point p) {
    if (!widget_ || cursorRects_.empty()) return;
    Cursor c = cursorAt(p);
    if (shownCursor_ != c) {
        shownCursor_ = c;
        widget_->setCursor(qtCursor(c));
    }
}

// ===========================================================================
// Snapshots
// ===========================================================================

Image View::snapshot() const { return snapshot(bounds()); }

Image View::snapshot(const Rect& r) const {
    if (!widget_) return {};
    const double H = widget_->height();
    QRect src = toQtRect(r, H).toAlignedRect().intersected(widget_->rect());
    if (src.isEmpty()) return {};
    QImage img(src.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    widget_->render(&img, QPoint(), QRegion(src), QWidget::DrawChildren);
    return imageFromQImage(img);
}

}  // namespace platform
