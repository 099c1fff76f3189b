#pragma once
// The status item: one button in the desktop's status area with an image left
// of an (attributed) title, a tooltip, a highlight while its popover is open
// and an action on left and right mouse-down.
//
// Linux has no common menu bar to put it in, so on a real display the item
// is a small always-on-top strip of its own at the top right of the primary
// screen, sized to its content. Offscreen it is the same window, never shown.

#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

#include <memory>
#include <vector>

namespace platform {

class StatusItem;

class StatusBarButton : public Button {
public:
    explicit StatusBarButton(const Rect& frame = {});
    StatusItem* statusItem() const { return item_; }

protected:
    void contentDidChange() override;

private:
    friend class StatusItem;
    StatusItem* item_ = nullptr;
};

constexpr double STATUS_ITEM_VARIABLE_LENGTH = -1;
constexpr double STATUS_ITEM_SQUARE_LENGTH = -2;

class StatusItem : public std::enable_shared_from_this<StatusItem> {
public:
    explicit StatusItem(double length);
    ~StatusItem();

    std::shared_ptr<StatusBarButton> button() const { return button_; }
    double length() const { return length_; }
    void setLength(double l);
    // The strip's window (its frame is in screen coordinates).
    std::shared_ptr<Window> window() const { return window_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v);

    // Width the button needs: its content plus padding (at least square).
    double fittingWidth() const;
    // Re-measures and re-places the strip (after the button's content changed).
    void relayout();

private:
    std::shared_ptr<Window> window_;
    std::shared_ptr<StatusBarButton> button_;
    double length_;
    bool visible_ = true;
};

class StatusBar {
public:
    static StatusBar& system();
    // Height of the status area.
    static constexpr double THICKNESS = 24;
    std::shared_ptr<StatusItem> statusItem(double length = STATUS_ITEM_VARIABLE_LENGTH);
    void removeStatusItem(const std::shared_ptr<StatusItem>& item);
    // Lays the items out from the right edge of the primary screen leftwards,
    // each no wider than the room left on the screen.
    void layout();
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<StatusItem>> items_;
};

}  // namespace platform
