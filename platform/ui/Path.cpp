#include "platform/ui/Path.h"

#include "platform/ui/QtBridge.h"

#include <QTransform>

#include <cmath>

namespace platform {

Path::Path() : impl_(std::make_unique<Impl>()) {}
Path::~Path() = default;
Path::Path(const Path& o)
    : impl_(std::make_unique<Impl>(*o.impl_)),
      lineWidth_(o.lineWidth_),
      lineCap_(o.lineCap_),
      lineJoin_(o.lineJoin_),
      fillRule_(o.fillRule_) {}
Path& Path::operator=(const Path& o) {
    if (this != &o) {
        *impl_ = *o.impl_;
        lineWidth_ = o.lineWidth_;
        lineCap_ = o.lineCap_;
        lineJoin_ = o.lineJoin_;
        fillRule_ = o.fillRule_;
    }
    return *this;
}
Path::Path(Path&& o) noexcept
    : impl_(std::move(o.impl_)),
      lineWidth_(o.lineWidth_),
      lineCap_(o.lineCap_),
      lineJoin_(o.lineJoin_),
      fillRule_(o.fillRule_) {
    o.impl_ = std::make_unique<Impl>();
}
Path& Path::operator=(Path&& o) noexcept {
    if (this != &o) {
        std::swap(impl_, o.impl_);
        lineWidth_ = o.lineWidth_;
        lineCap_ = o.lineCap_;
        lineJoin_ = o.lineJoin_;
        fillRule_ = o.fillRule_;
    }
    return *this;
}

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}
Path Path::oval(const Rect& r) {
    Path p;
    p.addOval(r);
    return p;
}
Path Path::roundedRect(const Rect& r, double rx, double ry) {
    Path p;
    p.addRoundedRect(r, rx, ry);
    return p;
}

void Path::moveTo(Point p) { impl_->path.moveTo(p.x, p.y); }
void Path::lineTo(Point p) { impl_->path.lineTo(p.x, p.y); }
void Path::curveTo(Point e, Point c1, Point c2) { impl_->path.cubicTo(c1.x, c1.y, c2.x, c2.y, e.x, e.y); }
void Path::quadTo(Point e, Point c) { impl_->path.quadTo(c.x, c.y, e.x, e.y); }

void Path::addArc(Point c, double radius, double startDeg, double endDeg, bool clockwise) {
    // Normalise the sweep: counter-clockwise sweeps are positive.
    double sweep = endDeg - startDeg;
    if (!clockwise) {
        while (sweep < 0) sweep += 360;
        while (sweep > 360) sweep -= 360;
    } else {
        while (sweep > 0) sweep -= 360;
        while (sweep < -360) sweep += 360;
    }
    const double a0 = startDeg * M_PI / 180.0;
    Point start{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    QPainterPath& qp = impl_->path;
    if (qp.elementCount() == 0)
        qp.moveTo(start.x, start.y);
    else
        qp.lineTo(start.x, start.y);
    // Bezier segments of at most 90 degrees. Our space is y-up, so angles
    // grow counter-clockwise with plain cos/sin.
    int n = std::max(1, int(std::ceil(std::abs(sweep) / 90.0 - 1e-9)));
    double step = sweep / n * M_PI / 180.0;
    double a = a0;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    for (int i = 0; i < n; ++i) {
        double b = a + step;
        double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        QPointF p1(c.x + radius * (ca - k * sa), c.y + radius * (sa + k * ca));
        QPointF p2(c.x + radius * (cb + k * sb), c.y + radius * (sb - k * cb));
        QPointF p3(c.x + radius * cb, c.y + radius * sb);
        qp.cubicTo(p1, p2, p3);
        a = b;
    }
}

void Path::addRect(const Rect& r) { impl_->path.addRect(QRectF(r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY())); }
void Path::addOval(const Rect& r) { impl_->path.addEllipse(QRectF(r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY())); }
void Path::addRoundedRect(const Rect& r, double rx, double ry) {
    QRectF q(r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY());
    rx = std::clamp(rx, 0.0, q.width() / 2);
    ry = std::clamp(ry, 0.0, q.height() / 2);
    if (rx <= 0 || ry <= 0)
        impl_->path.addRect(q);
    else
        impl_->path.addRoundedRect(q, rx, ry);
}
void Path::addPath(const Path& other) { impl_->path.addPath(other.impl_->path); }
void Path::close() { impl_->path.closeSubpath(); }

bool Path::isEmpty() const { return impl_->path.elementCount() == 0; }
Point Path::currentPoint() const {
    QPointF p = impl_->path.currentPosition();
    return {p.x(), p.y()};
}
Rect Path::bounds() const {
    QRectF b = impl_->path.boundingRect();
    return {b.x(), b.y(), b.width(), b.height()};
}
bool Path::contains(Point p) const { return qtPathWithFill(*this).contains(QPointF(p.x, p.y)); }

Path Path::transformed(double sx, double sy, double tx, double ty) const {
    Path r(*this);
    QTransform t(sx, 0, 0, sy, tx, ty);
    r.impl_->path = t.map(impl_->path);
    return r;
}

QPainterPath qtPathWithFill(const Path& p) {
    QPainterPath q = p.impl().path;
    q.setFillRule(p.fillRule() == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return q;
}

}  // namespace platform
