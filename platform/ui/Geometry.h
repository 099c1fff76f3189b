#pragma once
// Geometry in points (doubles) with the origin at the BOTTOM LEFT and y growing
// upwards, as every frame in the application is given. Plain value types, no Qt.
//
// Coordinate spaces (all bottom-left):
//   view   - a view's bounds: (0, 0) is its bottom-left corner;
//   window - the content view's superview space: a window's content view sits
//            at (0, 0) and its bounds equal window coordinates;
//   screen - the global desktop: (0, 0) is the bottom-left corner of the
//            primary screen, y up (see View::convertToScreen, screenFromQt).

#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    double x = 0, y = 0;

    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double k) const { return {x * k, y * k}; }
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0, height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }

    // Edges and centre; a rect with a negative size is treated as standardised.
    constexpr double minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr double maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr double minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr double maxY() const { return std::max(origin.y, origin.y + size.height); }
    constexpr double midX() const { return origin.x + size.width / 2; }
    constexpr double midY() const { return origin.y + size.height / 2; }
    constexpr Point center() const { return {midX(), midY()}; }

    constexpr bool isEmpty() const { return !(size.width > 0 && size.height > 0); }

    // Half-open on the max edges, as hit testing wants: a point on the right or
    // top edge lies outside.
    constexpr bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    constexpr bool contains(const Rect& r) const {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    constexpr bool intersects(const Rect& r) const {
        return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && r.maxX() > minX() &&
               r.minY() < maxY() && r.maxY() > minY();
    }
    // The common part; an empty rect (all zero) when they do not meet.
    constexpr Rect intersection(const Rect& r) const {
        double x0 = std::max(minX(), r.minX()), x1 = std::min(maxX(), r.maxX());
        double y0 = std::max(minY(), r.minY()), y1 = std::min(maxY(), r.maxY());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr Rect united(const Rect& r) const {
        if (isEmpty()) return r;
        if (r.isEmpty()) return *this;
        double x0 = std::min(minX(), r.minX()), x1 = std::max(maxX(), r.maxX());
        double y0 = std::min(minY(), r.minY()), y1 = std::max(maxY(), r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Shrinks by dx on the left and right and dy at the bottom and top (grows
    // when negative).
    constexpr Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    constexpr Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Smallest rect with integral edges that holds this one.
    Rect integral() const {
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Equal within a tolerance (layout tests compare doubles).
constexpr bool nearlyEqual(double a, double b, double eps = 1e-6) {
    return (a > b ? a - b : b - a) <= eps;
}
constexpr bool nearlyEqual(const Rect& a, const Rect& b, double eps = 1e-6) {
    return nearlyEqual(a.x(), b.x(), eps) && nearlyEqual(a.y(), b.y(), eps) &&
           nearlyEqual(a.width(), b.width(), eps) && nearlyEqual(a.height(), b.height(), eps);
}

}  // namespace platform
