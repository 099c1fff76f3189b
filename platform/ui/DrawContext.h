#pragma once
// The drawing context handed to View::draw and Image::draw: bottom-left
// origin, y up, units in points. A thin layer over QPainter.
//
// State (saved and restored by save()/restore()): fill and stroke colours,
// transform, clip, global alpha, shadow, compositing operation.
//
// Shadows: while a shadow is set (setShadow), every fill, stroke and image
// draw first paints a blurred copy of its own shape in the shadow colour at
// the offset, then the shape itself (our own small Gaussian blur).

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Path.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace platform {

// How a drawn source is combined with what is already there (Porter-Duff and
// the two blend modes the application uses).
enum class CompositeOp {
    SourceOver,
    Copy,
    Clear,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    Multiply,
    Screen,
    PlusLighter,
};

// A linear colour ramp: stops at locations 0...1 in ascending order.
struct Gradient {
    std::vector<std::pair<Color, double>> stops;

    Gradient() = default;
    Gradient(Color start, Color end) : stops{{start, 0.0}, {end, 1.0}} {}
    explicit Gradient(std::vector<std::pair<Color, double>> s) : stops(std::move(s)) {}
    // Colours spread evenly from 0 to 1.
    static Gradient evenly(const std::vector<Color>& colors);
};

// A shadow as set on a context: colour (its alpha is the opacity), blur radius
// in points and offset in points (y up: negative y falls below the shape).
struct Shadow {
    Color color = Color::black(1.0 / 3.0);
    double blurRadius = 0;
    Size offset;
};

class DrawContext {
public:
    // Platform use: wraps `painter`, whose device is `height` points tall
    // (top-left Qt space); the context flips it to bottom-left.
    DrawContext(QPainter* painter, double width, double height);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // The area being drawn, in the context's (initial) coordinates.
    Rect bounds() const { return bounds_; }

    void save();
    void restore();

    // Current colours used by fill(path)/stroke(path)/fillRect.
    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    Color fillColor() const;
    Color strokeColor() const;

    // Global alpha multiplied into everything drawn (0...1).
    void setAlpha(double a);
    double alpha() const;

    void setCompositeOp(CompositeOp op);
    CompositeOp compositeOp() const;

    void setShadow(const Shadow& s);
    void clearShadow();

    // Transform of the user space (applies to later drawing).
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double degrees);              // counter-clockwise as seen (y up)

    // Clipping intersects with the current clip.
    void clip(const Path& p);
    void clipRect(const Rect& r);

    // Filling and stroking. The path's own line width, cap and join are used
    // for strokes.
    void fill(const Path& p);
    void fill(const Path& p, const Color& c);
    void stroke(const Path& p);
    void stroke(const Path& p, const Color& c);
    void fillRect(const Rect& r);
    void fillRect(const Rect& r, const Color& c);
    void strokeRect(const Rect& r, double lineWidth);

    // Linear gradient across `r` (or inside `clipPath`) at `angleDeg`: 0 runs
    // from the left edge to the right, 90 from the bottom to the top. The ramp
    // spans the rect's extent along that direction.
    void drawLinearGradient(const Gradient& g, const Rect& r, double angleDeg);
    void drawLinearGradient(const Gradient& g, const Path& clipPath, double angleDeg);
    // Gradient between two points (user space).
    void drawLinearGradient(const Gradient& g, Point start, Point end);

    // Draws `image` (or the part `src` of it, in image points, bottom-left)
    // scaled into `dst`, with `op` and `fraction` (extra opacity 0...1).
    void drawImage(const Image& image, const Rect& dst, std::optional<Rect> src = std::nullopt,
                   CompositeOp op = CompositeOp::SourceOver, double fraction = 1.0);
    // Draws a template image tinted with `c` (any image: only its alpha is used).
    void drawImageTinted(const Image& image, const Rect& dst, const Color& c, double fraction = 1.0);

    // Platform access: the painter in bottom-left user space. Text drawing
    // and other platform code draw through it.
    QPainter* painter() const { return painter_; }
    // Paints `body` with the current shadow (if any) under it. `body` draws
    // with the given painter in the current user space; when it draws inside
    // `extent` (user space), the shadow is made over that part of the device
    // alone.
    void paintWithShadow(const std::function<void(QPainter&)>& body, std::optional<Rect> extent = std::nullopt);

private:
    struct State;
    QPainter* painter_;
    Rect bounds_;
    double baseOpacity_ = 1;
    std::unique_ptr<State> state_;
    std::vector<State> stack_;
};

}  // namespace platform
