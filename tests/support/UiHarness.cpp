/*
 * Drives the Qt widgets behind platform views with synthetic mouse and wheel input, and reads
 * rendered pictures back in points. Mouse events go through qt_handleMouseEvent with a shared
 * button mask and a rising timestamp, so Qt does its own routing, grabs and click counting. Each
 * delivery is followed by processEvents, except in queuedMoves. click, doubleClick and drag fix
 * their screen positions as Spots before the press, so the gesture goes on even if the press
 * removes the view.
 */
#include "support/UiHarness.h"

#include "platform/ui/Image.h"
#include "platform/ui/QtBridge.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

QT_BEGIN_NAMESPACE
// Exported by QtGui for test drivers: delivers a mouse event synchronously
// through the window system layer.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

using platform::MouseButton;
using platform::Point;
using platform::View;

namespace uitest {

namespace {

// Buttons held down, shared by every call, so a move between mouseDown and mouseUp carries them. A
// press sets its bit before sending and a release clears it first, so each event reports the state
// after itself.
Qt::MouseButtons gButtons;
// Raised by 5 for each event. After a whole gesture it also jumps by the double-click interval
// plus 50, so Qt never pairs the next press with an earlier one.
int gTimestamp = 1000;

// The final return covers values outside the enumerators.
Qt::MouseButton qtButton(MouseButton b) {
    switch (b) {
        case MouseButton::Left: return Qt::LeftButton;
        case MouseButton::Right: return Qt::RightButton;
        case MouseButton::Other: return Qt::MiddleButton;
    }
    return Qt::LeftButton;
}

QWidget* topWidget(View& v) {
    QWidget* w = v.qtWidget();
    return w ? w->window() : nullptr;
}

// The window and the window-local Qt position of a point of `v`.
QWindow* locate(View& v, Point p, QPointF& local, QPointF& global) {
    // Shows the window first, so the widget has a real position and a window handle before
    // anything is mapped.
    host(v);
    QWidget* w = v.qtWidget();
    QWidget* top = topWidget(v);
    if (!w || !top) return nullptr;
    // Views count y from the bottom and Qt from the top: in a widget 100 high, p.y = 10 becomes
    // 90.
    QPointF inWidget(p.x, w->height() - p.y);
    local = w->mapTo(top, inWidget);
    global = top->mapToGlobal(local);
    return top->windowHandle();
}

void send(View& v, Point p, QEvent::Type type, Qt::MouseButton button) {
    QPointF local, global;
    QWindow* win = locate(v, p, local, global);
    if (!win) return;
    gTimestamp += 5;
    qt_handleMouseEvent(win, local, global, gButtons, button, type, Qt::NoModifier, gTimestamp);
    processEvents();
}

// A place on screen fixed before a gesture starts: the press may remove or
// destroy the view (a click that rebuilds its panel), while the rest of the
// gesture still happens where the pointer is, as it would for a user.
struct Spot {
    // A QPointer becomes null if the press destroys the window, so sendAt skips the rest of the
    // gesture instead of using a dangling pointer.
    QPointer<QWindow> window;
    QPointF local, global;
};

Spot spotOf(View& v, Point p) {
    Spot s;
    s.window = locate(v, p, s.local, s.global);
    return s;
}

void sendAt(const Spot& s, QEvent::Type type, Qt::MouseButton button) {
    if (!s.window) return;
    gTimestamp += 5;
    qt_handleMouseEvent(s.window, s.local, s.global, gButtons, button, type, Qt::NoModifier, gTimestamp);
    processEvents();
}

void pressAt(const Spot& s, Qt::MouseButton b) {
    gButtons |= b;
    sendAt(s, QEvent::MouseButtonPress, b);
}

void releaseAt(const Spot& s, Qt::MouseButton b) {
    gButtons &= ~Qt::MouseButtons(b);
    sendAt(s, QEvent::MouseButtonRelease, b);
}

}  // namespace

void processEvents() {
    // Deferred deletions are flushed on both sides of the pass, so widgets scheduled for deletion
    // by earlier events, or by this pass, are gone when the call returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void host(View& v) {
    QWidget* top = topWidget(v);
    if (!top) return;
    // Shows the window only while it is hidden, so repeated calls cost nothing.
    if (!top->isVisible()) {
        top->show();
        processEvents();
    }
}

void mouseDown(View& v, Point p, MouseButton b) {
    gButtons |= qtButton(b);
    send(v, p, QEvent::MouseButtonPress, qtButton(b));
}

void mouseUp(View& v, Point p, MouseButton b) {
    gButtons &= ~Qt::MouseButtons(qtButton(b));
    send(v, p, QEvent::MouseButtonRelease, qtButton(b));
}

void mouseMove(View& v, Point p) { send(v, p, QEvent::MouseMove, Qt::NoButton); }

void click(View& v, Point p, MouseButton b) {
    const Spot at = spotOf(v, p);
    // A move comes first, so enter and hover reach the view before the press.
    sendAt(at, QEvent::MouseMove, Qt::NoButton);
    pressAt(at, qtButton(b));
    releaseAt(at, qtButton(b));
    // Far enough in time that the next click starts a new count.
    gTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
}

void doubleClick(View& v, Point p) {
    const Spot at = spotOf(v, p);
    sendAt(at, QEvent::MouseMove, Qt::NoButton);
    // Two press and release pairs at one spot, 5 apart in time, fall within the double-click
    // interval, so Qt counts the second press as a double click.
    for (int i = 0; i < 2; ++i) {
        pressAt(at, Qt::LeftButton);
        releaseAt(at, Qt::LeftButton);
    }
    gTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
}

void drag(View& v, Point from, Point to, int steps) {
    // Clamped to at least 1, which avoids a division by zero. For example, with 4 steps from (0,0)
    // to (40,0): press at x 0, moves to 10, 20, 30 and 40, release at 40.
    steps = std::max(1, steps);
    std::vector<Spot> path;
    // Every spot is taken from the view's geometry before the press.
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        path.push_back(spotOf(v, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
    }
    sendAt(path.front(), QEvent::MouseMove, Qt::NoButton);
    pressAt(path.front(), Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) sendAt(path[size_t(i)], QEvent::MouseMove, Qt::NoButton);
    releaseAt(path.back(), Qt::LeftButton);
    gTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50;
}

// Stops at the first point it cannot place; the moves already delivered stay delivered.
void queuedMoves(View& v, const std::vector<Point>& points) {
    for (const Point& p : points) {
        QPointF local, global;
        QWindow* win = locate(v, p, local, global);
        if (!win) return;
        gTimestamp += 5;
        qt_handleMouseEvent(win, local, global, gButtons, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, gTimestamp);
    }
}

void scroll(View& v, Point p, double dx, double dy, bool precise) {
    host(v);
    // Wheel events go straight to the widget under the point; Qt passes an
    // ignored one on to the parents.
    View* root = v.rootView();
    Point inRoot = v.convertTo(p, root);
    // The root's frame origin is added, because hitTest is given the point in the coordinates of
    // the root's frame.
    View* target = root->hitTest(Point{inRoot.x + root->frame().x(), inRoot.y + root->frame().y()});
    if (!target) target = &v;
    Point tp = v.convertTo(p, target);
    QWidget* w = target->qtWidget();
    if (!w) return;
    QPointF pos(tp.x, w->height() - tp.y);
    QPointF global = w->mapToGlobal(pos);
    // A precise scroll has a pixel delta of (dx, dy) and an angle of 12 per unit. A notched scroll
    // has no pixel delta and 120 per notch: dy = 1 gives an angle of 120, and a precise dy = 3
    // gives 3 pixels and an angle of 36.
    QPoint pixel = precise ? QPoint(int(std::lround(dx)), int(std::lround(dy))) : QPoint();
    QPoint angle = precise ? QPoint(int(std::lround(dx * 12)), int(std::lround(dy * 12)))
                           : QPoint(int(std::lround(dx * 120)), int(std::lround(dy * 120)));
    QWheelEvent ev(pos, global, pixel, angle, gButtons, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &ev);
    processEvents();
}

void moveAway(View& v) {
    QPointF local, global;
    // The far-off point only finds the window; the local and global positions go unused.
    QWindow* win = locate(v, {-10000, -10000}, local, global);
    if (!win) return;
    gTimestamp += 5;
    // Leaving the window: Qt sends Leave to everything under the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(win, &leave);
    processEvents();
}

std::string snapshot(View& v, const std::string& name) {
    processEvents();
    platform::Image img = v.snapshot();
    std::string path = testenv::snapshotDir() + "/" + name + ".png";
    // Returns an empty string when the PNG can't be written.
    return img.writePng(path) ? path : std::string();
}

namespace {

double pixelsPerPoint(const platform::Image& img) {
    // For example, 240 pixels across 120 points gives 2; a picture of zero width gives 1.
    return img.size().width > 0 ? img.pixelWidth() / img.size().width : 1.0;
}

}  // namespace

platform::Color colorAt(const platform::Image& img, Point p) {
    const double s = pixelsPerPoint(img);
    // Truncates: the point (10.6, 5) at 2 pixels per point reads pixel (21, 10).
    return img.pixelColor(int(p.x * s), int(p.y * s));
}

int countPixels(const platform::Image& img, const platform::Rect& r,
                const std::function<bool(const platform::Color&)>& pick) {
    const double s = pixelsPerPoint(img);
    // The ranges are half-open and clipped to the picture: at a scale of 2, a rect from 0 to 10
    // points covers pixels 0 to 19.
    const int x0 = std::max(0, int(r.minX() * s)), x1 = std::min(img.pixelWidth(), int(r.maxX() * s));
    const int y0 = std::max(0, int(r.minY() * s)), y1 = std::min(img.pixelHeight(), int(r.maxY() * s));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pick(img.pixelColor(x, y))) ++n;
    return n;
}

bool sameRgb(const platform::Color& a, const platform::Color& b, double tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A channel sum above 1.8 means the channels average more than 0.6.
bool isLightInk(const platform::Color& c) { return c.a > 0.5 && c.r + c.g + c.b > 1.8; }

}  // namespace uitest
