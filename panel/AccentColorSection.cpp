// The accent colour: the colour row of the middle column (label and swatch)
// and, after a click on the swatch, the colour box under it with the wheel,
// the brightness slider, the colour text and "完成". Every change made in the
// box is saved at once and repaints the status item and the swatch without a
// rebuild; opening and closing the box rebuilds the panel and resizes the
// popover.

#include "panel/PopoverView.h"
#include "panel/SectionKit.h"

#include "controls/ColorWheelView.h"
#include "core/ColorText.h"
#include "platform/ui/Application.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>

namespace panel {

using platform::Color;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

namespace {

// The colour box: its height and the gap above it.
constexpr double COLOR_BOX_HEIGHT = 196;
constexpr double COLOR_BOX_GAP = 8;
constexpr double COLOR_WHEEL_SIDE = 112;

}  // namespace

void PopoverView::buildColorRow(BuildGeometry& g, const core::AppState& state) {
    const double x = g.colX(1);
    addSubview(makeLabel("🎨 顶部菜单图标颜色", Rect{x, g.midY, 140, 20}, platform::Font::system(12, platform::FontWeight::Semibold)));

    // Centred in the part of the column right of 142.
    const double sw = std::max(40.0, g.colW - 158);
    const Rect swatchFrame{x + 142 + (g.colW - 142 - sw) / 2, g.midY, sw, 20};
    auto swatch = std::make_shared<platform::View>(swatchFrame);
    swatch->setCornerRadius(10);
    swatch->setBackgroundColor(state.c());
    swatch->setBorderWidth(0.5);
    swatch->setBorderColor(systemColor(SystemColor::Separator));
    addSubview(swatch);
    colorSwatch = swatch;

    auto toggle = std::make_shared<platform::Button>(swatchFrame);
    toggle->setTransparent(true);
    toggle->setTitle("");
    toggle->setAction(action(&PopoverView::toggleColorWheel));
    addSubview(toggle);

    g.midY -= 20;
}

void PopoverView::buildColorBox(BuildGeometry& g, const core::AppState& state) {
    const double colW = g.colW;
    auto box = std::make_shared<platform::View>(
        Rect{g.colX(1), g.midY - COLOR_BOX_GAP - COLOR_BOX_HEIGHT, colW, COLOR_BOX_HEIGHT});
    box->setCornerRadius(10);
    box->setBackgroundColor(systemColor(SystemColor::ControlBackground));
    box->setBorderWidth(1);
    box->setBorderColor(systemColor(SystemColor::Separator));

    std::weak_ptr<PopoverView> weak = std::static_pointer_cast<PopoverView>(sharedFromThis());
    const Color accent = state.c();

    auto wheel = std::make_shared<controls::ColorWheelView>(
        Rect{(colW - COLOR_WHEEL_SIDE) / 2, 76, COLOR_WHEEL_SIDE, COLOR_WHEEL_SIDE});
    wheel->setColor(accent);
    wheel->onColorChange = [weak](const Color& c) {
        auto self = weak.lock();
        if (!self) return;
        self->applyColorToIconOnly(c);
        if (self->colorHexField) self->colorHexField->setStringValue(core::hexString(c));
        if (self->colorBrightnessSlider) self->colorBrightnessSlider->setDoubleValue(brightnessFrom(c));
    };
    box->addSubview(wheel);
    colorWheel = wheel;

    box->addSubview(makeLabel("亮度", Rect{10, 62, 40, 12}, platform::Font::system(10), systemColor(SystemColor::SecondaryLabel)));

    auto slider = platform::Slider::make(Rect{10, 44, colW - 20, 18}, 0, 1, brightnessFrom(accent));
    slider->setAction([weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->colorBrightnessChanged(static_cast<platform::Slider&>(sender));
    });
    box->addSubview(slider);
    colorBrightnessSlider = slider;

    auto field = std::make_shared<platform::TextField>(Rect{10, 8, colW - 70, 22});
    field->setStringValue(state.accentColorHex);
    field->setFont(platform::Font::monospacedSystem(11, platform::FontWeight::Regular));
    // Return (which the field then keeps from the window's default button)
    // and the end of editing both apply the text.
    field->setAction([weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->colorHexEntered(static_cast<platform::TextField&>(sender));
    });
    field->onEndEditing = [weak](platform::TextField& sender) {
        if (auto self = weak.lock()) self->colorHexEntered(sender);
    };
    box->addSubview(field);
    colorHexField = field;

    auto done = std::make_shared<platform::Button>(Rect{colW - 56, 6, 46, 22});
    done->setBezelStyle(platform::BezelStyle::Rounded);
    done->setControlSize(platform::ControlSize::Small);
    done->setTitle("完成");
    done->setAction(action(&PopoverView::collapseColorWheel));
    box->addSubview(done);

    addSubview(box);
    g.midY -= COLOR_BOX_GAP + COLOR_BOX_HEIGHT;
}

void PopoverView::toggleColorWheel() {
    colorWheelVisible = !colorWheelVisible;
    relayoutWithSizeChange();
}

void PopoverView::collapseColorWheel() {
    colorWheelVisible = false;
    relayoutWithSizeChange();
}

void PopoverView::relayoutWithSizeChange() {
    core::PopoverController& c = controller();
    // The natural height, so closing the box can shrink the panel.
    lockedHeight.reset();
    build();
    c.syncPopoverSize();
    lockedHeight = frame().height();
}

void PopoverView::applyColorToIconOnly(const Color& color) {
    core::PopoverController& c = controller();
    c.state.accentColorHex = core::hexString(color);
    c.state.save();
    c.refreshUI();
    if (colorSwatch) colorSwatch->setBackgroundColor(color);
}

void PopoverView::colorBrightnessChanged(platform::Slider& slider) {
    if (!colorWheel) return;
    const double v = slider.doubleValue();
    colorWheel->setBrightness(v);
    // The pick keeps its hue and saturation and takes the new brightness.
    const platform::HSB hsb = colorWheel->selectedColor().hsb();
    const Color c = Color::fromHSB(hsb.hue, hsb.saturation, v, 1);
    colorWheel->setSelectedColor(c);
    applyColorToIconOnly(c);
    if (colorHexField) colorHexField->setStringValue(core::hexString(c));
}

void PopoverView::colorHexEntered(platform::TextField& field) {
    const std::string current = controller().state.accentColorHex;
    const std::string typed = field.stringValue();
    const std::optional<Color> parsed = core::colorFromHex(typed);
    if (!parsed) {
        // Not a colour text: nothing changes; the field shows the colour in
        // effect again. (Once restored, a second call for the same edit is quiet.)
        if (typed != current) platform::Application::shared().beep();
        field.setStringValue(current);
        return;
    }
    const std::string hex = core::hexString(*parsed);
    field.setStringValue(hex);
    if (hex == current) return;
    applyColorToIconOnly(*parsed);
    if (colorWheel) colorWheel->setColor(*parsed);
    if (colorBrightnessSlider) colorBrightnessSlider->setDoubleValue(brightnessFrom(*parsed));
}

}  // namespace panel
