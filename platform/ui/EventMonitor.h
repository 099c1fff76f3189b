#pragma once
// Event monitors for mouse-downs.
//
//   local  - sees every matching mouse-down in our own windows before the
//            views do; the handler passes it on (returns true) or swallows it.
//   global - sees mouse-downs in OTHER applications. Linux gives us none;
//            instead, when the application is deactivated (the user went to
//            another application, usually by clicking it) global monitors get
//            one synthetic left mouse-down with no window, located far away
//            from every screen (so it lies outside all of our windows).

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>

namespace platform {

class Window;

enum EventMask : unsigned {
    EVENT_MASK_LEFT_MOUSE_DOWN = 1u << 1,
    EVENT_MASK_RIGHT_MOUSE_DOWN = 1u << 3,
};

struct MonitorEvent {
    MouseButton button = MouseButton::Left;
    // In the window's coordinates when `window` is set, else screen coordinates.
    Point locationInWindow;
    std::shared_ptr<Window> window;  // null: not one of our windows (global)
    double timestamp = 0;
    bool fromDeactivation = false;   // the synthetic event of a deactivation
    // The location in screen coordinates.
    Point screenLocation() const;
};

// Where the synthetic global event lies.
constexpr Point FAR_AWAY_POINT{-1.0e6, -1.0e6};

class EventMonitor {
public:
    using Token = int;
    // Returns true to pass the event on, false to swallow it.
    static Token addLocal(unsigned mask, std::function<bool(const MonitorEvent&)> handler);
    static Token addGlobal(unsigned mask, std::function<void(const MonitorEvent&)> handler);
    static void remove(Token token);
    static int count();
};

}  // namespace platform
