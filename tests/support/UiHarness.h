#pragma once
// Driving real views in tests: synthetic mouse input delivered through Qt's
// window system layer (so routing, grabs, enter/leave and click counting are
// Qt's own), and PNG snapshots into build/snapshots/.
//
// Points are in the TARGET view's coordinates (bottom-left). The view's root
// is shown offscreen on first use (its widget becomes a top-level window when
// the root has no host).

#include "platform/ui/Color.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace uitest {

// Shows the root of `v` offscreen (idempotent) and processes pending events.
void host(platform::View& v);
// Runs pending Qt events (paints, deferred deletes, posted events).
void processEvents();

void mouseDown(platform::View& v, platform::Point p, platform::MouseButton b = platform::MouseButton::Left);
void mouseUp(platform::View& v, platform::Point p, platform::MouseButton b = platform::MouseButton::Left);
// Moves the pointer with the buttons pressed so far (a drag when one is down).
void mouseMove(platform::View& v, platform::Point p);
// Down and up at one point; the next click counts as a new click (no double).
void click(platform::View& v, platform::Point p, platform::MouseButton b = platform::MouseButton::Left);
// Two clicks in quick succession (the second press has click count 2).
void doubleClick(platform::View& v, platform::Point p);
// Press at `from`, move in `steps` to `to`, release there.
void drag(platform::View& v, platform::Point from, platform::Point to, int steps = 4);
// The pointer through `points` as the window system hands over a backlog of
// queued moves: each delivered at once, the event loop not running between
// them (nor after the last).
void queuedMoves(platform::View& v, const std::vector<platform::Point>& points);
// Scroll wheel at p: `precise` gives pixel deltas (touchpad), else lines
// (deltaY 1 = one notch away from the user).
void scroll(platform::View& v, platform::Point p, double dx, double dy, bool precise);
// Moves the pointer out of every window (exits all tracking areas).
void moveAway(platform::View& v);

// Renders `v` and writes <snapshotDir>/<name>.png; returns the path (empty
// on failure).
std::string snapshot(platform::View& v, const std::string& name);

// What a picture shows, in points with the origin at the bottom left (the
// picture's pixels per point taken into account).
// The colour at a point.
platform::Color colorAt(const platform::Image& img, platform::Point p);
// How many pixels inside `r` have a colour for which `pick` holds.
int countPixels(const platform::Image& img, const platform::Rect& r,
                const std::function<bool(const platform::Color&)>& pick);
// Red, green and blue each within `tolerance` (alpha not compared).
bool sameRgb(const platform::Color& a, const platform::Color& b, double tolerance = 0.04);
// Light and nearly opaque: the ink of label text on the dark appearance's fills.
bool isLightInk(const platform::Color& c);

}  // namespace uitest
