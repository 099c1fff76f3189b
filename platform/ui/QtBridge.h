#pragma once
// Platform-internal glue between our bottom-left types and Qt. Only code in
// platform/ includes this header.

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Path.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <cstddef>
#include <functional>

namespace platform {

// ---- colours --------------------------------------------------------------
inline QColor toQColor(const Color& c) {
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(std::clamp(c.a, 0.0, 1.0)));
}
inline Color fromQColor(const QColor& q) {
    QColor s = q.toRgb();
    return {s.redF(), s.greenF(), s.blueF(), s.alphaF()};
}

// ---- geometry ---------------------------------------------------------------
// A bottom-left rect inside a space `height` tall, as a top-left Qt rect.
inline QRectF toQtRect(const Rect& r, double height) {
    return QRectF(r.minX(), height - r.maxY(), r.maxX() - r.minX(), r.maxY() - r.minY());
}
inline Rect fromQtRect(const QRectF& q, double height) {
    return {q.x(), height - q.y() - q.height(), q.width(), q.height()};
}

// Screen space: Qt's global top-left coordinates <-> our bottom-left screen
// coordinates (origin at the bottom-left of the primary screen).
Point screenFromQt(const QPointF& global);
QPointF qtFromScreen(Point p);
Rect screenRectFromQt(const QRectF& global);
QRectF qtRectFromScreen(const Rect& r);

// ---- fonts -------------------------------------------------------------------
// The Qt font for one of ours (families with CJK and emoji fallback, size in
// our points whatever the DPI).
QFont toQFont(const Font& f);
double pointsToQtPointSize(double points);

// ---- paths and images ---------------------------------------------------------
struct Path::Impl {
    QPainterPath path;
};
// The path's geometry as a QPainterPath in its own (bottom-left) coordinates.
inline const QPainterPath& qtPath(const Path& p) { return p.impl().path; }
QPainterPath qtPathWithFill(const Path& p);

struct Image::Impl {
    QImage image;            // Format_ARGB32_Premultiplied; row 0 = top
    Size size;               // points
    bool isTemplate = false;
    std::string accessibilityDescription;
};
Image imageFromQImage(const QImage& img, bool isTemplate = false);
Image imageFromQImage(const QImage& img, Size pointSize, bool isTemplate);
// The pixels (an empty QImage for a null image).
QImage qImageOf(const Image& img);

// Gaussian blur of a premultiplied ARGB image in place, standard deviation
// `sigma` pixels, edges clamped. Three box passes per axis.
void gaussianBlur(QImage& img, double sigma);
// How many pixels far gaussianBlur spreads a pixel (the three boxes' radii).
int gaussianBlurReach(double sigma);

// Paints what a pen `width` wide (user units, round joins) stroking the
// contour of a shape would paint, in `color`, through the painter's clip,
// opacity and compositing. The shape is what `paintShape` paints, opaque,
// with the painter it is handed (in the user space of `qp`), within
// `shapeBounds`. Worked out from the shape's coverage and its distance
// transform, so the work does not grow with the width: it covers only the
// device pixels the pen can reach (within the device and the clip) and the
// parts of the shape near them. Returns how many pixels it worked on.
std::size_t strokeShapeContour(QPainter& qp, const QRectF& shapeBounds,
                               const std::function<void(QPainter&)>& paintShape, double width, const QColor& color);
// The device pixels a painter can paint: its device's (the backing store's,
// for a widget), within the window's clip and the painter's own.
QRect paintableDeviceArea(const QPainter& qp);

// ---- views ----------------------------------------------------------------------
// The widget behind a View. It forwards painting, geometry and events.
class ViewWidget : public QWidget {
public:
    explicit ViewWidget(View* v);
    View* view() const { return view_; }
    void detachView() { view_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    MouseEvent makeEvent(EventType t, const QPointF& local, const QPointF& global, unsigned long ts) const;
    void press(QMouseEvent* e);
    static MouseButton buttonOf(int qtButton);
    void deliver(QEvent* qe, const MouseEvent& e, void (View::*handler)(const MouseEvent&));
    View* view_;
};

// The view behind a widget (when it is one of ours), else null.
View* viewOfWidget(QWidget* w);

}  // namespace platform
