#pragma once
// Screens in bottom-left screen coordinates: (0, 0) is the bottom-left corner
// of the primary screen, y up. "No screen" is a possible answer (a headless
// session); callers fall back as they see fit.

#include "platform/ui/Geometry.h"

#include <optional>
#include <vector>

namespace platform {

struct Screen {
    Rect frame;         // the whole screen
    Rect visibleFrame;  // less the panels and docks of the desktop

    // The primary screen, or none.
    static std::optional<Screen> main();
    // Every screen, the primary first.
    static std::vector<Screen> screens();

    // Tests: answer with these screens instead of Qt's (an empty list means
    // "no screen"); std::nullopt restores the real ones.
    static void setScreensForTesting(std::optional<std::vector<Screen>> screens);
};

}  // namespace platform
