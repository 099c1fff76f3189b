#pragma once
// Mouse events as views receive them: positions already in the receiving
// view's coordinates (bottom-left), plus window and screen positions.

#include "platform/ui/Geometry.h"

#include <cstdint>

namespace platform {

enum class MouseButton { Left, Right, Other };

enum class EventType {
    MouseDown,
    MouseUp,
    MouseDragged,
    MouseMoved,
    MouseEntered,
    MouseExited,
    ScrollWheel,
};

// Modifier keys held during the event (bit set).
enum ModifierFlags : unsigned {
    MODIFIER_NONE = 0,
    MODIFIER_SHIFT = 1u << 0,
    MODIFIER_CONTROL = 1u << 1,
    MODIFIER_OPTION = 1u << 2,   // Alt
    MODIFIER_COMMAND = 1u << 3,  // Meta / Super
};

struct MouseEvent {
    EventType type = EventType::MouseDown;
    MouseButton button = MouseButton::Left;
    Point location;            // in the receiving view's coordinates
    Point locationInWindow;    // in window coordinates (content view space)
    Point screenLocation;      // in screen coordinates
    int clickCount = 1;        // 1 single, 2 double, ... (0 for moves, scrolls)
    unsigned modifiers = MODIFIER_NONE;
    double timestamp = 0;      // seconds (event clock)

    // Scroll wheel. `scrollingDeltaX/Y`: points when hasPreciseScrollingDeltas
    // (touchpads), else lines; positive y: wheel turned away from the user
    // (content should move down / zoom in). deltaX/Y: always lines.
    double scrollingDeltaX = 0, scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    double deltaX = 0, deltaY = 0;

    // For entered/exited: the tag of the tracking area that fired.
    int trackingTag = 0;
};

// Options of a tracking area (bit set).
enum TrackingOptions : unsigned {
    TRACK_ENTERED_EXITED = 1u << 0,   // mouseEntered / mouseExited
    TRACK_MOUSE_MOVED = 1u << 1,      // mouseMoved while inside
    TRACK_IN_VISIBLE_RECT = 1u << 2,  // the area follows the view's bounds
};

// Cursors a view can ask for over a rect.
enum class Cursor { Arrow, PointingHand, IBeam, OpenHand, ClosedHand, Crosshair };

}  // namespace platform
