#pragma once
// ColorWheelView: a round hue and saturation picker drawn at one brightness.
//
// A point of the wheel stands for an HSB colour with alpha 1: the hue from the
// angle about the centre (0 at three o'clock, growing clockwise as seen on the
// screen: 0.25 straight below, 0.5 to the left, 0.75 straight above), the
// saturation from the distance to the centre over the radius (at most 1), the
// brightness from `brightness`, the same for the whole wheel.
//
// The wheel is a pixel image computed when the view is made and whenever the
// brightness is set (never while drawing), set as the layer's contents and
// clipped to the circle; a small round handle (a subview) marks the selected
// colour. A press or drag anywhere in the view picks the colour under the
// pointer and reports it through onColorChange; nothing else reports.
// Main thread only.

#include "platform/ui/Color.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace controls {

// The colour a new wheel selects, as colour text.
inline constexpr const char* COLOR_WHEEL_INITIAL_HEX = "#34C759";
// Side of the handle marking the selected colour.
inline constexpr double COLOR_WHEEL_HANDLE_SIZE = 18;

class ColorWheelView : public platform::View {
public:
    explicit ColorWheelView(const platform::Rect& frame);

    // Called with the picked colour on every press in the view and on every
    // drag event that follows it (also when the colour did not change). The
    // owner's closure holds the owner weakly.
    std::function<void(const platform::Color&)> onColorChange;

    // The selected colour; setting it moves and colours the handle.
    const platform::Color& selectedColor() const { return selectedColor_; }
    void setSelectedColor(const platform::Color& color);

    // HSB brightness of the whole wheel, 0...1; every set recomputes the
    // wheel's image, also when the value does not change.
    double brightness() const { return brightness_; }
    void setBrightness(double brightness);

    // Half the smaller side of the bounds, and the bounds' centre.
    double radius() const;
    platform::Point centerPt() const;

    // brightness = the selected colour's HSB brightness.
    void syncBrightnessFromSelected();
    // Selects `color` and takes its brightness, without reporting it.
    void setColor(const platform::Color& color);
    // Computes the wheel's pixel image and makes it the layer's contents; a
    // view with an empty side keeps its contents.
    void regenerateImage();
    // Places the handle's centre on the selected colour's point and fills it
    // with that colour.
    void updateHandle();
    // The colour under a point of the view's coordinates.
    platform::Color colorAt(platform::Point p) const;
    // A press or drag: the colour under the event's place becomes the
    // selected colour and is reported.
    void handle(const platform::MouseEvent& event);

    void mouseDown(const platform::MouseEvent& event) override;
    void mouseDragged(const platform::MouseEvent& event) override;

    // The handle (for the owner's tests and snapshots; not to be changed).
    const platform::View& handleView() const { return *handleView_; }

private:
    platform::Color selectedColor_;
    double brightness_ = 1;
    std::shared_ptr<platform::View> handleView_;
};

}  // namespace controls
