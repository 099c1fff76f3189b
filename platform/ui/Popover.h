#pragma once
// A popover: a content view shown in a frameless top-level window of ours
// (not a Qt popup: the application's own rules decide when it closes),
// placed next to a rect of a positioning view, typically below the status
// button.
//
// Behaviours: application-defined never closes by itself; transient closes
// when the application is deactivated; semi-transient closes on a mouse-down
// in the positioning view's window outside the positioning view. Clicks
// elsewhere in the application are the application's business (its event
// monitors), as they are for a transient popover.

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>

namespace platform {

enum class PopoverBehavior { ApplicationDefined, Transient, Semitransient };
// Edges of a rect (bottom-left space): MinY is the bottom edge.
enum class RectEdge { MinX, MinY, MaxX, MaxY };

class Popover;

class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    // Asked by performClose (not by close): false keeps it open.
    virtual bool popoverShouldClose(Popover&) { return true; }
    virtual void popoverDidShow(Popover&) {}
    virtual void popoverWillClose(Popover&) {}
    // After it closed, for any reason.
    virtual void popoverDidClose(Popover&) {}
};

class Popover : public std::enable_shared_from_this<Popover> {
public:
    Popover();
    ~Popover();

    std::shared_ptr<View> contentView() const { return content_; }
    void setContentView(std::shared_ptr<View> v);
    Size contentSize() const { return contentSize_; }
    // While shown, the window follows and keeps its top edge.
    void setContentSize(Size s);

    PopoverBehavior behavior() const { return behavior_; }
    void setBehavior(PopoverBehavior b) { behavior_ = b; }
    bool animates() const { return animates_; }
    void setAnimates(bool a) { animates_ = a; }

    // Shows the popover next to `rect` (in `view`'s coordinates), on the
    // preferred edge, kept on the screen. Showing a shown popover moves it.
    void show(const Rect& rect, View& view, RectEdge preferredEdge = RectEdge::MinY);
    bool isShown() const { return shown_; }
    // Closes without asking the delegate. The content view leaves the
    // window until the next show.
    void close();
    // Closes unless the delegate's popoverShouldClose says no.
    void performClose();

    // The popover's window (created on first show; null before).
    std::shared_ptr<Window> window() const { return window_; }

    // Held weakly.
    void setDelegate(std::weak_ptr<PopoverDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PopoverDelegate> delegate() const { return delegate_.lock(); }

    // The gap between the positioning rect and the popover.
    static constexpr double GAP = 2;

private:
    void ensureWindow();
    void layoutContent();
    void onActivation(bool active);

    std::shared_ptr<View> content_;
    Size contentSize_;
    PopoverBehavior behavior_ = PopoverBehavior::ApplicationDefined;
    bool animates_ = true;
    bool shown_ = false;
    std::shared_ptr<Window> window_;
    std::weak_ptr<PopoverDelegate> delegate_;
    std::weak_ptr<View> positioningView_;
    int activationObserver_ = 0;
    int monitor_ = 0;
};

}  // namespace platform
