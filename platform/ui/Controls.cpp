/*
 * Implements the basic controls on top of View: buttons, switches, sliders, steppers, pop-up
 * buttons, segmented controls, image views and boxes. Control holds the shared state of enabled
 * flag, action, font, control size and alignment. sendAction is the single path by which a
 * subclass reports a change. Each subclass paints itself through DrawContext and turns mouse
 * events into value changes. Values set in code only redraw; user input also sends the action. The
 * pop-up uses a Qt menu, the slider coalesces drags through a queued Qt call, and the stepper
 * autorepeats through the scheduler.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Application.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/SystemColors.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Bezel fills shared by buttons, steppers, pop-up buttons and segmented controls.
const Color CONTROL_FILL = Color::white(0.16);
const Color CONTROL_FILL_PRESSED = Color::white(0.28);

// Maps control size to the system font: 13, 11 or 9 points. The trailing return covers values
// outside the enumeration.
Font defaultFont(ControlSize s) {
    switch (s) {
        case ControlSize::Regular: return Font::system(13);
        case ControlSize::Small: return Font::system(11);
        case ControlSize::Mini: return Font::system(9);
    }
    return Font::system(13);
}

// Builds a single-run string with one font, colour, alignment and line-break mode. By default the
// text is centred and its tail truncated.
AttributedString plainText(const std::string& text, const Font& font, const Color& color,
                           TextAlignment align = TextAlignment::Center,
                           LineBreakMode mode = LineBreakMode::TruncatingTail) {
    TextAttributes a(font, color);
    ParagraphStyle ps;
    ps.alignment = align;
    ps.lineBreakMode = mode;
    a.paragraphStyle = ps;
    return AttributedString(text, a);
}

// Draws one line of text vertically centred in r.
void drawLineIn(DrawContext& ctx, const AttributedString& text, const Rect& r) {
    // The text's own height is centred on r's midline. For example, r.midY() = 10 with a 16-point
    // line gives y = 2.
    Size s = text.size();
    double y = r.midY() - s.height / 2;
    text.draw(ctx, Rect{r.x(), y, r.width(), s.height + 1});
}

// Draws two open chevrons around c. One has its apex at c.y + 1 + size / 2 and the other at c.y -
// 1 - size / 2, leaving a two-point gap between them. Each is size wide.
void drawChevrons(DrawContext& ctx, Point c, double size, const Color& color) {
    Path up;
    up.moveTo({c.x - size / 2, c.y + 1});
    up.lineTo({c.x, c.y + 1 + size / 2});
    up.lineTo({c.x + size / 2, c.y + 1});
    Path down;
    down.moveTo({c.x - size / 2, c.y - 1});
    down.lineTo({c.x, c.y - 1 - size / 2});
    down.lineTo({c.x + size / 2, c.y - 1});
    for (Path* p : {&up, &down}) {
        p->setLineWidth(1.4);
        p->setLineCap(LineCap::Round);
        ctx.stroke(*p, color);
    }
}

// Same pixels, point size, template flag and description.
bool sameImage(const Image& a, const Image& b) {
    // The same impl, which includes both being null, is equal. Exactly one null is unequal.
    // Otherwise the fields are compared.
    if (a.impl() == b.impl()) return true;
    if (!a.impl() || !b.impl()) return false;
    const Image::Impl& x = *a.impl();
    const Image::Impl& y = *b.impl();
    return x.size == y.size && x.isTemplate == y.isTemplate && x.accessibilityDescription == y.accessibilityDescription &&
           x.image == y.image;
}

}  // namespace

// ===========================================================================
// Control
// ===========================================================================

Control::Control(const Rect& frame) : View(frame), font_(defaultFont(ControlSize::Regular)) {}

// An empty function clears the action. Otherwise it is wrapped into an Action that ignores the
// control argument.
void Control::setAction(std::function<void()> action) {
    if (!action) {
        action_ = nullptr;
        return;
    }
    action_ = [a = std::move(action)](Control&) { a(); };
}

void Control::setAction(Action action) { action_ = std::move(action); }

// Unchanged values return early, so no redraw is queued.
void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    setNeedsDisplay();
}

// The size picks a default font only until setFont has been called once.
void Control::setControlSize(ControlSize s) {
    controlSize_ = s;
    if (!fontSet_) font_ = defaultFont(s);
    setNeedsDisplay();
}

// The first setFont always latches fontSet_, even when the font equals the default, so later size
// changes keep it.
void Control::setFont(const Font& f) {
    if (fontSet_ && font_ == f) return;
    font_ = f;
    fontSet_ = true;
    setNeedsDisplay();
}

void Control::setAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

// lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Control::intValue() const { return int(std::lround(doubleValue())); }

// Disabled controls and controls without an action send nothing and return false.
bool Control::sendAction() {
    if (!enabled_ || !action_) return false;
    // The action may rebuild the view tree this control lives in.
    auto keep = weak_from_this().lock();
    // Runs a copy, so an action that replaces or clears action_ does not destroy the callable
    // while it runs.
    Action a = action_;
    return Application::shared().sendAction([&] { a(*this); });
}

// Depth-first search for the first enabled, visible button whose key equivalent matches. A hidden
// root prunes its whole subtree. Returns whether a click was performed.
bool performKeyEquivalent(View& root, const std::string& key) {
    if (root.isHidden()) return false;
    if (auto* b = dynamic_cast<Button*>(&root)) {
        if (b->keyEquivalent() == key && b->isEnabled() && !b->isHiddenOrHasHiddenAncestor()) {
            b->performClick();
            return true;
        }
    }
    // Iterates a copy, since the click may change the subview list.
    auto kids = root.subviews();
    for (auto& c : kids)
        if (performKeyEquivalent(*c, key)) return true;
    return false;
}

// ===========================================================================
// Button
// ===========================================================================

Button::Button(const Rect& frame) : Control(frame) {}

// An empty action leaves the button without one.
std::shared_ptr<Button> Button::make(const Rect& frame, const std::string& title, std::function<void()> action) {
    auto b = std::make_shared<Button>(frame);
    b->setTitle(title);
    if (action) b->setAction(std::move(action));
    return b;
}

void Button::setTitle(const std::string& t) {
    title_ = t;
    contentDidChange();
    setNeedsDisplay();
}

void Button::setAttributedTitle(const AttributedString& t) {
    attributedTitle_ = t;
    contentDidChange();
    setNeedsDisplay();
}

// A status item repainted from an unchanged state hands the button the same picture again. That
// picture changes neither the button's size nor what it shows, so the call returns early.
void Button::setImage(const Image& img) {
    // The same picture again (a status item repainted from an unchanged
    // state) changes neither the button's size nor what it shows.
    if (sameImage(image_, img)) return;
    image_ = img;
    // Until the position is set explicitly, it follows the image: no image gives NoImage, and any
    // image gives ImageOverlaps.
    if (!imagePositionSet_) imagePosition_ = img.isNull() ? ImagePosition::NoImage : ImagePosition::ImageOverlaps;
    contentDidChange();
    setNeedsDisplay();
}

// Latches the position so later setImage calls no longer change it.
void Button::setImagePosition(ImagePosition p) {
    imagePosition_ = p;
    imagePositionSet_ = true;
    contentDidChange();
    setNeedsDisplay();
}

void Button::setImageScaling(ImageScaling s) {
    imageScaling_ = s;
    setNeedsDisplay();
}

void Button::setContentTintColor(std::optional<Color> c) {
    contentTint_ = c;
    setNeedsDisplay();
}

void Button::setBezelStyle(BezelStyle s) {
    bezelStyle_ = s;
    setNeedsDisplay();
}

void Button::setBordered(bool b) {
    bordered_ = b;
    setNeedsDisplay();
}

void Button::setTransparent(bool t) {
    transparent_ = t;
    setNeedsDisplay();
}

void Button::setBezelColor(std::optional<Color> c) {
    bezelColor_ = c;
    setNeedsDisplay();
}

// Highlighting is drawn only for borderless buttons (see draw).
void Button::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    setNeedsDisplay();
}

// An attributed title wins over the plain one. A plain title uses the content tint only on a
// borderless button; otherwise it uses the label colour.
AttributedString Button::shownTitle() const {
    if (!attributedTitle_.isEmpty()) return attributedTitle_;
    if (title_.empty()) return {};
    Color c = contentTint_ && !bordered_ ? *contentTint_ : systemColor(SystemColor::Label);
    return plainText(title_, font_, c, TextAlignment::Center);
}

// Side by side adds a 4-point gap and stacked adds 2. For example, a 16 by 16 image left of a 40
// by 14 title gives 60 by 16. If either part is empty, the other's size is returned alone.
Size Button::contentSize() const {
    AttributedString t = imagePosition_ == ImagePosition::ImageOnly ? AttributedString() : shownTitle();
    Size ts = t.isEmpty() ? Size{} : t.size();
    Size is = (image_.isNull() || imagePosition_ == ImagePosition::NoImage) ? Size{} : image_.size();
    if (is.width <= 0) return ts;
    if (ts.width <= 0) return is;
    switch (imagePosition_) {
        case ImagePosition::ImageLeft:
        case ImagePosition::ImageRight: return {is.width + 4 + ts.width, std::max(is.height, ts.height)};
        case ImagePosition::ImageAbove:
        case ImagePosition::ImageBelow: return {std::max(is.width, ts.width), is.height + 2 + ts.height};
        default: return {std::max(is.width, ts.width), std::max(is.height, ts.height)};
    }
}

void Button::draw(DrawContext& ctx) {
    // A transparent button draws nothing at all but still handles mouse events.
    if (transparent_) return;
    const Rect b = bounds();
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    // Shows pressed only while the mouse is held and the pointer is inside.
    const bool pressed = tracking_ && pressedInside_;
    if (bordered_) {
        Color fill = bezelColor_.value_or(CONTROL_FILL);
        // A custom bezel colour lightens by blending 20% white; the default fill switches to its
        // pressed shade.
        if (pressed) fill = bezelColor_ ? fill.blended(Color::white(), 0.2) : CONTROL_FILL_PRESSED;
        Path shape;
        if (bezelStyle_ == BezelStyle::Circular) {
            // The circle's diameter is the shorter side less 2, never negative.
            double d = std::max(0.0, std::min(b.width(), b.height()) - 2);
            shape = Path::oval({b.midX() - d / 2, b.midY() - d / 2, d, d});
        } else {
            Rect r = b.insetBy(1, 1);
            // Square bezels get a 3-point radius. Others get a radius of up to 6 capped at half
            // the height, so a 10-point-high bezel is a capsule of radius 4.
            double radius = bezelStyle_ == BezelStyle::RegularSquare ? 3 : std::min(6.0, r.height() / 2);
            shape = Path::roundedRect(r, radius);
        }
        ctx.fill(shape, fill);
    } else if (highlighted_ || pressed) {
        ctx.fill(Path::roundedRect(b.insetBy(1, 1), 4), Color::white(0.2));
    }
    // Padding is capped at a quarter of the width. A 16-point-wide bordered button therefore pads
    // 4, not 6.
    const double pad = bordered_ ? (bezelStyle_ == BezelStyle::Circular ? 2 : 6) : 2;
    drawContent(ctx, b.insetBy(std::min(pad, b.width() / 4), 1));
    ctx.restore();
}

void Button::drawContent(DrawContext& ctx, const Rect& r) {
    AttributedString title = imagePosition_ == ImagePosition::ImageOnly ? AttributedString() : shownTitle();
    Size ts = title.isEmpty() ? Size{} : title.size();
    const bool showImage = !image_.isNull() && imagePosition_ != ImagePosition::NoImage;
    const bool sideBySide =
        showImage && (imagePosition_ == ImagePosition::ImageLeft || imagePosition_ == ImagePosition::ImageRight);
    Size is = showImage ? image_.size() : Size{};
    // Scales the image to fit the room left for it. For example, in a 100-wide rect with an
    // 80-wide title and a 30-wide image, availW = max(1, 16, 30) = 30, so the image keeps its
    // width.
    if (showImage && imageScaling_ != ImageScaling::None) {
        double availW = r.width(), availH = r.height();
        // Beside a title the image gives way to it, but never below its own
        // width: a title too long for the room is shortened instead (below).
        if (sideBySide)
            availW = std::max({1.0, r.width() - (ts.width > 0 ? ts.width + 4 : 0), std::min(is.width, r.width())});
        if (imagePosition_ == ImagePosition::ImageAbove || imagePosition_ == ImagePosition::ImageBelow)
            availH = std::max(1.0, r.height() - (ts.height > 0 ? ts.height + 2 : 0));
        // k is the uniform factor that fits both available dimensions; the 1e-9 floor guards
        // zero-sized images.
        double k = std::min(availW / std::max(is.width, 1e-9), availH / std::max(is.height, 1e-9));
        if (imageScaling_ == ImageScaling::AxesIndependently) {
            is = {availW, availH};
        } else if (imageScaling_ == ImageScaling::ProportionallyUpOrDown || k < 1) {
            is = {is.width * k, is.height * k};
        }
    }
    Rect imageRect, titleRect;
    bool shortened = false;  // the title is cut at its end to the room beside the image
    const double cx = r.midX(), cy = r.midY();
    switch (showImage ? imagePosition_ : ImagePosition::NoImage) {
        case ImagePosition::ImageLeft:
        case ImagePosition::ImageRight: {
            double gap = ts.width > 0 ? 4 : 0;
            // Continuing the example, room = 100 - 30 - 4 = 66. The 80-point title is marked
            // shortened and narrowed to 66, and the pair, now 100 wide, is centred on cx.
            const double room = std::max(0.0, r.width() - is.width - gap);
            shortened = ts.width > room;
            ts.width = std::min(ts.width, room);
            double total = is.width + gap + ts.width;
            double x0 = cx - total / 2;
            bool left = imagePosition_ == ImagePosition::ImageLeft;
            imageRect = {left ? x0 : x0 + ts.width + gap, cy - is.height / 2, is.width, is.height};
            titleRect = {left ? x0 + is.width + gap : x0, cy - ts.height / 2, ts.width + 1, ts.height};
            break;
        }
        case ImagePosition::ImageAbove:
        case ImagePosition::ImageBelow: {
            double gap = ts.height > 0 ? 2 : 0;
            double total = is.height + gap + ts.height;
            double y0 = cy - total / 2;
            bool above = imagePosition_ == ImagePosition::ImageAbove;
            // With ImageAbove the image takes the larger y, after the title and the gap. The title
            // spans the full width and relies on its own alignment.
            imageRect = {cx - is.width / 2, above ? y0 + ts.height + gap : y0, is.width, is.height};
            titleRect = {r.x(), above ? y0 : y0 + is.height + gap, r.width(), ts.height};
            break;
        }
        default:
            imageRect = {cx - is.width / 2, cy - is.height / 2, is.width, is.height};
            titleRect = {r.x(), cy - ts.height / 2, r.width(), ts.height};
            break;
    }
    if (showImage) {
        // Template images are tinted with the content tint, or the label colour when none is set.
        if (image_.isTemplate())
            ctx.drawImageTinted(image_, imageRect, contentTint_.value_or(systemColor(SystemColor::Label)));
        else
            ctx.drawImage(image_, imageRect);
    }
    if (!title.isEmpty()) {
        // A shortened title is forced left-aligned with tail truncation and drawn in exactly the
        // room computed above.
        if (shortened) {
            ParagraphStyle style = title.runs().front().attributes.paragraphStyle.value_or(ParagraphStyle{});
            style.alignment = TextAlignment::Left;
            style.lineBreakMode = LineBreakMode::TruncatingTail;
            title.setParagraphStyle(style);
            title.draw(ctx, Rect{titleRect.x(), titleRect.y() - 1, ts.width, ts.height + 1});
        } else if (sideBySide)
            title.draw(ctx, titleRect.origin);
        else
            title.draw(ctx, Rect{titleRect.x(), titleRect.y(), titleRect.width(), titleRect.height() + 1});
    }
}

void Button::mouseDown(const MouseEvent& e) {
    if (!enabled_) return;
    // When the action fires on press, no tracking starts, so later drag and up events are ignored.
    if (sendOn_ & EVENT_MASK_LEFT_MOUSE_DOWN) {
        sendAction();
        return;
    }
    tracking_ = true;
    pressedInside_ = true;
    setNeedsDisplay();
}

void Button::mouseDragged(const MouseEvent& e) {
    // Drags redraw only when the pointer crosses the button's edge.
    if (!tracking_) return;
    bool inside = bounds().contains(e.location);
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        setNeedsDisplay();
    }
}

void Button::mouseUp(const MouseEvent& e) {
    if (!tracking_) return;
    tracking_ = false;
    bool inside = bounds().contains(e.location);
    pressedInside_ = false;
    setNeedsDisplay();
    // Fires only for a release inside the bounds, and only when release is in the send mask.
    if (inside && (sendOn_ & EVENT_MASK_LEFT_MOUSE_UP)) sendAction();
}

void Button::rightMouseDown(const MouseEvent& e) {
    // Right presses either fire the action or fall through to View's default handling.
    if (enabled_ && (sendOn_ & EVENT_MASK_RIGHT_MOUSE_DOWN)) {
        sendAction();
        return;
    }
    View::rightMouseDown(e);
}

// Sends the action without tracking or pressed drawing; keyboard equivalents use this.
void Button::performClick() {
    if (!enabled_) return;
    sendAction();
}

// ===========================================================================
// Switch
// ===========================================================================

Switch::Switch(const Rect& frame) : Control(frame) {}

// Setting the state in code sends no action.
void Switch::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::draw(DrawContext& ctx) {
    const Rect b = bounds();
    // The track is at most 0.56 of the width tall and 1.8 times its height wide. A 40 by 30 bounds
    // gives h = 22.4 and w = 40.
    double h = std::min(b.height(), b.width() * 0.56);
    double w = std::min(b.width(), h * 1.8);
    Rect track{b.midX() - w / 2, b.midY() - h / 2, w, h};
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    ctx.fill(Path::roundedRect(track, h / 2), on_ ? systemColor(SystemColor::ControlAccent) : Color::white(0.2));
    double d = h - 2;
    // The knob, one point inside the track, sits at the right end when on and the left end when
    // off.
    double x = on_ ? track.maxX() - 1 - d : track.minX() + 1;
    ctx.setShadow({Color::black(0.3), 1.5, {0, -0.5}});
    ctx.fill(Path::oval({x, track.minY() + 1, d, d}), Color::white());
    ctx.restore();
}

void Switch::mouseDown(const MouseEvent&) {
    if (!enabled_) return;
    // Toggles before sending, so the action sees the new state.
    setOn(!on_);
    sendAction();
}

// ===========================================================================
// Slider
// ===========================================================================

Slider::Slider(const Rect& frame) : Control(frame) {}

// Each setter re-clamps the value, so the value passed here ends up inside the final range.
std::shared_ptr<Slider> Slider::make(const Rect& frame, double minValue, double maxValue, double value) {
    auto s = std::make_shared<Slider>(frame);
    s->setMinValue(minValue);
    s->setMaxValue(maxValue);
    s->setDoubleValue(value);
    return s;
}

// Re-clamps the current value into the new range. setMaxValue does the same.
void Slider::setMinValue(double v) {
    min_ = v;
    setDoubleValue(value_);
}

void Slider::setMaxValue(double v) {
    max_ = v;
    setDoubleValue(value_);
}

void Slider::setDoubleValue(double v) {
    // Clamps into the range whichever bound is larger, and maps non-finite input to the lower
    // bound. With 0...1, 1.5 gives 1 and NaN gives 0. An unchanged value skips the redraw.
    double lo = std::min(min_, max_), hi = std::max(min_, max_);
    double nv = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (nv == value_) return;
    value_ = nv;
    setNeedsDisplay();
}

void Slider::setNumberOfTickMarks(int n) {
    ticks_ = std::max(0, n);
    setNeedsDisplay();
}

void Slider::setTickMarkPosition(TickMarkPosition p) {
    tickPos_ = p;
    setNeedsDisplay();
}

// With zero or one tick, the midpoint is used. Otherwise ticks are evenly spaced and include both
// ends: 0...10 with 5 ticks puts index 2 at 5.
double Slider::tickMarkValue(int index) const {
    if (ticks_ <= 1) return (min_ + max_) / 2;
    return min_ + (max_ - min_) * double(index) / double(ticks_ - 1);
}

double Slider::closestTickMarkValue(double v) const {
    // With no ticks the value is returned unchanged. On a tie, the lower index wins because the
    // comparison is strict.
    if (ticks_ <= 0) return v;
    double best = tickMarkValue(0);
    for (int i = 1; i < ticks_; ++i)
        if (std::abs(tickMarkValue(i) - v) < std::abs(best - v)) best = tickMarkValue(i);
    return best;
}

double Slider::knobRadius() const {
    // The radius comes from the control size, then shrinks to fit the height (less 5 points for
    // the tick marks) and never goes below 3. A regular slider 20 high with ticks gets 7.5.
    double r = controlSize_ == ControlSize::Regular ? 8.5 : (controlSize_ == ControlSize::Small ? 6.5 : 5);
    double room = ticks_ > 0 ? (bounds().height() - 5) / 2 : bounds().height() / 2;
    return std::max(3.0, std::min(r, room));
}

// Insetting the track ends by the knob radius plus one keeps the knob inside the bounds at both
// extremes.
double Slider::trackInset() const { return knobRadius() + 1; }

double Slider::knobCenterX(double value) const {
    double span = max_ - min_;
    // A zero span puts the knob at the left end; out-of-range values are pinned to the ends.
    double t = span != 0 ? (value - min_) / span : 0;
    double x0 = trackInset(), x1 = bounds().width() - trackInset();
    return x0 + std::clamp(t, 0.0, 1.0) * std::max(0.0, x1 - x0);
}

// The inverse of knobCenterX. A 100-wide regular slider has x0 = 9.5 and x1 = 90.5, so x = 50 maps
// to the middle value. A collapsed track gives the minimum.
double Slider::valueAtX(double x) const {
    double x0 = trackInset(), x1 = bounds().width() - trackInset();
    double t = x1 > x0 ? std::clamp((x - x0) / (x1 - x0), 0.0, 1.0) : 0;
    return min_ + t * (max_ - min_);
}

void Slider::draw(DrawContext& ctx) {
    const Rect b = bounds();
    const double r = knobRadius();
    double cy = b.midY();
    // With tick marks, the track moves toward the top or bottom to leave room for them.
    if (ticks_ > 0) cy = tickPos_ == TickMarkPosition::Below ? b.maxY() - r - 1 : b.minY() + r + 1;
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    const double x0 = trackInset(), x1 = b.width() - trackInset();
    const double th = controlSize_ == ControlSize::Regular ? 4 : 3;
    ctx.fill(Path::roundedRect({x0, cy - th / 2, std::max(0.0, x1 - x0), th}, th / 2), Color::white(0.2));
    const double kx = knobCenterX(value_);
    // The part of the track left of the knob is filled with the accent colour.
    ctx.fill(Path::roundedRect({x0, cy - th / 2, std::max(0.0, kx - x0), th}, th / 2),
             systemColor(SystemColor::ControlAccent));
    for (int i = 0; i < ticks_; ++i) {
        // Tick positions are rounded to whole points and offset by half a point so each 1-point
        // mark lands on one pixel column.
        double tx = std::round(knobCenterX(tickMarkValue(i))) + 0.5;
        double ty0 = tickPos_ == TickMarkPosition::Below ? cy - r - 4 : cy + r + 1;
        ctx.fillRect({tx - 0.5, ty0, 1, 3}, Color::white(0.45));
    }
    ctx.setShadow({Color::black(0.35), 2, {0, -0.5}});
    ctx.fill(Path::oval({kx - r, cy - r, 2 * r, 2 * r}), Color::gray(0.9));
    ctx.restore();
}

// Snaps to the nearest tick when ticksOnly_ is set. An unchanged value does nothing. The action is
// sent per move only for continuous sliders.
void Slider::userMoveTo(double x) {
    double v = valueAtX(x);
    if (ticksOnly_) v = closestTickMarkValue(v);
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay();
    changedWhileDragging_ = true;
    if (continuous_) sendAction();
}

void Slider::mouseDown(const MouseEvent& e) {
    if (!enabled_) return;
    dragging_ = true;
    changedWhileDragging_ = false;
    // A press on the knob keeps the value; a press on the track moves it there.
    if (std::abs(e.location.x - knobCenterX(value_)) > knobRadius()) userMoveTo(e.location.x);
}

void Slider::mouseDragged(const MouseEvent& e) {
    // Moves that arrive in one turn of the event loop, such as a fast drag or a flood of input,
    // are taken together. The knob goes to the last of them, once, when the loop comes round.
    if (!dragging_) return;
    // The moves that arrive in one turn of the event loop (a fast drag, a
    // flood of input) are taken together: the knob goes to the last of
    // them, once, when the loop comes round.
    pendingX_ = e.location.x;
    // A step is already queued, so only the target x is updated.
    if (dragStepQueued_) return;
    QObject* app = QCoreApplication::instance();
    // Without a Qt application there is no loop to defer to, so the move happens at once.
    if (!app) return takePendingDrag();
    dragStepQueued_ = true;
    // The queued call holds only a weak reference, so a slider destroyed in the meantime is
    // skipped.
    std::weak_ptr<View> weak = weak_from_this();
    QMetaObject::invokeMethod(
        app,
        [weak] {
            if (auto v = weak.lock()) static_cast<Slider&>(*v).takePendingDrag();
        },
        Qt::QueuedConnection);
}

void Slider::takePendingDrag() {
    // Clearing the flag first lets the next drag queue a new step. exchange consumes the pending
    // x, so a second call does nothing.
    dragStepQueued_ = false;
    const std::optional<double> x = std::exchange(pendingX_, std::nullopt);
    // Skipped once the drag has ended, because mouseUp clears both dragging_ and pendingX_.
    if (dragging_ && x) userMoveTo(*x);
}

void Slider::mouseUp(const MouseEvent& e) {
    if (!dragging_) return;
    // The release's place wins over any queued move.
    pendingX_.reset();   // the release's place wins
    userMoveTo(e.location.x);
    dragging_ = false;
    // A non-continuous slider sends its action once, on release, even when the value did not
    // change.
    if (!continuous_) sendAction();  // once, on release
}

// ===========================================================================
// Stepper
// ===========================================================================

Stepper::Stepper(const Rect& frame) : Control(frame) {}

// Same clamping as Slider: non-finite values become the lower bound, and unchanged values skip the
// redraw.
void Stepper::setDoubleValue(double v) {
    double lo = std::min(min_, max_), hi = std::max(min_, max_);
    double nv = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (nv == value_) return;
    value_ = nv;
    setNeedsDisplay();
}

// Steps past either end wrap to the other end when wraps_ is set, and pin otherwise. With 0...10,
// increment 1 and value 10, stepping up gives 0 when wrapping and no change when not.
void Stepper::step(int dir) {
    double v = value_ + dir * increment_;
    if (v > max_) v = wraps_ ? min_ : max_;
    if (v < min_) v = wraps_ ? max_ : min_;
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay();
    if (continuous_) sendAction();
}

void Stepper::draw(DrawContext& ctx) {
    const Rect b = bounds();
    double w = std::min(b.width(), 15.0);
    Rect body{b.midX() - w / 2, b.minY() + 1, w, std::max(0.0, b.height() - 2)};
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    ctx.fill(Path::roundedRect(body, 4), CONTROL_FILL);
    // The half under the pressed arrow is lightened: the upper half in y for +1, the lower half
    // for -1.
    if (pressed_ != 0) {
        Rect half = pressed_ > 0 ? Rect{body.x(), body.midY(), body.width(), body.height() / 2}
                                 : Rect{body.x(), body.minY(), body.width(), body.height() / 2};
        ctx.fill(Path::roundedRect(half, 4), Color::white(0.15));
    }
    ctx.fillRect({body.x() + 2, body.midY() - 0.25, body.width() - 4, 0.5}, Color::white(0.25));
    const Color arrow = systemColor(SystemColor::Label);
    double s = std::min(6.0, body.width() - 6);
    for (int dir : {1, -1}) {
        // Each chevron is centred a quarter of the body height from the midline and points away
        // from it.
        double cy = body.midY() + dir * body.height() / 4;
        Path p;
        p.moveTo({body.midX() - s / 2, cy - dir * s / 4});
        p.lineTo({body.midX(), cy + dir * s / 4});
        p.lineTo({body.midX() + s / 2, cy - dir * s / 4});
        p.setLineWidth(1.3);
        p.setLineCap(LineCap::Round);
        ctx.stroke(p, arrow);
    }
    ctx.restore();
}

void Stepper::mouseDown(const MouseEvent& e) {
    if (!enabled_) return;
    // Presses at or above the midline step up, those below step down.
    pressed_ = e.location.y >= bounds().midY() ? 1 : -1;
    step(pressed_);
    if (autorepeat_) {
        std::weak_ptr<View> weak = weak_from_this();
        // After a 0.5-second hold, one more step is taken and a 0.1-second repeat starts. repeat_
        // is reassigned to the repeating timer, so mouseUp cancels whichever is current. Both
        // callbacks hold weak references and stop once pressed_ is 0.
        repeat_ = scheduler().scheduleOnce(0.5, [weak] {
            auto self = std::dynamic_pointer_cast<Stepper>(weak.lock());
            if (!self || self->pressed_ == 0) return;
            self->step(self->pressed_);
            self->repeat_ = scheduler().scheduleRepeating(0.1, [weak] {
                auto s = std::dynamic_pointer_cast<Stepper>(weak.lock());
                if (s && s->pressed_ != 0) s->step(s->pressed_);
            }, RunLoopMode::Common);
        }, RunLoopMode::Common);
    }
    setNeedsDisplay();
}

void Stepper::mouseUp(const MouseEvent&) {
    // Cancels any pending or repeating step before clearing the press. A non-continuous stepper
    // then sends its action once.
    if (repeat_) repeat_->invalidate();
    repeat_.reset();
    pressed_ = 0;
    setNeedsDisplay();
    if (!continuous_) sendAction();
}

// ===========================================================================
// PopUpButton
// ===========================================================================

PopUpButton::PopUpButton(const Rect& frame, bool pullsDown) : Control(frame), pullsDown_(pullsDown) {}

// Closing here keeps the Qt menu from outliving the button.
PopUpButton::~PopUpButton() { closeMenu(); }

void PopUpButton::addItem(const std::string& title) { insertItem(title, numberOfItems()); }

void PopUpButton::addItems(const std::vector<std::string>& titles) {
    for (const auto& t : titles) addItem(t);
}

// Titles are unique: an existing item with this title is moved rather than duplicated. With A, B,
// C, inserting A at 3 removes it from 0, shifts the index to 2 and places A last. The selection
// index shifts with insertions before it.
void PopUpButton::insertItem(const std::string& title, int index) {
    int existing = indexOfItem(title);
    if (existing >= 0) {
        removeItem(existing);
        if (existing < index) --index;
    }
    index = std::clamp(index, 0, numberOfItems());
    MenuItem it;
    it.title = title;
    items_.insert(items_.begin() + index, it);
    if (selected_ >= index) ++selected_;
    // A pop-up (not a pull-down) with no selection selects the item just inserted.
    if (selected_ < 0 && !pullsDown_) selected_ = index;  // a pop-up always shows an item
    setNeedsDisplay();
}

// Separators are disabled and are never selectable.
void PopUpButton::addSeparator() {
    MenuItem it;
    it.separator = true;
    it.enabled = false;
    items_.push_back(it);
}

void PopUpButton::removeItem(int index) {
    if (index < 0 || index >= numberOfItems()) return;
    items_.erase(items_.begin() + index);
    // If the selected item is removed, the item that moves into its place is selected, or the new
    // last item, or nothing when the list is empty. For example, removing index 1 of A, B, C with
    // B selected selects C.
    if (selected_ == index) selected_ = items_.empty() ? -1 : std::min(index, numberOfItems() - 1);
    else if (selected_ > index) --selected_;
    // Selection never rests on a separator.
    if (selected_ >= 0 && items_[selected_].separator) selected_ = -1;
    setNeedsDisplay();
}

void PopUpButton::removeAllItems() {
    items_.clear();
    selected_ = -1;
    setNeedsDisplay();
}

std::vector<std::string> PopUpButton::itemTitles() const {
    std::vector<std::string> out;
    for (const auto& it : items_) out.push_back(it.title);
    return out;
}

// The pointer refers into items_ and is invalidated by any insertion or removal.
MenuItem* PopUpButton::item(int index) {
    if (index < 0 || index >= numberOfItems()) return nullptr;
    return &items_[index];
}

MenuItem* PopUpButton::lastItem() { return items_.empty() ? nullptr : &items_.back(); }

int PopUpButton::indexOfItem(const std::string& title) const {
    // Returns the first match; separators never match.
    for (int i = 0; i < numberOfItems(); ++i)
        if (!items_[i].separator && items_[i].title == title) return i;
    return -1;
}

int PopUpButton::indexOfItemWithTag(int tag) const {
    for (int i = 0; i < numberOfItems(); ++i)
        if (!items_[i].separator && items_[i].tag == tag) return i;
    return -1;
}

void PopUpButton::selectItem(int index) {
    // Out-of-range indices and separators clear the selection, so selectItem(-1) deselects.
    int s = (index >= 0 && index < numberOfItems() && !items_[index].separator) ? index : -1;
    if (s == selected_) return;
    selected_ = s;
    setNeedsDisplay();
}

bool PopUpButton::selectItemWithTitle(const std::string& title) {
    int i = indexOfItem(title);
    if (i < 0) return false;
    selectItem(i);
    return true;
}

bool PopUpButton::selectItemWithTag(int tag) {
    // Unlike selectItemWithTitle, an unknown tag clears the selection as well as returning false.
    int i = indexOfItemWithTag(tag);
    selectItem(i);
    return i >= 0;
}

const MenuItem* PopUpButton::selectedItem() const {
    return selected_ >= 0 && selected_ < numberOfItems() ? &items_[selected_] : nullptr;
}

std::string PopUpButton::titleOfSelectedItem() const {
    const MenuItem* it = selectedItem();
    return it ? it->title : std::string();
}

int PopUpButton::selectedTag() const {
    const MenuItem* it = selectedItem();
    // Returns -1 when nothing is selected.
    return it ? it->tag : -1;
}

void PopUpButton::userSelect(int index) {
    // The menu is closed first in every case. Out-of-range, separator and disabled choices are
    // then ignored. Choosing the already selected item still sends the action.
    closeMenu();
    if (!enabled_ || index < 0 || index >= numberOfItems() || items_[index].separator || !items_[index].enabled)
        return;
    selectItem(index);
    sendAction();
}

void PopUpButton::closeMenu() {
    // menu_ is cleared before hide, so the aboutToHide handler sees a different menu and does not
    // delete it a second time.
    if (auto* m = static_cast<QMenu*>(menu_)) {
        menu_ = nullptr;
        m->hide();
        m->deleteLater();
    }
    menuOpen_ = false;
}

void PopUpButton::openMenu() {
    // Each open builds a fresh menu from the current items, so changes made while closed are
    // shown.
    closeMenu();
    QWidget* w = qtWidget();
    if (!w) return;
    auto* menu = new QMenu(w);
    std::weak_ptr<View> weak = weak_from_this();
    for (int i = 0; i < numberOfItems(); ++i) {
        const MenuItem& it = items_[i];
        if (it.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromStdString(it.title));
        a->setCheckable(true);
        // Actions are checkable only to mark the current selection.
        a->setChecked(i == selected_);
        a->setEnabled(it.enabled);
        // An item's attributed title contributes only its first run's font; the text is always the
        // plain title.
        if (it.attributedTitle && !it.attributedTitle->runs().empty())
            a->setFont(toQFont(it.attributedTitle->runs().front().attributes.font));
        else
            a->setFont(toQFont(font_));
        // Each action captures its item index when the menu is built and a weak reference to the
        // button.
        QObject::connect(a, &QAction::triggered, [weak, i] {
            if (auto self = std::dynamic_pointer_cast<PopUpButton>(weak.lock())) self->userSelect(i);
        });
    }
    // Only the button's current menu clears the open state and is deleted; a menu already replaced
    // or closed is left alone.
    QObject::connect(menu, &QMenu::aboutToHide, [weak, menu] {
        if (auto self = std::dynamic_pointer_cast<PopUpButton>(weak.lock()))
            if (self->menu_ == menu) {
                self->menuOpen_ = false;
                self->menu_ = nullptr;
                menu->deleteLater();
            }
    });
    menu_ = menu;
    menuOpen_ = true;
    // Pops up at the bottom-left corner of the control, in global coordinates.
    menu->popup(w->mapToGlobal(QPoint(0, w->height())));
}

void PopUpButton::draw(DrawContext& ctx) {
    const Rect b = bounds();
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    Rect body = b.insetBy(1, 1);
    ctx.fill(Path::roundedRect(body, std::min(5.0, body.height() / 2)), CONTROL_FILL);
    const double arrowW = std::min(16.0, body.width() / 3);
    // The title area starts 7 points in and stops before the chevron column (at most 16 wide, a
    // third of the body) plus a 2-point gap.
    Rect titleRect{body.x() + 7, body.y(), std::max(0.0, body.width() - 7 - arrowW - 2), body.height()};
    const MenuItem* it = selectedItem();
    if (it) {
        AttributedString t;
        // Attributed titles are forced left-aligned and tail-truncated; plain ones are built that
        // way.
        if (it->attributedTitle && !it->attributedTitle->isEmpty()) {
            t = *it->attributedTitle;
            ParagraphStyle ps;
            ps.alignment = TextAlignment::Left;
            ps.lineBreakMode = LineBreakMode::TruncatingTail;
            t.setParagraphStyle(ps);
        } else {
            t = plainText(it->title, font_, systemColor(SystemColor::Label), TextAlignment::Left);
        }
        // A pull-down with nothing selected shows only the chevrons.
        drawLineIn(ctx, t, titleRect);
    }
    drawChevrons(ctx, {body.maxX() - arrowW / 2 - 2, body.midY()}, std::min(6.0, body.height() / 3),
                 systemColor(SystemColor::Label));
    ctx.restore();
}

void PopUpButton::mouseDown(const MouseEvent&) {
    if (!enabled_) return;
    // Every press opens, or reopens, the menu.
    openMenu();
}

// ===========================================================================
// SegmentedControl
// ===========================================================================

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {}

std::shared_ptr<SegmentedControl> SegmentedControl::make(const Rect& frame, const std::vector<std::string>& labels) {
    auto s = std::make_shared<SegmentedControl>(frame);
    // Sizes the control first, since setLabel ignores segments past the count.
    s->setSegmentCount(int(labels.size()));
    for (int i = 0; i < int(labels.size()); ++i) s->setLabel(labels[i], i);
    return s;
}

// Labels and tool tips are resized together. A selection beyond the new count is cleared.
void SegmentedControl::setSegmentCount(int n) {
    n = std::max(0, n);
    labels_.resize(n);
    tips_.resize(n);
    if (selected_ >= n) selected_ = -1;
    setNeedsDisplay();
}

void SegmentedControl::setLabel(const std::string& label, int segment) {
    if (segment < 0 || segment >= segmentCount()) return;
    labels_[segment] = label;
    setNeedsDisplay();
}

std::string SegmentedControl::label(int segment) const {
    return segment >= 0 && segment < segmentCount() ? labels_[segment] : std::string();
}

void SegmentedControl::setToolTip(const std::string& tip, int segment) {
    if (segment >= 0 && segment < segmentCount()) tips_[segment] = tip;
}

std::string SegmentedControl::toolTip(int segment) const {
    return segment >= 0 && segment < segmentCount() ? tips_[segment] : std::string();
}

void SegmentedControl::setSelectedSegment(int s) {
    int ns = s >= 0 && s < segmentCount() ? s : -1;
    if (ns == selected_) return;
    selected_ = ns;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int segment) const {
    const Rect b = bounds().insetBy(1, 1);
    // Segments share the inset width equally: 302 points wide with 3 segments gives 100 each. A
    // count of 0 is treated as 1 to avoid dividing by zero.
    int n = std::max(1, segmentCount());
    double w = b.width() / n;
    return {b.x() + w * segment, b.y(), w, b.height()};
}

int SegmentedControl::segmentAt(double x) const {
    for (int i = 0; i < segmentCount(); ++i) {
        Rect r = segmentRect(i);
        // The test is half-open, so a shared edge belongs to the right-hand segment. Points
        // outside every segment give -1.
        if (x >= r.minX() && x < r.maxX()) return i;
    }
    return -1;
}

void SegmentedControl::draw(DrawContext& ctx) {
    const Rect b = bounds().insetBy(1, 1);
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    const double radius = std::min(5.0, b.height() / 2);
    ctx.fill(Path::roundedRect(b, radius), CONTROL_FILL);
    for (int i = 0; i < segmentCount(); ++i) {
        Rect r = segmentRect(i);
        // Dividers are drawn only between two unselected segments. With segment 1 selected of 0,
        // 1, 2, no divider is drawn at all.
        if (i == selected_) ctx.fill(Path::roundedRect(r.insetBy(1, 1), std::max(0.0, radius - 1)), Color::white(0.32));
        else if (i > 0 && i - 1 != selected_)
            ctx.fillRect({r.minX() - 0.5, r.minY() + 4, 1, std::max(0.0, r.height() - 8)}, Color::white(0.18));
        drawLineIn(ctx, plainText(labels_[i], font_, systemColor(SystemColor::Label)), r.insetBy(3, 0));
    }
    ctx.restore();
}

void SegmentedControl::mouseDown(const MouseEvent& e) {
    if (!enabled_) return;
    int s = segmentAt(e.location.x);
    if (s < 0) return;
    // Clicking the selected segment again still sends the action.
    setSelectedSegment(s);
    sendAction();
}

void SegmentedControl::mouseMoved(const MouseEvent& e) {
    // Outside every segment the tip is empty. The view's tip is replaced only when it changes.
    std::string tip = toolTip(segmentAt(e.location.x));
    if (tip != View::toolTip()) View::setToolTip(tip);
}

void SegmentedControl::mouseExited(const MouseEvent&) {}

void SegmentedControl::viewDidMoveToWindow() {
    // The tracking area is added only once, the first time the control reaches a window, covering
    // the bounds at that time.
    if (!trackingId_)
        trackingId_ = addTrackingArea(bounds(), TRACK_MOUSE_MOVED | TRACK_ENTERED_EXITED | TRACK_IN_VISIBLE_RECT);
}

// ===========================================================================
// ImageView and Box
// ===========================================================================

ImageView::ImageView(const Rect& frame) : View(frame) {}

void ImageView::setImage(const Image& img) {
    image_ = img;
    // The accessibility name is updated only when the view already has a widget.
    if (QWidget* w = qtWidget()) w->setAccessibleName(QString::fromStdString(img.accessibilityDescription()));
    setNeedsDisplay();
}

void ImageView::setImageScaling(ImageScaling s) {
    scaling_ = s;
    setNeedsDisplay();
}

void ImageView::setContentTintColor(std::optional<Color> c) {
    tint_ = c;
    setNeedsDisplay();
}

// A null image gives an empty rect, and independent scaling fills the bounds. Proportional scaling
// fits the bounds either always or only when shrinking; no scaling keeps the natural size. The
// result is centred. For example, 100 by 50 bounds with a 200 by 200 image give k = 0.25 and a
// centred 50 by 50 rect.
Rect ImageView::imageRect() const {
    const Rect b = bounds();
    if (image_.isNull()) return {};
    Size s = image_.size();
    if (scaling_ == ImageScaling::AxesIndependently) return b;
    double k = std::min(b.width() / std::max(s.width, 1e-9), b.height() / std::max(s.height, 1e-9));
    if (scaling_ == ImageScaling::ProportionallyUpOrDown || (scaling_ == ImageScaling::ProportionallyDown && k < 1))
        s = {s.width * k, s.height * k};
    return {b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
}

void ImageView::draw(DrawContext& ctx) {
    if (image_.isNull()) return;
    Rect r = imageRect();
    if (image_.isTemplate()) ctx.drawImageTinted(image_, r, tint_.value_or(systemColor(SystemColor::Label)));
    else ctx.drawImage(image_, r);
}

Box::Box(const Rect& frame, BoxType type) : View(frame), type_(type) {}

void Box::setBoxType(BoxType t) {
    type_ = t;
    setNeedsDisplay();
}

void Box::draw(DrawContext& ctx) {
    const Rect b = bounds();
    // Every type other than Separator draws the same faint rounded fill.
    if (type_ != BoxType::Separator) {
        ctx.fill(Path::roundedRect(b.insetBy(0.5, 0.5), 5), Color::white(0.05));
        return;
    }
    const Color c = systemColor(SystemColor::Separator);
    // A separator is a 1-point line along its longer axis, at the floored midpoint so it stays on
    // whole points.
    if (b.width() >= b.height()) ctx.fillRect({b.x(), std::floor(b.midY()), b.width(), 1}, c);
    else ctx.fillRect({std::floor(b.midX()), b.y(), 1, b.height()}, c);
}

}  // namespace platform
