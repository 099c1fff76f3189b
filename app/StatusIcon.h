#pragma once
// The status item's icon: a monitor with a clock face on it and a stand,
// drawn in one colour.

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace app {

// Where the icon's parts lie for an image of a given size (points, origin at
// the bottom left).
struct MonitorClockGeometry {
    double lineWidth = 0;          // L, the monitor's outline
    platform::Rect monitor;        // rounded rectangle, stroked with L
    double monitorRadius = 0;
    platform::Point clockCenter;
    double clockRadius = 0;
    double clockLineWidth = 0;     // 0.85 L
    double hourHand = 0;           // straight up from the centre
    double minuteHand = 0;         // to the right (three o'clock)
    double handLineWidth = 0;      // 0.8 L, round caps
    platform::Rect stand;          // filled; reaches 1 point into the monitor
    double standRadius = 0;
};

MonitorClockGeometry monitorClockGeometry(platform::Size size);

// The icon drawn in `color` (not a template; callers mark it). Main thread.
platform::Image makeMonitorClockIcon(const platform::Color& color, platform::Size size = {22, 22});

}  // namespace app
