#include "app/StatusIcon.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace app {

using platform::Path;
using platform::Point;
using platform::Rect;

MonitorClockGeometry monitorClockGeometry(platform::Size size) {
    double w = size.width, h = size.height;
    MonitorClockGeometry g;
    g.lineWidth = 0.07 * w;
    double sw = 0.84 * w, sh = 0.62 * h;
    double sx = (w - sw) / 2, sy = 0.3 * h;
    g.monitor = Rect{sx, sy, sw, sh};
    g.monitorRadius = 0.18 * sw;
    g.clockRadius = 0.27 * std::min(sw, sh);
    g.clockCenter = Point{w / 2, sy + sh / 2};
    g.clockLineWidth = 0.85 * g.lineWidth;
    g.hourHand = 0.62 * g.clockRadius;
    g.minuteHand = 0.55 * g.clockRadius;
    g.handLineWidth = 0.8 * g.lineWidth;
    g.stand = Rect{(w - 0.5 * sw) / 2, sy - 0.05 * h + 1, 0.5 * sw, 0.05 * h};
    g.standRadius = 0.025 * h;
    return g;
}

platform::Image makeMonitorClockIcon(const platform::Color& color, platform::Size size) {
    // Every repaint of the status item asks for the icon again (with the
    // panel open, every step of a slider): the last one drawn is kept.
    static std::optional<std::pair<platform::Color, platform::Size>> lastAsked;
    static platform::Image last;
    if (lastAsked && lastAsked->first == color && lastAsked->second == size) return last;
    MonitorClockGeometry g = monitorClockGeometry(size);
    last = platform::Image::draw(size, [&](platform::DrawContext& ctx) {
        ctx.setStrokeColor(color);
        ctx.setFillColor(color);

        Path monitor = Path::roundedRect(g.monitor, g.monitorRadius, g.monitorRadius);
        monitor.setLineWidth(g.lineWidth);
        ctx.stroke(monitor);

        Point c = g.clockCenter;
        double r = g.clockRadius;
        Path face = Path::oval(Rect{c.x - r, c.y - r, 2 * r, 2 * r});
        face.setLineWidth(g.clockLineWidth);
        ctx.stroke(face);

        Path hands;
        hands.moveTo(c);
        hands.lineTo({c.x, c.y + g.hourHand});
        hands.moveTo(c);
        hands.lineTo({c.x + g.minuteHand, c.y});
        hands.setLineWidth(g.handLineWidth);
        hands.setLineCap(platform::LineCap::Round);
        ctx.stroke(hands);

        ctx.fill(Path::roundedRect(g.stand, g.standRadius, g.standRadius));
    });
    lastAsked = std::pair(color, size);
    return last;
}

}  // namespace app
