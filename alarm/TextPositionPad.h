#pragma once
// TextPositionPad: sets the banner's text position, x and y in -1...1 (-1 left
// or bottom, 0 centre, 1 right or top), by clicks alone: the centre dot
// centres the text, the four inner arrows move it by a fine step, the four
// outer arrows move it to an edge on one axis, the four corner dots to a
// corner. Every change chosen by a click is told through onChange.
//
// The pad shows only whether the text is centred (the centre dot filled); the
// position itself shows in the editor's preview. Made in code only, with its
// frame constructor. Bottom-left coordinates; main thread only.

#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"
#include "platform/ui/View.h"

#include <functional>

namespace alarms {

inline constexpr const char* POSITION_PAD_TOOLTIP = "内侧箭头微调 · 外侧箭头直接对齐 · 四角小点四角对齐 · 中心圆点居中";

class TextPositionPad : public platform::View {
public:
    explicit TextPositionPad(const platform::Rect& frame);

    // Setting a coordinate redraws the pad and does nothing else (no onChange).
    double posX() const { return posX_; }
    void setPosX(double x);
    double posY() const { return posY_; }
    void setPosY(double y);

    // Told each new position chosen by a click.
    std::function<void(double x, double y)> onChange;

    // The fine step of the inner arrows.
    static constexpr double STEP = 0.12;

    // Half the smaller side of the bounds.
    double R() const;
    // What a click at `p` (pad coordinates) does: centre, inner ring (a fine
    // step on the dominant axis), outer ring (an edge or a corner).
    void handleClick(platform::Point p);
    // Moves to (x, y), each clamped to -1...1; when that changes the position
    // by more than 0.0001 on an axis, redraws and tells onChange. Otherwise
    // nothing happens.
    void setPos(double x, double y);
    // Whether the centre dot is drawn filled (the text is centred).
    bool centreDotFilled() const;

    // An arrow at `p` pointing along (dx, dy) (one axis only), of size s.
    static platform::Path triangle(platform::Point p, platform::Point direction, double s);

    void draw(platform::DrawContext& ctx) override;
    void mouseDown(const platform::MouseEvent& e) override;

private:
    double posX_ = 0;
    double posY_ = 0;
};

}  // namespace alarms
