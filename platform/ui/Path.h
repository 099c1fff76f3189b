#pragma once
// A vector path in bottom-left coordinates (y up), with its own stroke
// settings: line width, cap and join. Value type (copies are independent).
// Filled and stroked through a DrawContext; also usable for hit tests.

#include "platform/ui/Geometry.h"

#include <memory>

namespace platform {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class FillRule { NonZero, EvenOdd };

class Path {
public:
    Path();
    ~Path();
    Path(const Path& o);
    Path& operator=(const Path& o);
    Path(Path&&) noexcept;
    Path& operator=(Path&&) noexcept;

    // Ready-made shapes.
    static Path rect(const Rect& r);
    static Path oval(const Rect& r);                       // ellipse inscribed in r
    static Path roundedRect(const Rect& r, double rx, double ry);
    static Path roundedRect(const Rect& r, double radius) { return roundedRect(r, radius, radius); }

    // Building. Angles in degrees, counter-clockwise from the +x axis as seen
    // on screen (y up). `clockwise` picks the direction from start to end.
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);   // cubic Bezier
    void quadTo(Point end, Point control);
    // Appends an arc of the circle; draws a line from the current point to
    // the arc's start when a subpath is open, else starts a new subpath there.
    void addArc(Point center, double radius, double startDeg, double endDeg, bool clockwise = false);
    void addRect(const Rect& r);
    void addOval(const Rect& r);
    void addRoundedRect(const Rect& r, double rx, double ry);
    void addPath(const Path& other);
    void close();

    bool isEmpty() const;
    Point currentPoint() const;
    Rect bounds() const;                      // control-point bounds, tight for lines/rects
    bool contains(Point p) const;             // by the fill rule

    // Stroke settings carried with the path (AppKit-style).
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap c) { lineCap_ = c; }
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin j) { lineJoin_ = j; }
    FillRule fillRule() const { return fillRule_; }
    void setFillRule(FillRule r) { fillRule_ = r; }

    // Moved or scaled copy (scale about the origin, then translate).
    Path transformed(double sx, double sy, double tx, double ty) const;

    // Implementation access for the platform layer (QPainterPath inside).
    struct Impl;
    const Impl& impl() const { return *impl_; }
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    double lineWidth_ = 1.0;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
    FillRule fillRule_ = FillRule::NonZero;
};

}  // namespace platform
