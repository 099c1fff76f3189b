#pragma once
// Colour wells and the shared colour panel.
//
// A click on a well activates it (exclusively: the other wells let go) and
// brings up the shared colour panel with the well's colour; a click on the
// active well deactivates it. When the user picks a colour in the panel, the
// active well takes it and sends its action, then the panel tells its
// colour-changed observers (the platform's colour-changed notification).
// Setting colours in code sends nothing.
//
// The panel is our own: a hue/saturation wheel, a brightness slider and a
// swatch; no opacity control (showsAlpha is stored for callers that set it).

#include "platform/ui/Color.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class ColorWell : public Control {
public:
    explicit ColorWell(const Rect& frame = {});
    ~ColorWell() override;

    Color color() const { return color_; }
    void setColor(const Color& c);
    bool isActive() const { return active_; }
    // Activates the well: with `exclusive`, every other well is deactivated.
    // The shared panel shows this well's colour and comes to the front.
    virtual void activate(bool exclusive);
    void deactivate();

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    bool acceptsFirstMouse() const override { return true; }

    // The panel picked a colour while this well is active.
    void takeColorFromPanel(const Color& c);

private:
    Color color_ = Color::white();
    bool active_ = false;
};

enum class ColorPanelMode { Wheel };

class ColorPanel {
public:
    static ColorPanel& shared();
    // Whether the shared panel has been created (without creating it).
    static bool exists();

    Color color() const { return color_; }
    // Shows a colour (no observers are told).
    void setColor(const Color& c);
    bool showsAlpha() const { return showsAlpha_; }
    void setShowsAlpha(bool s) { showsAlpha_ = s; }
    ColorPanelMode mode() const { return ColorPanelMode::Wheel; }
    void setMode(ColorPanelMode) {}

    void orderFront();
    void close();
    bool isVisible() const;
    std::shared_ptr<Panel> window() const { return window_; }

    // The colour-changed notification.
    int addColorChangeObserver(std::function<void(const Color&)> fn);
    void removeColorChangeObserver(int id);

    // The user picked `c` (the wheel and the slider call this; tests too).
    void userPicked(const Color& c);

    // Wells register themselves; the active one takes picked colours.
    void registerWell(ColorWell* w);
    void unregisterWell(ColorWell* w);
    const std::vector<ColorWell*>& wells() const { return wells_; }

private:
    ColorPanel();
    void build();
    Color color_ = Color::white();
    bool showsAlpha_ = true;
    std::shared_ptr<Panel> window_;
    std::shared_ptr<View> wheel_;
    std::shared_ptr<Slider> brightness_;
    std::shared_ptr<View> swatch_;
    std::vector<ColorWell*> wells_;
    int nextObserver_ = 1;
    std::vector<std::pair<int, std::function<void(const Color&)>>> observers_;
};

}  // namespace platform
