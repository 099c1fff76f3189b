#include "alarm/TextPositionPad.h"

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace alarms {

namespace {

// Click regions, in fractions of R from the centre.
constexpr double CENTRE_RADIUS = 0.2;
constexpr double INNER_RADIUS = 0.58;
// In the outer ring, a component beyond this picks its edge.
constexpr double EDGE_COMPONENT = 0.42;
// A move of this much or less on both axes is no move.
constexpr double POSITION_EPSILON = 0.0001;
// A coordinate this close to 0 counts as centred.
constexpr double CENTRED_EPSILON = 0.001;

// The drawing: arrow places and sizes in fractions of R, dot sizes in points.
constexpr double OUTER_ARROW_AT = 0.78, OUTER_ARROW_SIZE = 0.36;
constexpr double INNER_ARROW_AT = 0.4, INNER_ARROW_SIZE = 0.3;
constexpr double CORNER_DOT_AT = 0.6, CORNER_DOT_SIDE = 3.4;
constexpr double CENTRE_DOT_DIAMETER = 9;
constexpr double BACKGROUND_RADIUS = 9;

const platform::Point DIRECTIONS[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};

double sign(double v) { return v > 0 ? 1 : -1; }

}  // namespace

TextPositionPad::TextPositionPad(const platform::Rect& frame) : platform::View(frame) {
    setToolTip(POSITION_PAD_TOOLTIP);
}

void TextPositionPad::setPosX(double x) {
    posX_ = x;
    setNeedsDisplay();
}

void TextPositionPad::setPosY(double y) {
    posY_ = y;
    setNeedsDisplay();
}

double TextPositionPad::R() const { return std::min(bounds().width(), bounds().height()) / 2; }

bool TextPositionPad::centreDotFilled() const {
    return std::abs(posX_) < CENTRED_EPSILON && std::abs(posY_) < CENTRED_EPSILON;
}

void TextPositionPad::setPos(double x, double y) {
    const double nx = std::clamp(x, -1.0, 1.0), ny = std::clamp(y, -1.0, 1.0);
    if (std::abs(nx - posX_) <= POSITION_EPSILON && std::abs(ny - posY_) <= POSITION_EPSILON) return;
    setPosX(nx);
    setPosY(ny);
    if (onChange) onChange(nx, ny);
}

void TextPositionPad::handleClick(platform::Point p) {
    const platform::Point c = bounds().center();
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double d = std::hypot(dx, dy);
    const double r = std::max(1.0, R());
    const double ux = dx / r, uy = dy / r;
    if (d <= CENTRE_RADIUS * r) {
        setPos(0, 0);
    } else if (d <= INNER_RADIUS * r) {
        if (std::abs(ux) >= std::abs(uy))
            setPos(posX_ + sign(ux) * STEP, posY_);
        else
            setPos(posX_, posY_ + sign(uy) * STEP);
    } else {
        const double ax = std::abs(ux) > EDGE_COMPONENT ? sign(ux) : 0;
        const double ay = std::abs(uy) > EDGE_COMPONENT ? sign(uy) : 0;
        if (ax != 0 && ay != 0)
            setPos(ax, ay);
        else if (ax != 0)
            setPos(ax, posY_);
        else if (ay != 0)
            setPos(posX_, ay);
        else if (std::abs(ux) > std::abs(uy))
            setPos(sign(ux), posY_);
        else
            setPos(posX_, sign(uy));
    }
}

platform::Path TextPositionPad::triangle(platform::Point p, platform::Point direction, double s) {
    // Pointing up, then turned about its own origin towards the direction.
    double angle = 0;
    if (direction.y > 0)
        angle = 0;
    else if (direction.y < 0)
        angle = M_PI;
    else
        angle = direction.x > 0 ? -M_PI / 2 : M_PI / 2;
    const double ca = std::cos(angle), sa = std::sin(angle);
    auto place = [&](double x, double y) { return platform::Point{p.x + x * ca - y * sa, p.y + x * sa + y * ca}; };
    platform::Path path;
    path.moveTo(place(0, 0.6 * s));
    path.lineTo(place(-0.5 * s, -0.4 * s));
    path.lineTo(place(0.5 * s, -0.4 * s));
    path.close();
    return path;
}

void TextPositionPad::draw(platform::DrawContext& ctx) {
    const platform::Rect b = bounds();
    const platform::Point c = b.center();
    const double R = this->R();

    platform::Path background = platform::Path::roundedRect(b.insetBy(0.5, 0.5), BACKGROUND_RADIUS);
    ctx.fill(background, platform::Color::gray(0.17));
    background.setLineWidth(1);
    ctx.stroke(background, platform::Color::white(0.12));

    for (const platform::Point& dir : DIRECTIONS) {
        platform::Path outer = triangle(c + dir * (OUTER_ARROW_AT * R), dir, OUTER_ARROW_SIZE * R);
        outer.setLineWidth(1.3);
        ctx.stroke(outer, platform::Color::gray(0.86, 0.95));
    }
    for (const platform::Point& dir : DIRECTIONS)
        ctx.fill(triangle(c + dir * (INNER_ARROW_AT * R), dir, INNER_ARROW_SIZE * R), platform::Color::gray(0.66));

    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            const platform::Point at{c.x + sx * CORNER_DOT_AT * R, c.y + sy * CORNER_DOT_AT * R};
            ctx.fill(platform::Path::roundedRect(
                         {at.x - CORNER_DOT_SIDE / 2, at.y - CORNER_DOT_SIDE / 2, CORNER_DOT_SIDE, CORNER_DOT_SIDE}, 1),
                     platform::Color::gray(0.55, 0.95));
        }

    const platform::Color accent = platform::systemColor(platform::SystemColor::ControlAccent);
    platform::Path dot = platform::Path::oval(
        {c.x - CENTRE_DOT_DIAMETER / 2, c.y - CENTRE_DOT_DIAMETER / 2, CENTRE_DOT_DIAMETER, CENTRE_DOT_DIAMETER});
    if (centreDotFilled()) {
        ctx.fill(dot, accent);
    } else {
        dot.setLineWidth(1.6);
        ctx.stroke(dot, accent);
    }
}

void TextPositionPad::mouseDown(const platform::MouseEvent& e) { handleClick(e.location); }

}  // namespace alarms
