/*
 * Wraps a QPainter so callers draw in a y-up space with the origin at the bottom-left. Fill and
 * stroke colours, alpha, composite op and shadow live in a State struct. save() and restore() push
 * and pop copies of that struct together with the painter's own save stack, so the two stay in
 * step; transforms and clips live only in the painter. Every fill, stroke, gradient and image call
 * paints through paintWithShadow. When a shadow is set, it renders the shape into an offscreen
 * layer, draws a tinted, blurred copy at the shadow offset, then draws the layer itself.
 */
#include "platform/ui/DrawContext.h"

#include "platform/ui/QtBridge.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace platform {

// Alpha and op are also pushed into the painter when set. They are kept here so the getters can
// report them. Because the painter's save also covers opacity and composition mode, a restore
// leaves both sides agreeing.
struct DrawContext::State {
    Color fill = Color::black();
    Color stroke = Color::black();
    double alpha = 1;
    CompositeOp op = CompositeOp::SourceOver;
    std::optional<Shadow> shadow;
};

// Locations are i/(n-1): three colours give 0, 0.5 and 1. A single colour sits at 0, and an empty
// list gives a gradient with no stops.
Gradient Gradient::evenly(const std::vector<Color>& colors) {
    Gradient g;
    const std::size_t n = colors.size();
    for (std::size_t i = 0; i < n; ++i) g.stops.push_back({colors[i], n > 1 ? double(i) / double(n - 1) : 0.0});
    return g;
}

// Copy maps to Qt's Source mode and PlusLighter to Plus; the other cases map to the Qt mode of the
// same name.
static QPainter::CompositionMode qtMode(CompositeOp op) {
    switch (op) {
        case CompositeOp::SourceOver: return QPainter::CompositionMode_SourceOver;
        case CompositeOp::Copy: return QPainter::CompositionMode_Source;
        case CompositeOp::Clear: return QPainter::CompositionMode_Clear;
        case CompositeOp::SourceIn: return QPainter::CompositionMode_SourceIn;
        case CompositeOp::SourceOut: return QPainter::CompositionMode_SourceOut;
        case CompositeOp::SourceAtop: return QPainter::CompositionMode_SourceAtop;
        case CompositeOp::DestinationOver: return QPainter::CompositionMode_DestinationOver;
        case CompositeOp::DestinationIn: return QPainter::CompositionMode_DestinationIn;
        case CompositeOp::DestinationOut: return QPainter::CompositionMode_DestinationOut;
        case CompositeOp::Multiply: return QPainter::CompositionMode_Multiply;
        case CompositeOp::Screen: return QPainter::CompositionMode_Screen;
        case CompositeOp::PlusLighter: return QPainter::CompositionMode_Plus;
    }
    // Reached only for a value outside the enumerators; it falls back to ordinary source-over
    // drawing.
    return QPainter::CompositionMode_SourceOver;
}

// The translate then flip maps user y to height - y. With height 100, user (0, 10) lands on device
// (0, 90), so the user origin is the device's bottom-left corner. The painter's opacity at this
// point becomes the base that setAlpha multiplies, so opacity the caller set beforehand is kept.
DrawContext::DrawContext(QPainter* painter, double width, double height)
    : painter_(painter), bounds_(0, 0, width, height), state_(std::make_unique<State>()) {
    painter_->save();
    painter_->translate(0, height);
    painter_->scale(1, -1);
    baseOpacity_ = painter_->opacity();
}

// Pops every save the user left open, then undoes the constructor's save, leaving the painter as
// it was handed in.
DrawContext::~DrawContext() {
    while (!stack_.empty()) restore();
    painter_->restore();
}

// The state copy and the painter save are pushed together, so each restore undoes exactly one of
// each.
void DrawContext::save() {
    stack_.push_back(*state_);
    painter_->save();
}

void DrawContext::restore() {
    // An unmatched restore does nothing, so it can never pop the painter save made by the
    // constructor.
    if (stack_.empty()) return;
    *state_ = stack_.back();
    stack_.pop_back();
    painter_->restore();
}

void DrawContext::setFillColor(const Color& c) { state_->fill = c; }
void DrawContext::setStrokeColor(const Color& c) { state_->stroke = c; }
Color DrawContext::fillColor() const { return state_->fill; }
Color DrawContext::strokeColor() const { return state_->stroke; }

// Out-of-range values are clamped, so 1.5 becomes 1. With a base opacity of 0.8, setAlpha(0.5)
// gives the painter 0.4.
void DrawContext::setAlpha(double a) {
    state_->alpha = std::clamp(a, 0.0, 1.0);
    painter_->setOpacity(baseOpacity_ * state_->alpha);
}
double DrawContext::alpha() const { return state_->alpha; }

void DrawContext::setCompositeOp(CompositeOp op) {
    state_->op = op;
    painter_->setCompositionMode(qtMode(op));
}
CompositeOp DrawContext::compositeOp() const { return state_->op; }

void DrawContext::setShadow(const Shadow& s) { state_->shadow = s; }
void DrawContext::clearShadow() { state_->shadow.reset(); }

void DrawContext::translate(double dx, double dy) { painter_->translate(dx, dy); }
void DrawContext::scale(double sx, double sy) { painter_->scale(sx, sy); }
void DrawContext::rotate(double degrees) {
    // Our space is y-up; Qt's rotate is clockwise in y-down, which is
    // counter-clockwise here.
    painter_->rotate(degrees);
}

// Intersects with whatever clip is already set; only a restore of an earlier save widens it again.
void DrawContext::clip(const Path& p) { painter_->setClipPath(qtPathWithFill(p), Qt::IntersectClip); }
void DrawContext::clipRect(const Rect& r) { clip(Path::rect(r)); }

void DrawContext::paintWithShadow(const std::function<void(QPainter&)>& body, std::optional<Rect> extent) {
    const auto& sh = state_->shadow;
    // With no shadow, or one whose colour is fully transparent, the body paints straight onto the
    // device with no layer.
    if (!sh || sh->color.a <= 0) {
        body(*painter_);
        return;
    }
    QPaintDevice* dev = painter_->device();
    QRect area(0, 0, dev->width(), dev->height());
    // Example: a blur radius of 6 gives sigma 3.
    const double sigma = sh->blurRadius / 2.0;
    if (extent) {
        // The shape's pixels, and as far around them as the blur carries
        // them: beyond that the layer would stay transparent.
        const int reach = gaussianBlurReach(sigma) + 2;
        const QRectF user(extent->minX(), extent->minY(), extent->width(), extent->height());
        // The extent is mapped to device pixels and grown by the reach, then cut to the device.
        // Without an extent, the layer covers the whole device.
        area &= painter_->worldTransform().mapRect(user).toAlignedRect().adjusted(-reach, -reach, reach, reach);
    }
    // If the extent lies wholly off the device, nothing is drawn at all, neither the shadow nor
    // the shape.
    if (area.isEmpty()) return;
    // Draw the shape alone into a layer, make its blurred silhouette, then put
    // the silhouette (offset) and the shape onto the device.
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(painter_->renderHints());
        // Shifting by the area's origin makes each user point land on the same pixel in the layer
        // that it would hit on the device.
        lp.setTransform(painter_->worldTransform() * QTransform::fromTranslate(-area.x(), -area.y()));
        // Only the render hints, font and transform are carried over, so text the body draws
        // matches the device's font.
        lp.setFont(painter_->font());
        body(lp);
    }
    // A copy, so the layer keeps the unblurred shape for the final draw.
    QImage silhouette = layer.copy();
    {
        QPainter sp(&silhouette);
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps the layer's alpha and replaces every colour with the shadow colour, which
        // turns the layer into a flat silhouette.
        sp.fillRect(silhouette.rect(), toQColor(sh->color));
    }
    gaussianBlur(silhouette, sigma);
    painter_->save();
    painter_->resetTransform();
    // The transform is reset, so the offset acts in device pixels and is not scaled by the user
    // transform. Height is subtracted because device y grows downwards: an offset of (3, -2) draws
    // the shadow 3 pixels right and 2 pixels lower. The painter's current opacity and composition
    // mode still apply to both images.
    painter_->drawImage(QPointF(area.x() + sh->offset.width, area.y() - sh->offset.height), silhouette);
    painter_->drawImage(area.topLeft(), layer);
    painter_->restore();
}

// Any cap other than Round or Square becomes a flat cap, and any join other than Round or Bevel
// becomes a miter join.
static QPen penFor(const Path& p, const Color& c) {
    QPen pen(toQColor(c), p.lineWidth());
    pen.setCapStyle(p.lineCap() == LineCap::Round    ? Qt::RoundCap
                    : p.lineCap() == LineCap::Square ? Qt::SquareCap
                                                     : Qt::FlatCap);
    pen.setJoinStyle(p.lineJoin() == LineJoin::Round   ? Qt::RoundJoin
                     : p.lineJoin() == LineJoin::Bevel ? Qt::BevelJoin
                                                       : Qt::MiterJoin);
    return pen;
}

void DrawContext::fill(const Path& p) { fill(p, state_->fill); }
void DrawContext::fill(const Path& p, const Color& c) {
    QPainterPath q = qtPathWithFill(p);
    QColor col = toQColor(c);
    paintWithShadow([&](QPainter& qp) { qp.fillPath(q, col); }, p.bounds());
}
void DrawContext::stroke(const Path& p) { stroke(p, state_->stroke); }
void DrawContext::stroke(const Path& p, const Color& c) {
    QPainterPath q = qtPath(p);
    QPen pen = penFor(p, c);
    // Joins reach out up to the pen's miter limit (twice its width).
    const double out = 2 * p.lineWidth() + 1;
    paintWithShadow([&](QPainter& qp) { qp.strokePath(q, pen); }, p.bounds().insetBy(-out, -out));
}
void DrawContext::fillRect(const Rect& r) { fill(Path::rect(r), state_->fill); }
void DrawContext::fillRect(const Rect& r, const Color& c) { fill(Path::rect(r), c); }
void DrawContext::strokeRect(const Rect& r, double lineWidth) {
    Path p = Path::rect(r);
    p.setLineWidth(lineWidth);
    stroke(p, state_->stroke);
}

static QLinearGradient qtGradient(const Gradient& g, Point a, Point b) {
    QLinearGradient lg(QPointF(a.x, a.y), QPointF(b.x, b.y));
    // Stop locations are clamped into 0...1 before reaching Qt.
    for (auto& [c, loc] : g.stops) lg.setColorAt(std::clamp(loc, 0.0, 1.0), toQColor(c));
    return lg;
}

// The start and end points of a gradient at `angleDeg` over `r`: the ramp
// spans the rect's projection on that direction.
static std::pair<Point, Point> gradientEnds(const Rect& r, double angleDeg) {
    const double a = angleDeg * M_PI / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    // Example: for a 100x50 rect at 0 degrees, half is 50 and the ends are the left and right edge
    // midpoints. At 90 degrees, half is 25. At 45 degrees, half is about (70.7 + 35.4) / 2 = 53.
    const double half = (std::abs(dx) * r.width() + std::abs(dy) * r.height()) / 2;
    Point c = r.center();
    return {{c.x - dx * half, c.y - dy * half}, {c.x + dx * half, c.y + dy * half}};
}

void DrawContext::drawLinearGradient(const Gradient& g, const Rect& r, double angleDeg) {
    drawLinearGradient(g, Path::rect(r), angleDeg);
}

void DrawContext::drawLinearGradient(const Gradient& g, const Path& clipPath, double angleDeg) {
    auto [a, b] = gradientEnds(clipPath.bounds(), angleDeg);
    QLinearGradient lg = qtGradient(g, a, b);
    QPainterPath q = qtPathWithFill(clipPath);
    // No extent is passed, so while a shadow is set the layer spans the whole device.
    paintWithShadow([&](QPainter& qp) { qp.fillPath(q, QBrush(lg)); });
}

void DrawContext::drawLinearGradient(const Gradient& g, Point start, Point end) {
    QLinearGradient lg = qtGradient(g, start, end);
    // The device rect mapped back into user space (its bounding rect), so the fill covers every
    // pixel the current clip lets through.
    QRectF all = painter_->worldTransform().inverted().mapRect(QRectF(0, 0, painter_->device()->width(),
                                                                      painter_->device()->height()));
    paintWithShadow([&](QPainter& qp) { qp.fillRect(all, QBrush(lg)); });
}

void DrawContext::drawImage(const Image& image, const Rect& dst, std::optional<Rect> src, CompositeOp op,
                            double fraction) {
    // A null image, an empty destination or a fraction of zero or less draws nothing.
    if (image.isNull() || dst.isEmpty() || fraction <= 0) return;
    const QImage& qi = image.impl()->image;
    const Size isz = image.size();
    // Pixels per point. An image 200 pixels wide with a size of 100 points gives sx = 2. The 1e-9
    // floor avoids dividing by a zero size.
    const double sx = qi.width() / std::max(1e-9, isz.width), sy = qi.height() / std::max(1e-9, isz.height);
    QRectF s(0, 0, qi.width(), qi.height());
    // The source rect is given bottom-left in points but Qt wants top-left pixels. With a height
    // of 100 points, sy = 2 and src y from 10 to 30, the top is (100 - 30) * 2 = 140 pixels.
    if (src) s = QRectF(src->minX() * sx, (isz.height - src->maxY()) * sy, src->width() * sx, src->height() * sy);
    const QRectF target(0, 0, dst.width(), dst.height());
    auto body = [&](QPainter& qp) {
        qp.save();
        // Moves to the destination's top-left and flips y back, so the image comes out upright in
        // the y-up space.
        qp.translate(dst.minX(), dst.maxY());
        qp.scale(1, -1);
        qp.drawImage(target, qi, s);
        qp.restore();
    };
    // The composite op and the extra opacity are scoped to this one draw; the painter restore puts
    // back the state's own mode and alpha.
    painter_->save();
    painter_->setCompositionMode(qtMode(op));
    painter_->setOpacity(painter_->opacity() * std::clamp(fraction, 0.0, 1.0));
    paintWithShadow(body, dst);
    painter_->restore();
}

void DrawContext::drawImageTinted(const Image& image, const Rect& dst, const Color& c, double fraction) {
    // The tinting happens on a new image; the draw then goes through the normal path with
    // source-over compositing.
    drawImage(image.tinted(c), dst, std::nullopt, CompositeOp::SourceOver, fraction);
}

}  // namespace platform
