#pragma once
// View: a rectangle of the user interface with the platform's bottom-left
// origin (not flipped). Views are owned by std::shared_ptr: a superview owns
// its subviews; create one with std::make_shared<MyView>(frame).
//
// Each view is backed by one QWidget (qtWidget()), which carries events,
// tooltips, cursors and focus. Frames are kept in doubles; only the widget
// geometry is rounded. When a view's height changes its children keep their
// distance from its BOTTOM edge (AppKit's non-flipped behaviour), subject to
// their autoresizing masks.
//
// Drawing order of one view: layer background (rounded by cornerRadius), the
// layer contents image, draw(ctx), the shadows of its visible subviews, the
// layer border; then the subviews on top, in order. With masksToBounds and a
// corner radius, the view and its subviews are clipped to the rounded shape.
//
// Subclassing:
//   - override draw(DrawContext&) to paint (bottom-left context over bounds());
//     call setNeedsDisplay() when what it paints changes;
//   - override the mouse virtuals to take events; the base versions pass the
//     event on to the superview (as AppKit's responder chain does), so a view
//     that does not override mouseDown lets its superview have the click. The
//     view that takes a mouseDown also gets the drags and the mouseUp;
//   - override viewDidMoveToWindow() / viewDidMoveToSuperview() to start or
//     stop timers, frameDidChange() to react to resizing.
// All of it runs on the main thread.

#include "platform/ui/Color.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QRegion;
class QWidget;

namespace platform {

class DrawContext;
class Window;      // the windows layer (Window.h) defines it
class ViewWidget;  // the QWidget behind a view (QtBridge.h)

// Autoresizing mask bits: what of a subview stretches when its superview's
// size changes. Flexible "min X" is the left margin, "min Y" the BOTTOM
// margin, "max Y" the top margin. With none set, the view keeps its size and
// its distance from the superview's left and bottom edges.
enum AutoresizingMask : unsigned {
    RESIZE_NONE = 0,
    RESIZE_MIN_X_MARGIN = 1u << 0,
    RESIZE_WIDTH = 1u << 1,
    RESIZE_MAX_X_MARGIN = 1u << 2,
    RESIZE_MIN_Y_MARGIN = 1u << 3,
    RESIZE_HEIGHT = 1u << 4,
    RESIZE_MAX_Y_MARGIN = 1u << 5,
    RESIZE_WIDTH_AND_HEIGHT = RESIZE_WIDTH | RESIZE_HEIGHT,
};

// The layer-style look of a view, as plain readable properties. Defaults
// follow the layer model: no background, no border (its colour black when a
// width is set without colour), shadow black with radius 3, offset (0, -3)
// and opacity 0 (so no shadow until an opacity is set).
struct LayerStyle {
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    bool masksToBounds = false;
    std::optional<Color> shadowColor;
    double shadowRadius = 3;
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    // Image stretched over the bounds, above the background.
    Image contents;
};

// Where addSubview puts a view relative to a sibling.
enum class Ordering { Above, Below };

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // ---- Frame and bounds ------------------------------------------------
    // The frame is in the superview's coordinates; bounds are (0, 0, size).
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& f);
    void setFrameOrigin(Point p);
    void setFrameSize(Size s);
    Rect bounds() const { return {0, 0, frame_.size.width, frame_.size.height}; }

    // ---- Hierarchy ------------------------------------------------------
    // The superview (not owning; cleared when it goes away). Null for a root.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds `v` on top of the other subviews (removing it from its old
    // superview first). Adding a view to itself or an ancestor is ignored.
    void addSubview(std::shared_ptr<View> v);
    // Adds `v` just above or below `sibling` (on top / at the bottom when the
    // sibling is null or not a subview).
    void addSubview(std::shared_ptr<View> v, Ordering where, const View* sibling);
    void removeFromSuperview();
    // Removes every subview at once (cheap: the panels rebuild this way).
    void removeAllSubviews();
    bool isDescendantOf(const View* ancestor) const;   // true for itself
    // First view with `tag` in this view's tree (itself included), depth first.
    View* viewWithTag(int tag);
    // A strong reference to this view (valid only for shared-owned views).
    std::shared_ptr<View> sharedFromThis() { return shared_from_this(); }

    // ---- Window -----------------------------------------------------------
    // The window showing this view (through its root view), or null.
    Window* window() const;
    // The top of this view's tree (itself when it has no superview).
    View* rootView();
    // For the windows layer: marks this root view as the content view of
    // `w` (null to detach). Calls viewDidMoveToWindow on the whole tree.
    void setHostWindow(Window* w);
    // Hooks. viewDidMoveToWindow runs after window() changed (also to null);
    // viewDidMoveToSuperview after superview() changed.
    virtual void viewDidMoveToWindow() {}
    virtual void viewDidMoveToSuperview() {}
    // After the frame changed (origin or size).
    virtual void frameDidChange(const Rect& oldFrame) {}

    // ---- Appearance ---------------------------------------------------------
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    bool isHiddenOrHasHiddenAncestor() const;
    double alpha() const { return alpha_; }
    void setAlpha(double a);              // 0...1, multiplies into the subtree
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(const std::string& t);   // empty: none
    // What a screen reader calls the view (an image-only button's image
    // description); empty: nothing of its own.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::string& label);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool b) { autoresizesSubviews_ = b; }
    // Applies the subviews' autoresizing masks after a size change. Override
    // to lay out by hand.
    virtual void resizeSubviews(Size oldSize);

    // ---- Layer-style properties (painted by the layer) ---------------------
    // Setting a property to the value it has asks for no repaint.
    const LayerStyle& layer() const { return layer_; }
    void setLayer(const LayerStyle& s);
    void setBackgroundColor(std::optional<Color> c);
    void setCornerRadius(double r);
    void setBorderWidth(double w);
    void setBorderColor(std::optional<Color> c);
    void setMasksToBounds(bool m);
    void setShadowColor(std::optional<Color> c);
    void setShadowRadius(double r);
    void setShadowOffset(Size s);
    void setShadowOpacity(double o);
    void setLayerContents(const Image& img);
    std::optional<Color> backgroundColor() const { return layer_.backgroundColor; }
    double cornerRadius() const { return layer_.cornerRadius; }
    double borderWidth() const { return layer_.borderWidth; }
    std::optional<Color> borderColor() const { return layer_.borderColor; }
    bool masksToBounds() const { return layer_.masksToBounds; }
    std::optional<Color> shadowColor() const { return layer_.shadowColor; }
    double shadowRadius() const { return layer_.shadowRadius; }
    Size shadowOffset() const { return layer_.shadowOffset; }
    double shadowOpacity() const { return layer_.shadowOpacity; }

    // ---- Display ------------------------------------------------------------
    // Asks for a repaint on the next turn of the event loop.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Paints now if a repaint is pending (tests, snapshots).
    void displayIfNeeded();
    // Override to paint the view's content; ctx covers bounds(), bottom-left.
    virtual void draw(DrawContext& ctx) {}

    // ---- Coordinate conversion (all bottom-left) -----------------------------
    // `from`/`to` null means window coordinates. Views in different windows
    // convert through the screen.
    Point convert(Point p, const View* from) const;
    Point convertTo(Point p, const View* to) const;
    Rect convert(const Rect& r, const View* from) const;
    Rect convertTo(const Rect& r, const View* to) const;
    Point convertToWindow(Point p) const { return convertTo(p, nullptr); }
    Point convertFromWindow(Point p) const { return convert(p, nullptr); }
    Rect convertToWindow(const Rect& r) const { return convertTo(r, nullptr); }
    Rect convertFromWindow(const Rect& r) const { return convert(r, nullptr); }
    // Screen coordinates: bottom-left of the primary screen, y up. Uses where
    // the backing widgets are on screen (meaningful once shown).
    Point convertToScreen(Point p) const;
    Point convertFromScreen(Point p) const;
    Rect convertToScreen(const Rect& r) const;
    Rect convertFromScreen(const Rect& r) const;

    // ---- Hit testing and mouse events -------------------------------------------
    // The deepest visible, mouse-taking view under `p` (given in the
    // SUPERVIEW's coordinates, as AppKit does), or null. Later subviews win.
    virtual View* hitTest(Point pointInSuperview);
    // A view that ignores mouse events (and its subtree) lets clicks fall
    // through to what lies below it.
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool b);

    virtual void mouseDown(const MouseEvent& e);
    virtual void mouseUp(const MouseEvent& e);
    virtual void mouseDragged(const MouseEvent& e);
    virtual void mouseMoved(const MouseEvent& e);
    virtual void rightMouseDown(const MouseEvent& e);
    virtual void rightMouseUp(const MouseEvent& e);
    virtual void scrollWheel(const MouseEvent& e);
    // Tracking-area events (no passing on).
    virtual void mouseEntered(const MouseEvent& e) {}
    virtual void mouseExited(const MouseEvent& e) {}
    // Whether a click that activates the window is also delivered. Our
    // windows deliver it anyway on Linux; the windows layer may consult it.
    virtual bool acceptsFirstMouse() const { return false; }

    // Tracking areas: rect in view coordinates (ignored with
    // TRACK_IN_VISIBLE_RECT, which follows bounds()). Returns an id.
    int addTrackingArea(const Rect& r, unsigned options, int tag = 0);
    void removeTrackingArea(int id);
    void removeAllTrackingAreas();
    bool hasTrackingAreas() const { return !tracking_.empty(); }
    // Called after the frame changes and when the view enters a tree;
    // override to re-add sub-rect areas (areas of the whole bounds should use
    // TRACK_IN_VISIBLE_RECT instead).
    virtual void updateTrackingAreas() {}
    // Whether the pointer is inside the area with `id` (last known).
    bool isPointerInside(int trackingId) const;

    // Cursor rects: rebuilt by resetCursorRects() (override it and call
    // addCursorRect) after every frame change and when entering a tree.
    virtual void resetCursorRects() {}
    void addCursorRect(const Rect& r, Cursor c);
    void discardCursorRects();
    // The cursor this view shows at `p` (view coordinates).
    Cursor cursorAt(Point p) const;
    // Re-runs resetCursorRects now (after state that changes it).
    void invalidateCursorRects();

    // ---- Snapshots ----------------------------------------------------------------
    // The view and its subviews rendered into an image of its bounds (or of
    // the part `r` of them), as they look now.
    Image snapshot() const;
    Image snapshot(const Rect& r) const;

    // ---- Qt access (platform layer only) ------------------------------------------
    QWidget* qtWidget() const;
    // Puts a Qt widget (a line edit, text view, ...) inside this view, filling
    // its bounds and lying below its subviews. The view's widget owns it.
    void setContentWidget(QWidget* w);
    QWidget* contentWidget() const;

private:
    friend class ViewWidget;
    struct Tracking {
        int id;
        Rect rect;
        unsigned options;
        int tag;
        bool inside;
    };
    struct CursorRect {
        Rect rect;
        Cursor cursor;
    };

    void placeWidget();
    void replaceChildren();
    void attachChild(const std::shared_ptr<View>& v, Ordering where, const View* sibling);
    void detachFromSuperviewQuietly();
    void windowChanged();
    void afterGeometryChange();
    double effectiveAlpha() const;
    void applyCursor(Point p);
    void updateTracking(Point p, bool inWidget, const MouseEvent& base);
    void updateMask();
    void shadowNeedsDisplay(const LayerStyle& before);
    void paintWidget(const QRegion& dirty);
    Point pointFromQt(double qx, double qy) const;
    void passOn() { passed_ = true; }

    Rect frame_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    Window* hostWindow_ = nullptr;
    ViewWidget* widget_ = nullptr;
    QWidget* content_ = nullptr;
    bool hidden_ = false;
    double alpha_ = 1.0;
    std::string toolTip_;
    std::string accessibilityLabel_;
    int tag_ = 0;
    unsigned autoresizingMask_ = RESIZE_NONE;
    bool autoresizesSubviews_ = true;
    LayerStyle layer_;
    bool needsDisplay_ = false;
    bool ignoresMouse_ = false;
    bool passed_ = false;
    int nextTrackingId_ = 1;
    std::vector<Tracking> tracking_;
    std::vector<CursorRect> cursorRects_;
    std::optional<Cursor> shownCursor_;
};

}  // namespace platform
