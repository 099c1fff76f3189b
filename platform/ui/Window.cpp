/*
 * Backs each Window with a WindowHost top-level widget that holds the window's content view, and
 * keeps the Window's bottom-left screen frame and the host's Qt geometry in step both ways. A
 * registry of live windows, the current key window and a rising order stamp are shared by all
 * windows. Ordering a window front stamps it, and restacking raises visible windows by level and
 * then by stamp. Host events come back through hostMovedOrResized, hostCloseRequested and
 * hostActivated, and close requests pass the delegate before the window is ordered out.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

// Controls.cpp: presses the enabled, visible button of `root` whose key
// equivalent is `key`; false when there is none.
bool performKeyEquivalent(View& root, const std::string& key);

namespace {
// A function-local static, so the list exists before the first Window registers, whatever the
// static initialisation order.
std::vector<Window*>& registry() {
    static std::vector<Window*> all;
    return all;
}
// Cleared by orderOut and the destructor; hiding on deactivation leaves it set, so readers also
// check visibility.
Window* gKey = nullptr;
// Only grows: a larger stamp means the window was ordered front more recently.
long gStamp = 0;
}  // namespace

// ===========================================================================
// WindowHost
// ===========================================================================

WindowHost::WindowHost(Window* owner) : owner_(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
}

void WindowHost::paintEvent(QPaintEvent*) {
    if (!owner_) return;
    Color bg = owner_->background_;
    // An opaque window paints at full alpha whatever the colour's own alpha; a zero alpha paints
    // nothing.
    if (owner_->opaque_) bg.a = 1;
    if (bg.a <= 0) return;
    QPainter p(this);
    // Source composition writes the colour's alpha into the pixels instead of blending, so a
    // translucent colour leaves the window see-through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), toQColor(bg));
}

void WindowHost::moveEvent(QMoveEvent*) {
    if (owner_) owner_->hostMovedOrResized();
}

void WindowHost::resizeEvent(QResizeEvent*) {
    if (owner_) owner_->hostMovedOrResized();
}

void WindowHost::closeEvent(QCloseEvent* e) {
    // The window manager's close button: our own close rules decide.
    e->ignore();
    if (owner_) owner_->hostCloseRequested();
}

// Return and Enter both map to the key equivalent "\r"; when no button answers it, the key goes on
// to default QWidget handling.
void WindowHost::keyPressEvent(QKeyEvent* e) {
    if (owner_ && owner_->content_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        performKeyEquivalent(*owner_->content_, "\r")) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void WindowHost::changeEvent(QEvent* e) {
    // Deactivation is passed along too, but hostActivated acts only on activation.
    if (owner_ && e->type() == QEvent::ActivationChange) owner_->hostActivated(isActiveWindow());
    QWidget::changeEvent(e);
}

// ===========================================================================
// Window
// ===========================================================================

Window::Window(const Rect& contentRect, unsigned styleMask) : styleMask_(styleMask), frame_(contentRect) {
    // Registered first, so restack and orderedWindows see the window from construction on.
    registry().push_back(this);
    host_ = new WindowHost(this);
    content_ = std::make_shared<View>(Rect{0, 0, frame_.width(), frame_.height()});
    content_->qtWidget()->setParent(host_);
    content_->setHostWindow(this);
    content_->qtWidget()->show();
    // Inside a constructor isPanel resolves to Window's own version, so it is false here and Panel
    // re-applies the flags.
    applyQtFlags();
    placeHost();
    // The observer captures this raw; the destructor removes it before anything else.
    activationObserver_ = Application::shared().addActivationObserver(
        [this](bool active) { applicationActivationChanged(active); });
}

Panel::Panel(const Rect& contentRect, unsigned styleMask) : Window(contentRect, styleMask) {
    setHidesOnDeactivate(true);
    // Re-applied now that isPanel answers true, so the Qt::Window flag set during Window's
    // constructor becomes Qt::Tool.
    applyQtFlags();
}

Window::~Window() {
    Application::shared().removeActivationObserver(activationObserver_);
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (gKey == this) gKey = nullptr;
    if (!QCoreApplication::instance()) {
        // After the Qt application ended (process exit): Qt objects can no
        // longer be touched; leave them (and the content view) to the OS.
        host_->owner_ = nullptr;
        // The moved pointer is parked on the heap and never released, so the View is never
        // destroyed once Qt is gone.
        if (content_) new std::shared_ptr<View>(std::move(content_));
        return;
    }
    if (content_) {
        content_->setHostWindow(nullptr);
        // Detached before the host is deleted, since deleting a QWidget deletes its children.
        if (QWidget* w = content_->qtWidget()) w->setParent(nullptr);
        content_.reset();
    }
    // Cleared first, so events reaching the host while it is deleted find no Window.
    host_->owner_ = nullptr;
    delete host_;
}

QWidget* Window::qtWidget() const { return host_; }

Window* Window::ofWidget(const QWidget* w) {
    auto* h = dynamic_cast<const WindowHost*>(w);
    // Null for a widget that is not a window host, and for a host whose Window was destroyed.
    return h ? h->owner_ : nullptr;
}

bool Window::canBecomeKey() const { return (styleMask_ & WINDOW_STYLE_TITLED) != 0; }
bool Window::canBecomeMain() const { return (styleMask_ & WINDOW_STYLE_TITLED) != 0 && !isPanel(); }

void Window::setStyleMask(unsigned m) {
    styleMask_ = m;
    applyQtFlags();
}

void Window::setTitle(const std::string& t) {
    title_ = t;
    host_->setWindowTitle(QString::fromStdString(t));
}

void Window::applyQtFlags() {
    const bool borderless = (styleMask_ & WINDOW_STYLE_TITLED) == 0;
    Qt::WindowFlags f = isPanel() ? Qt::Tool : Qt::Window;
    if (borderless) {
        f |= Qt::FramelessWindowHint;
        if (collection_ & COLLECTION_CAN_JOIN_ALL_SPACES) f |= Qt::X11BypassWindowManagerHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (styleMask_ & WINDOW_STYLE_CLOSABLE) f |= Qt::WindowCloseButtonHint;
        if (styleMask_ & WINDOW_STYLE_MINIATURIZABLE) f |= Qt::WindowMinimizeButtonHint;
    }
    // Every level above normal maps to the one stays-on-top hint; restack orders windows among
    // themselves.
    if (level_ > WINDOW_LEVEL_NORMAL) f |= Qt::WindowStaysOnTopHint;
    if (!shadow_) f |= Qt::NoDropShadowWindowHint;
    if (!canBecomeKey()) f |= Qt::WindowDoesNotAcceptFocus;
    // setWindowFlags hides a widget, so a visible window is shown again; flags are set only when
    // they differ.
    const bool wasVisible = host_->isVisible();
    if (host_->windowFlags() != f) {
        host_->setWindowFlags(f);
        if (wasVisible) host_->show();
    }
    host_->setAttribute(Qt::WA_TranslucentBackground, !opaque_);
}

void Window::placeHost() {
    // Makes hostMovedOrResized ignore the events setGeometry sends, so the unrounded frame is not
    // replaced by the rounded geometry.
    placing_ = true;
    QRectF q = qtRectFromScreen(frame_);
    // Rounded to whole pixels with a size of at least 1 by 1; a frame 0 wide gives a 1-pixel host
    // while frame_ keeps 0.
    QRect g(int(std::lround(q.x())), int(std::lround(q.y())), std::max(1, int(std::lround(q.width()))),
            std::max(1, int(std::lround(q.height()))));
    if ((styleMask_ & WINDOW_STYLE_TITLED) && !(styleMask_ & WINDOW_STYLE_RESIZABLE))
        host_->setFixedSize(g.size());
    if (host_->geometry() != g) host_->setGeometry(g);
    placing_ = false;
    contentFollowFrame();
}

void Window::contentFollowFrame() {
    if (!content_) return;
    Rect b{0, 0, frame_.width(), frame_.height()};
    // Only a change beyond nearlyEqual's tolerance resets the view's frame.
    if (!nearlyEqual(content_->frame(), b)) content_->setFrame(b);
}

void Window::hostMovedOrResized() {
    if (placing_) return;
    // Moved or resized by the window manager or the user.
    QRect g = host_->geometry();
    Rect now = screenRectFromQt(QRectF(g));
    QRectF mine = qtRectFromScreen(frame_);
    // If the host sits where frame_ rounds to, frame_ is kept: a frame x of 10.4 gives host x 10,
    // so an event reporting 10 leaves 10.4 in place.
    if (std::lround(mine.x()) == g.x() && std::lround(mine.y()) == g.y() &&
        std::lround(mine.width()) == g.width() && std::lround(mine.height()) == g.height())
        return;
    frame_ = now;
    contentFollowFrame();
}

void Window::setFrame(const Rect& f, bool display) {
    frame_ = f;
    placeHost();
    if (display && content_) content_->setNeedsDisplay();
}

void Window::setFrameOrigin(Point p) { setFrame({p, frame_.size}); }

// Keeps the top edge: a frame at y 100 and 300 high (top 400) resized to 200 high moves to y 200.
void Window::setContentSize(Size s) { setFrame({frame_.origin.x, frame_.maxY() - s.height, s.width, s.height}); }

void Window::center() {
    auto screen = Screen::main();
    if (!screen) return;
    const Rect v = screen->visibleFrame;
    double x = v.midX() - frame_.width() / 2;
    double free = v.height() - frame_.height();
    // With a visible frame 800 high and a window 200 high, free is 600 and y is minY + 400. That
    // is 100 points above centre, since y grows upwards.
    double y = v.minY() + free / 2 + free / 6;  // a little above the middle
    setFrameOrigin({std::round(x), std::round(y)});
}

void Window::setContentView(std::shared_ptr<View> v) {
    // Setting the same view again does nothing; null leaves the window with no content view.
    if (v == content_) return;
    if (content_) {
        content_->setHostWindow(nullptr);
        if (QWidget* w = content_->qtWidget()) {
            w->hide();
            w->setParent(nullptr);
        }
    }
    content_ = std::move(v);
    if (!content_) return;
    // A view taken from another superview is detached from it first, then made to fill the window.
    content_->removeFromSuperview();
    content_->qtWidget()->setParent(host_);
    content_->setFrame({0, 0, frame_.width(), frame_.height()});
    content_->setHostWindow(this);
    if (!content_->isHidden()) content_->qtWidget()->show();
}

void Window::setLevel(int level) {
    level_ = level;
    applyQtFlags();
    // A hidden window takes its new place only when it is next ordered front.
    if (isVisible()) restack();
}

void Window::setOpaque(bool o) {
    opaque_ = o;
    applyQtFlags();
    host_->update();
}

void Window::setBackgroundColor(const Color& c) {
    background_ = c;
    host_->update();
}

void Window::setHasShadow(bool s) {
    shadow_ = s;
    applyQtFlags();
}

void Window::setAlphaValue(double a) {
    // Out-of-range values are clamped: 1.5 becomes 1 and -0.2 becomes 0.
    alpha_ = std::clamp(a, 0.0, 1.0);
    host_->setWindowOpacity(alpha_);
}

void Window::setCollectionBehavior(unsigned c) {
    collection_ = c;
    applyQtFlags();
}

// Raised from back to front: lowest level first, oldest stamp first within a level. The highest
// level's newest window is raised last and ends in front.
void Window::restack() {
    std::vector<Window*> shown;
    for (Window* w : registry())
        if (w->isVisible()) shown.push_back(w);
    std::stable_sort(shown.begin(), shown.end(), [](Window* a, Window* b) {
        if (a->level_ != b->level_) return a->level_ < b->level_;
        return a->orderStamp_ < b->orderStamp_;
    });
    for (Window* w : shown) w->host_->raise();
}

void Window::orderFrontRegardless() {
    applyQtFlags();
    hiddenByDeactivation_ = false;
    orderStamp_ = ++gStamp;
    placeHost();
    // Shown without activating; makeKeyAndOrderFront activates afterwards.
    host_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    host_->show();
    restack();
}

void Window::orderFront() { orderFrontRegardless(); }

void Window::makeKey() {
    // Delegates hear only of a real change, the old key window resigning before the new one
    // becomes key.
    if (!canBecomeKey() || !isVisible()) return;
    Window* old = gKey;
    gKey = this;
    host_->activateWindow();
    if (old != this) {
        if (old)
            if (auto d = old->delegate()) d->windowDidResignKey(*old);
        if (auto d = delegate()) d->windowDidBecomeKey(*this);
    }
}

void Window::makeKeyAndOrderFront() {
    orderFrontRegardless();
    // Kept for later shows: a window that cannot become key goes on showing without activation.
    host_->setAttribute(Qt::WA_ShowWithoutActivating, !canBecomeKey());
    makeKey();
}

void Window::orderOut() {
    // Cleared so a later application activation does not bring an ordered-out window back.
    hiddenByDeactivation_ = false;
    host_->hide();
    if (gKey == this) {
        gKey = nullptr;
        if (auto d = delegate()) d->windowDidResignKey(*this);
    }
}

void Window::close() {
    // Keep ourselves alive through the delegate call, when shared-owned.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->windowWillClose(*this);
    const bool wasVisible = isVisible();
    orderOut();
    // This window is already hidden, so only other visible titled windows count; closing a hidden
    // or borderless window never reports the last one closed.
    if (wasVisible && (styleMask_ & WINDOW_STYLE_TITLED)) {
        bool anyLeft = std::any_of(registry().begin(), registry().end(), [](Window* w) {
            return w->isVisible() && (w->styleMask_ & WINDOW_STYLE_TITLED);
        });
        if (!anyLeft) Application::shared().lastWindowClosed();
    }
}

void Window::performClose() {
    if (auto d = delegate())
        if (!d->windowShouldClose(*this)) return;
    close();
}

void Window::hostCloseRequested() { performClose(); }

void Window::hostActivated(bool active) {
    // Mirrors makeKey's delegate calls without activating the widget again.
    if (active && canBecomeKey() && gKey != this) {
        Window* old = gKey;
        gKey = this;
        if (old)
            if (auto d = old->delegate()) d->windowDidResignKey(*old);
        if (auto d = delegate()) d->windowDidBecomeKey(*this);
    }
}

bool Window::isVisible() const { return host_->isVisible(); }

bool Window::isKeyWindow() const { return gKey == this && isVisible(); }

void Window::applicationActivationChanged(bool active) {
    // Only windows that hide on deactivation react; Panel turns this on in its constructor.
    if (!hidesOnDeactivate_) return;
    if (!active && isVisible()) {
        host_->hide();
        hiddenByDeactivation_ = true;
    } else if (active && hiddenByDeactivation_) {
        hiddenByDeactivation_ = false;
        host_->show();
        restack();
    }
}

// Sorted as restack in reverse, so front to back; windows not owned by a shared_ptr are left out.
std::vector<std::shared_ptr<Window>> Window::orderedWindows() {
    std::vector<Window*> shown;
    for (Window* w : registry())
        if (w->isVisible()) shown.push_back(w);
    std::stable_sort(shown.begin(), shown.end(), [](Window* a, Window* b) {
        if (a->level_ != b->level_) return a->level_ > b->level_;
        return a->orderStamp_ > b->orderStamp_;
    });
    std::vector<std::shared_ptr<Window>> out;
    for (Window* w : shown)
        if (auto s = w->weak_from_this().lock()) out.push_back(std::move(s));
    return out;
}

std::shared_ptr<Window> Window::keyWindow() {
    // Null when there is no key window, when it is hidden, or when it is not shared-owned.
    if (gKey && gKey->isVisible()) return gKey->weak_from_this().lock();
    return nullptr;
}

}  // namespace platform
