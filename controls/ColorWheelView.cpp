/*
 * Builds the wheel picker: the constructor styles the handle subview, then takes the brightness of
 * the initial colour, which computes the image through setBrightness, and finally places the
 * handle. Brightness changes flow into regenerateImage and selection changes into updateHandle. A
 * press or drag goes through handle(), which turns the pointer into a colour with colorAt and
 * selects it. The image, the handle placement and colorAt all share the same hue and saturation
 * rules, keyed on selectedColor_ and brightness_.
 */
#include "controls/ColorWheelView.h"

#include "core/ColorText.h"
#include "platform/ui/Image.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace controls {

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {
constexpr double TWO_PI = 2 * std::numbers::pi;
}  // namespace

ColorWheelView::ColorWheelView(const Rect& frame) : platform::View(frame) {
    // When the colour text does not parse, system green is selected instead.
    selectedColor_ = core::colorFromHex(COLOR_WHEEL_INITIAL_HEX).value_or(platform::systemColor(platform::SystemColor::Green));
    // The wheel and the handle are clipped to the circle.
    setCornerRadius(frame.width() / 2);
    setMasksToBounds(true);

    handleView_ = std::make_shared<platform::View>(Rect{0, 0, COLOR_WHEEL_HANDLE_SIZE, COLOR_WHEEL_HANDLE_SIZE});
    handleView_->setBorderWidth(2.5);
    handleView_->setBorderColor(Color::white());
    handleView_->setShadowColor(Color::black());
    handleView_->setShadowRadius(2);
    handleView_->setShadowOpacity(0.5);
    handleView_->setShadowOffset({0, 0});
    handleView_->setCornerRadius(COLOR_WHEEL_HANDLE_SIZE / 2);
    addSubview(handleView_);

    // The handle must already be a subview here, because updateHandle sets its frame and fill.
    syncBrightnessFromSelected();
    regenerateImage();
    updateHandle();
}

void ColorWheelView::setSelectedColor(const Color& color) {
    selectedColor_ = color;
    updateHandle();
}

void ColorWheelView::setBrightness(double brightness) {
    brightness_ = brightness;
    regenerateImage();
}

double ColorWheelView::radius() const {
    Rect b = bounds();
    return std::min(b.width(), b.height()) / 2;
}

Point ColorWheelView::centerPt() const {
    Rect b = bounds();
    return {b.width() / 2, b.height() / 2};
}

void ColorWheelView::syncBrightnessFromSelected() {
    // Our colours are sRGB already: there is always a brightness to take.
    setBrightness(selectedColor_.brightness());
}

void ColorWheelView::setColor(const Color& color) {
    setSelectedColor(color);
    setBrightness(color.brightness());
}

void ColorWheelView::regenerateImage() {
    // Sizes are rounded up, so fractional bounds still get a pixel for every covered point.
    const int W = int(std::ceil(bounds().width()));
    const int H = int(std::ceil(bounds().height()));
    if (W <= 0 || H <= 0) return;
    // The radius comes from the smaller pixel side; pixels farther out stay all zero, that is
    // fully transparent.
    const double r = std::min(W, H) / 2.0;
    const double cx = W / 2.0, cy = H / 2.0;

    // Row 0 is the top row and dy grows downwards, so the hue grows clockwise
    // on the screen, as colorAt reads it in the view's upward coordinates.
    std::vector<std::uint8_t> buffer(std::size_t(W) * std::size_t(H) * 4, 0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            const std::size_t p = (std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4;
            if (d > r) continue;  // transparent
            // Example with a 100 by 100 image: pixel (75, 50) has dx 25 and dy 0, so d is 25, s is
            // 0.5 and the hue is 0. Pixel (50, 75) has dy 25, so the angle is pi/2 and the hue is
            // 0.25, below the centre.
            const double s = std::min(1.0, d / r);
            double a = std::atan2(dy, dx);
            if (a < 0) a += TWO_PI;
            const Color c = Color::fromHSB(a / TWO_PI, s, brightness_, 1);
            // Components are truncated and then clamped, so a value slightly outside 0...1 cannot
            // wrap around.
            auto byte = [](double v) { return std::uint8_t(std::clamp(int(v * 255), 0, 255)); };
            buffer[p] = byte(c.r);
            buffer[p + 1] = byte(c.g);
            buffer[p + 2] = byte(c.b);
            buffer[p + 3] = 255;
        }
    }
    platform::Image image = platform::Image::fromRGBA(W, H, buffer.data(), std::size_t(W) * 4, true);
    if (image.isNull()) return;  // the layer keeps what it had
    setLayerContents(image);
}

void ColorWheelView::updateHandle() {
    const platform::HSB hsb = selectedColor_.hsb();
    const double theta = hsb.hue * TWO_PI;
    const Point c = centerPt();
    const double rad = radius();
    const double x = c.x + hsb.saturation * rad * std::cos(theta);
    // The view's y grows upward, so sin is subtracted. With hue 0.25, saturation 1, radius 50 and
    // centre (50, 50), the handle centre lands at (50, 0), the bottom, as in the image.
    const double y = c.y - hsb.saturation * rad * std::sin(theta);
    const double half = COLOR_WHEEL_HANDLE_SIZE / 2;
    handleView_->setFrame(Rect{x - half, y - half, COLOR_WHEEL_HANDLE_SIZE, COLOR_WHEEL_HANDLE_SIZE});
    handleView_->setBackgroundColor(selectedColor_);
}

Color ColorWheelView::colorAt(Point p) const {
    const Point c = centerPt();
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Negating dy turns the view's upward y into the image's downward angle, so the same point
    // reads the same hue.
    double a = std::atan2(-dy, dx);
    if (a < 0) a += TWO_PI;
    const double rad = radius();
    // A view with no size: every point is the centre's colour.
    const double s = rad > 0 ? std::min(1.0, d / rad) : 0;
    return Color::fromHSB(a / TWO_PI, s, brightness_, 1);
}

void ColorWheelView::handle(const platform::MouseEvent& event) {
    const Color c = colorAt(convertFromWindow(event.locationInWindow));
    setSelectedColor(c);
    if (onColorChange) {
        auto report = onColorChange;  // the owner may replace it while it runs
        report(c);
    }
}

void ColorWheelView::mouseDown(const platform::MouseEvent& event) { handle(event); }
void ColorWheelView::mouseDragged(const platform::MouseEvent& event) { handle(event); }

}  // namespace controls
