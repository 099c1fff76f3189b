#pragma once
// Controls: views with an action, enabled state, tooltip (View::setToolTip)
// and a value. The action is a closure (capture the target weakly) sent
// through the application when the USER acts; setting a value in code never
// sends it. Actions come in two shapes: no arguments, or the sender.
//
// Button, Switch, Slider, Stepper, PopUpButton, SegmentedControl, ImageView
// and Box (separator) live here; text fields and text views in Fields.h,
// colour wells in ColorWell.h.

#include "platform/ui/Color.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ControlSize { Regular, Small, Mini };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = {});

    void setAction(std::function<void()> action);
    void setAction(Action action);
    bool hasAction() const { return bool(action_); }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);

    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize s);

    // The font of the control's own text (system 13; 11 small; 9 mini until set).
    const Font& font() const { return font_; }
    virtual void setFont(const Font& f);

    TextAlignment alignment() const { return alignment_; }
    virtual void setAlignment(TextAlignment a);

    // The numeric value (its meaning depends on the control).
    virtual double doubleValue() const { return 0; }
    virtual void setDoubleValue(double) {}
    int intValue() const;
    void setIntValue(int v) { setDoubleValue(v); }

    // Sends the action now, as a user gesture would. False without one or
    // while disabled.
    bool sendAction();

protected:
    Action action_;
    bool enabled_ = true;
    ControlSize controlSize_ = ControlSize::Regular;
    Font font_;
    bool fontSet_ = false;
    TextAlignment alignment_ = TextAlignment::Natural;
};

// ---- Button ------------------------------------------------------------------

enum class BezelStyle { Rounded, Push = Rounded, Circular, RegularSquare, Inline };
enum class ImagePosition { NoImage, ImageOnly, ImageLeft, ImageRight, ImageBelow, ImageAbove, ImageOverlaps };
enum class ImageScaling { ProportionallyDown, AxesIndependently, None, ProportionallyUpOrDown };

class Button : public Control {
public:
    explicit Button(const Rect& frame = {});
    static std::shared_ptr<Button> make(const Rect& frame, const std::string& title, std::function<void()> action = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    // When not empty it is shown instead of the title.
    const AttributedString& attributedTitle() const { return attributedTitle_; }
    void setAttributedTitle(const AttributedString& t);

    const Image& image() const { return image_; }
    void setImage(const Image& img);
    ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(ImagePosition p);
    ImageScaling imageScaling() const { return imageScaling_; }
    void setImageScaling(ImageScaling s);
    // Tint of template images and of the plain title (label colour when unset).
    std::optional<Color> contentTintColor() const { return contentTint_; }
    void setContentTintColor(std::optional<Color> c);

    BezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(BezelStyle s);
    bool isBordered() const { return bordered_; }
    void setBordered(bool b);  // false: no bezel (a "borderless" button)
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool t);  // draws nothing, still clickable
    std::optional<Color> bezelColor() const { return bezelColor_; }
    void setBezelColor(std::optional<Color> c);

    // "\r": the window's Return key presses this button, unless a text field
    // that consumes Return has the focus.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& k) { keyEquivalent_ = k; }

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);

    // Which mouse events send the action: EVENT_MASK_LEFT_MOUSE_UP (the
    // default: a click released inside), or mouse-downs.
    static constexpr unsigned EVENT_MASK_LEFT_MOUSE_UP = 1u << 2;
    void sendActionOn(unsigned mask) { sendOn_ = mask; }
    unsigned sendActionMask() const { return sendOn_; }

    // As a click: highlight, send the action.
    void performClick();

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    void mouseDragged(const MouseEvent& e) override;
    void mouseUp(const MouseEvent& e) override;
    void rightMouseDown(const MouseEvent& e) override;
    bool acceptsFirstMouse() const override { return true; }

    // The natural size of the content (image and title), without bezel.
    Size contentSize() const;

protected:
    // After the title, attributed title, image or image position changed.
    virtual void contentDidChange() {}
    // Draws image and title inside `r` (used by subclasses too). Side by side,
    // a title longer than the room the image leaves is cut at its end ("…").
    void drawContent(DrawContext& ctx, const Rect& r);
    AttributedString shownTitle() const;

    std::string title_;
    AttributedString attributedTitle_;
    Image image_;
    ImagePosition imagePosition_ = ImagePosition::NoImage;
    bool imagePositionSet_ = false;
    ImageScaling imageScaling_ = ImageScaling::ProportionallyDown;
    std::optional<Color> contentTint_;
    BezelStyle bezelStyle_ = BezelStyle::Rounded;
    bool bordered_ = true;
    bool transparent_ = false;
    std::optional<Color> bezelColor_;
    std::string keyEquivalent_;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool pressedInside_ = false;
    unsigned sendOn_ = EVENT_MASK_LEFT_MOUSE_UP;
};

// ---- Switch ------------------------------------------------------------------

class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});
    bool isOn() const { return on_; }
    void setOn(bool on);
    double doubleValue() const override { return on_ ? 1 : 0; }
    void setDoubleValue(double v) override { setOn(v != 0); }

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    bool acceptsFirstMouse() const override { return true; }

private:
    bool on_ = false;
};

// ---- Slider ------------------------------------------------------------------

enum class TickMarkPosition { Below, Above };

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});
    static std::shared_ptr<Slider> make(const Rect& frame, double minValue, double maxValue, double value);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double v);
    void setMaxValue(double v);
    double doubleValue() const override { return value_; }
    void setDoubleValue(double v) override;  // limited to min...max

    int numberOfTickMarks() const { return ticks_; }
    void setNumberOfTickMarks(int n);
    TickMarkPosition tickMarkPosition() const { return tickPos_; }
    void setTickMarkPosition(TickMarkPosition p);
    bool allowsTickMarkValuesOnly() const { return ticksOnly_; }
    void setAllowsTickMarkValuesOnly(bool b) { ticksOnly_ = b; }
    double tickMarkValue(int index) const;
    double closestTickMarkValue(double v) const;

    // Continuous (the default): the action goes with every change while
    // dragging (the moves of one turn of the event loop count as one, at the
    // last of them). Otherwise once, when the knob is released.
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }

    // Where the knob's centre lies for a value, and the value at an x.
    double knobCenterX(double value) const;
    double valueAtX(double x) const;

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    void mouseDragged(const MouseEvent& e) override;
    void mouseUp(const MouseEvent& e) override;
    bool acceptsFirstMouse() const override { return true; }

private:
    void userMoveTo(double x);
    void takePendingDrag();
    double knobRadius() const;
    double trackInset() const;
    double min_ = 0, max_ = 1, value_ = 0;
    int ticks_ = 0;
    TickMarkPosition tickPos_ = TickMarkPosition::Below;
    bool ticksOnly_ = false;
    bool continuous_ = true;
    bool dragging_ = false;
    bool changedWhileDragging_ = false;
    std::optional<double> pendingX_;   // the last move not yet taken
    bool dragStepQueued_ = false;
};

// ---- Stepper -----------------------------------------------------------------

class Stepper : public Control {
public:
    explicit Stepper(const Rect& frame = {});
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double v) { min_ = v; setDoubleValue(value_); }
    void setMaxValue(double v) { max_ = v; setDoubleValue(value_); }
    double increment() const { return increment_; }
    void setIncrement(double v) { increment_ = v; }
    bool valueWraps() const { return wraps_; }
    void setValueWraps(bool w) { wraps_ = w; }
    bool autorepeat() const { return autorepeat_; }
    void setAutorepeat(bool a) { autorepeat_ = a; }
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }
    double doubleValue() const override { return value_; }
    void setDoubleValue(double v) override;

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    void mouseUp(const MouseEvent& e) override;

private:
    void step(int dir);
    double min_ = 0, max_ = 59, increment_ = 1, value_ = 0;
    bool wraps_ = false, autorepeat_ = true, continuous_ = true;
    int pressed_ = 0;  // +1 up, -1 down
    TimerRef repeat_;
};

// ---- Pop-up button -------------------------------------------------------------

struct MenuItem {
    std::string title;
    int tag = 0;
    std::optional<AttributedString> attributedTitle;
    std::string representedObject;
    bool separator = false;
    bool enabled = true;
};

class PopUpButton : public Control {
public:
    explicit PopUpButton(const Rect& frame = {}, bool pullsDown = false);

    bool pullsDown() const { return pullsDown_; }
    void setPullsDown(bool p) { pullsDown_ = p; }

    // Adding a title that is already there removes the earlier item first.
    void addItem(const std::string& title);
    void addItems(const std::vector<std::string>& titles);
    void insertItem(const std::string& title, int index);
    void addSeparator();
    void removeItem(int index);
    void removeAllItems();
    int numberOfItems() const { return int(items_.size()); }
    std::vector<std::string> itemTitles() const;
    const std::vector<MenuItem>& items() const { return items_; }
    MenuItem* item(int index);
    MenuItem* lastItem();
    int indexOfItem(const std::string& title) const;  // -1 when none
    int indexOfItemWithTag(int tag) const;

    // -1 selects nothing.
    void selectItem(int index);
    // False (selection unchanged) when no item has the title.
    bool selectItemWithTitle(const std::string& title);
    // False and nothing selected when no item has the tag.
    bool selectItemWithTag(int tag);
    int indexOfSelectedItem() const { return selected_; }
    const MenuItem* selectedItem() const;
    std::string titleOfSelectedItem() const;  // "" when none
    int selectedTag() const;                  // -1 when none
    double doubleValue() const override { return selected_; }
    void setDoubleValue(double v) override { selectItem(int(v)); }

    // The user's choice from the menu: selects and sends the action (what
    // the menu does; tests call it to stand in for a pick).
    void userSelect(int index);
    bool isMenuOpen() const { return menuOpen_; }
    void closeMenu();

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    bool acceptsFirstMouse() const override { return true; }
    ~PopUpButton() override;

private:
    void openMenu();
    bool pullsDown_;
    std::vector<MenuItem> items_;
    int selected_ = -1;
    bool menuOpen_ = false;
    void* menu_ = nullptr;  // the QMenu while open
};

// ---- Segmented control ------------------------------------------------------------

class SegmentedControl : public Control {
public:
    explicit SegmentedControl(const Rect& frame = {});
    static std::shared_ptr<SegmentedControl> make(const Rect& frame, const std::vector<std::string>& labels);

    int segmentCount() const { return int(labels_.size()); }
    void setSegmentCount(int n);
    void setLabel(const std::string& label, int segment);
    std::string label(int segment) const;
    using View::setToolTip;
    using View::toolTip;
    void setToolTip(const std::string& tip, int segment);
    std::string toolTip(int segment) const;
    int selectedSegment() const { return selected_; }
    void setSelectedSegment(int s);  // -1: none
    double doubleValue() const override { return selected_; }
    void setDoubleValue(double v) override { setSelectedSegment(int(v)); }
    // The segment under an x in the control (-1 outside).
    int segmentAt(double x) const;
    Rect segmentRect(int segment) const;

    void draw(DrawContext& ctx) override;
    void mouseDown(const MouseEvent& e) override;
    void mouseMoved(const MouseEvent& e) override;
    void mouseExited(const MouseEvent& e) override;
    void viewDidMoveToWindow() override;
    bool acceptsFirstMouse() const override { return true; }

private:
    std::vector<std::string> labels_;
    std::vector<std::string> tips_;
    int selected_ = -1;
    int trackingId_ = 0;
};

// ---- Image view and box ----------------------------------------------------------------

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    const Image& image() const { return image_; }
    void setImage(const Image& img);
    ImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(ImageScaling s);
    // Tints template images (the label colour when unset).
    std::optional<Color> contentTintColor() const { return tint_; }
    void setContentTintColor(std::optional<Color> c);
    // Where the image is drawn within the bounds (centred).
    Rect imageRect() const;
    void draw(DrawContext& ctx) override;

private:
    Image image_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
    std::optional<Color> tint_;
};

enum class BoxType { Primary, Separator, Custom };

// A box; as a separator it draws a one-point line along its longer side.
class Box : public View {
public:
    explicit Box(const Rect& frame = {}, BoxType type = BoxType::Separator);
    BoxType boxType() const { return type_; }
    void setBoxType(BoxType t);
    void draw(DrawContext& ctx) override;

private:
    BoxType type_;
};

// Presses the enabled, visible button of the tree under `root` whose key
// equivalent is `key` (the Return key of a window). False when none.
bool performKeyEquivalent(View& root, const std::string& key);

}  // namespace platform
