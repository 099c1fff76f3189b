#pragma once
// Windows and panels: a top-level Qt widget holding one content view. Frames
// are in bottom-left SCREEN coordinates (Screen.h). Window decorations, where
// the window manager draws them, lie outside the frame: frame == content rect.
//
// Levels are integers (higher is in front). Qt knows only "stays on top", so
// every window above the normal level stays on top, and among our own windows
// the higher level is raised over the lower whenever one is ordered front.
// Collection behaviour is stored; "all spaces" is honoured for borderless
// windows by bypassing the window manager (best effort on Linux).
//
// Create with std::make_shared<Window>(contentRect, styleMask) (or Panel, or a
// subclass overriding canBecomeKey/canBecomeMain).

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class View;
class WindowHost;

enum WindowStyle : unsigned {
    WINDOW_STYLE_BORDERLESS = 0,
    WINDOW_STYLE_TITLED = 1u << 0,
    WINDOW_STYLE_CLOSABLE = 1u << 1,
    WINDOW_STYLE_MINIATURIZABLE = 1u << 2,
    WINDOW_STYLE_RESIZABLE = 1u << 3,
};

// Window levels.
constexpr int WINDOW_LEVEL_NORMAL = 0;
constexpr int WINDOW_LEVEL_FLOATING = 3;
constexpr int WINDOW_LEVEL_MODAL_PANEL = 8;
constexpr int WINDOW_LEVEL_STATUS = 25;
constexpr int WINDOW_LEVEL_POP_UP_MENU = 101;
constexpr int WINDOW_LEVEL_SCREEN_SAVER = 1000;
constexpr int WINDOW_LEVEL_MAXIMUM = 2147483631;  // the highest level there is

// Collection behaviour bits.
enum WindowCollectionBehavior : unsigned {
    COLLECTION_DEFAULT = 0,
    COLLECTION_CAN_JOIN_ALL_SPACES = 1u << 0,
    COLLECTION_MOVE_TO_ACTIVE_SPACE = 1u << 1,
    COLLECTION_STATIONARY = 1u << 4,
    COLLECTION_IGNORES_CYCLE = 1u << 6,
    COLLECTION_FULL_SCREEN_AUXILIARY = 1u << 8,
};

class Window;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    // The user pressed the close button (or performClose was called): false keeps it open.
    virtual bool windowShouldClose(Window&) { return true; }
    // Before a window closes, for any reason.
    virtual void windowWillClose(Window&) {}
    virtual void windowDidBecomeKey(Window&) {}
    virtual void windowDidResignKey(Window&) {}
};

class Window : public std::enable_shared_from_this<Window> {
public:
    Window(const Rect& contentRect, unsigned styleMask);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    unsigned styleMask() const { return styleMask_; }
    void setStyleMask(unsigned m);
    virtual bool isPanel() const { return false; }

    // Borderless windows cannot become key or main unless a subclass says so.
    virtual bool canBecomeKey() const;
    virtual bool canBecomeMain() const;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);

    // ---- Frame (screen coordinates) -------------------------------------
    Rect frame() const { return frame_; }
    void setFrame(const Rect& f, bool display = true);
    void setFrameOrigin(Point p);
    void setContentSize(Size s);
    // The identity on Linux (decorations lie outside the frame); kept so
    // frame arithmetic reads as it does elsewhere.
    Rect contentRectForFrameRect(const Rect& f) const { return f; }
    Rect frameRectForContentRect(const Rect& r) const { return r; }
    // Centres the window on the main screen's visible frame, a little above
    // the middle; keeps its place when there is no screen.
    void center();

    // ---- Content --------------------------------------------------------
    std::shared_ptr<View> contentView() const { return content_; }
    // The view fills the window and follows its size.
    void setContentView(std::shared_ptr<View> v);

    // ---- Look -----------------------------------------------------------
    int level() const { return level_; }
    void setLevel(int level);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o);
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c);
    bool hasShadow() const { return shadow_; }
    void setHasShadow(bool s);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double a);
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool h) { hidesOnDeactivate_ = h; }
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool r) { releasedWhenClosed_ = r; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool m) { movableByBackground_ = m; }
    unsigned collectionBehavior() const { return collection_; }
    void setCollectionBehavior(unsigned c);

    // ---- Ordering and key state -------------------------------------------
    // Shows the window in front of the others of its level (activating it
    // when it can become key and the application is active).
    void orderFront();
    // Shows it in front without activating anything.
    void orderFrontRegardless();
    void makeKeyAndOrderFront();
    void makeKey();
    void orderOut();
    // Closes: tells the delegate (windowWillClose), then takes the window
    // off the screen. A closed window can be ordered front again.
    void close();
    // As the close button: asks the delegate (windowShouldClose) first.
    void performClose();
    bool isVisible() const;
    bool isKeyWindow() const;

    // Held weakly.
    void setDelegate(std::weak_ptr<WindowDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }

    // ---- Coordinates ------------------------------------------------------
    // Window coordinates are the content view's (bottom-left of the frame).
    Point convertPointToScreen(Point p) const { return p + frame_.origin; }
    Point convertPointFromScreen(Point p) const { return p - frame_.origin; }
    Rect convertRectToScreen(const Rect& r) const { return r.offsetBy(frame_.x(), frame_.y()); }
    Rect convertRectFromScreen(const Rect& r) const { return r.offsetBy(-frame_.x(), -frame_.y()); }

    // Our visible windows, front to back (level first, then order).
    static std::vector<std::shared_ptr<Window>> orderedWindows();
    static std::shared_ptr<Window> keyWindow();

    // Platform access.
    QWidget* qtWidget() const;
    static Window* ofWidget(const QWidget* w);  // the window of a top-level widget

protected:
    // Re-applies the Qt window flags (after a change of style, level, key ability).
    void applyQtFlags();

private:
    friend class WindowHost;
    void placeHost();
    void hostMovedOrResized();
    void hostCloseRequested();
    void hostActivated(bool active);
    void restack();
    void applicationActivationChanged(bool active);
    void contentFollowFrame();

    unsigned styleMask_;
    std::string title_;
    Rect frame_;
    std::shared_ptr<View> content_;
    int level_ = WINDOW_LEVEL_NORMAL;
    bool opaque_ = true;
    Color background_{0.16, 0.16, 0.17, 1};
    bool shadow_ = true;
    double alpha_ = 1;
    bool hidesOnDeactivate_ = false;
    bool hiddenByDeactivation_ = false;
    bool releasedWhenClosed_ = true;
    bool movableByBackground_ = false;
    unsigned collection_ = COLLECTION_DEFAULT;
    std::weak_ptr<WindowDelegate> delegate_;
    WindowHost* host_ = nullptr;
    bool placing_ = false;
    long orderStamp_ = 0;
    int activationObserver_ = 0;
};

// A panel: an auxiliary window (no task-bar entry). Panels hide when the
// application is deactivated unless told otherwise.
class Panel : public Window {
public:
    Panel(const Rect& contentRect, unsigned styleMask);
    bool isPanel() const override { return true; }
    bool isFloatingPanel() const { return level() >= WINDOW_LEVEL_FLOATING; }
    void setFloatingPanel(bool f) { setLevel(f ? WINDOW_LEVEL_FLOATING : WINDOW_LEVEL_NORMAL); }
};

}  // namespace platform
