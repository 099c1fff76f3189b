#include "platform/ui/Symbols.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/QtBridge.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace platform {

namespace {

// Drawing of one symbol into a box of w x h points, black, line width lw.
using SymbolDraw = std::function<void(DrawContext&, double w, double h, double lw)>;

struct SymbolDef {
    const char* name;
    double widthFactor, heightFactor;   // size = factor x point size
    SymbolDraw draw;
};

Path line(Point a, Point b, double lw) {
    Path p;
    p.moveTo(a);
    p.lineTo(b);
    p.setLineWidth(lw);
    p.setLineCap(LineCap::Round);
    return p;
}

// The speaker's body and cone in a box `s` high, starting at x = 0.
void drawSpeaker(DrawContext& ctx, double s, double lw) {
    Path p;
    p.moveTo({0.04 * s, 0.34 * s});
    p.lineTo({0.24 * s, 0.34 * s});
    p.lineTo({0.50 * s, 0.08 * s});
    p.lineTo({0.50 * s, 0.92 * s});
    p.lineTo({0.24 * s, 0.66 * s});
    p.lineTo({0.04 * s, 0.66 * s});
    p.close();
    p.setLineWidth(lw * 0.8);
    p.setLineJoin(LineJoin::Round);
    ctx.fill(p, Color::black());
    ctx.stroke(p, Color::black());
}

void drawWaves(DrawContext& ctx, double s, double lw, int count) {
    const Point c{0.42 * s, 0.5 * s};
    for (int i = 0; i < count; ++i) {
        const double r = 0.26 * s + i * 0.2 * s;
        const double span = 48 - i * 4;
        Path arc;
        arc.addArc(c, r, -span, span, false);
        arc.setLineWidth(lw);
        arc.setLineCap(LineCap::Round);
        ctx.stroke(arc, Color::black());
    }
}

const std::vector<SymbolDef>& table() {
    static const std::vector<SymbolDef> defs = {
        {"magnifyingglass", 1.0, 1.0,
         [](DrawContext& ctx, double w, double h, double lw) {
             const double r = 0.31 * std::min(w, h);
             const Point c{0.42 * w, 0.58 * h};
             Path ring = Path::oval({c.x - r, c.y - r, 2 * r, 2 * r});
             ring.setLineWidth(lw);
             ctx.stroke(ring, Color::black());
             const double a = -M_PI / 4;
             Point from{c.x + (r + lw * 0.4) * std::cos(a), c.y + (r + lw * 0.4) * std::sin(a)};
             ctx.stroke(line(from, {0.9 * w, 0.1 * h}, lw * 1.35), Color::black());
         }},
        {"play.fill", 0.78, 0.94,
         [](DrawContext& ctx, double w, double h, double lw) {
             const double m = lw * 0.5;
             Path p;
             p.moveTo({m, m});
             p.lineTo({w - m, h / 2});
             p.lineTo({m, h - m});
             p.close();
             p.setLineWidth(lw);
             p.setLineJoin(LineJoin::Round);
             ctx.fill(p, Color::black());
             ctx.stroke(p, Color::black());
         }},
        {"pause.fill", 0.72, 0.94,
         [](DrawContext& ctx, double w, double h, double) {
             const double bw = 0.34 * w, rad = 0.1 * w;
             ctx.fill(Path::roundedRect({0.02 * w, 0.02 * h, bw, 0.96 * h}, rad), Color::black());
             ctx.fill(Path::roundedRect({w - 0.02 * w - bw, 0.02 * h, bw, 0.96 * h}, rad), Color::black());
         }},
        {"speaker.slash.fill", 1.0, 0.96,
         [](DrawContext& ctx, double w, double h, double lw) {
             drawSpeaker(ctx, h, lw);
             drawWaves(ctx, h, lw, 1);
             // The slash, with a clear gap on both sides.
             ctx.save();
             ctx.setCompositeOp(CompositeOp::Clear);
             ctx.stroke(line({0.06 * w, 0.94 * h}, {0.94 * w, 0.06 * h}, lw * 3), Color::black());
             ctx.restore();
             ctx.stroke(line({0.06 * w, 0.94 * h}, {0.94 * w, 0.06 * h}, lw * 1.1), Color::black());
         }},
        {"speaker.wave.1.fill", 0.86, 0.96,
         [](DrawContext& ctx, double, double h, double lw) {
             drawSpeaker(ctx, h, lw);
             drawWaves(ctx, h, lw, 1);
         }},
        {"speaker.wave.2.fill", 1.06, 0.96,
         [](DrawContext& ctx, double, double h, double lw) {
             drawSpeaker(ctx, h, lw);
             drawWaves(ctx, h, lw, 2);
         }},
        {"speaker.wave.3.fill", 1.26, 0.96,
         [](DrawContext& ctx, double, double h, double lw) {
             drawSpeaker(ctx, h, lw);
             drawWaves(ctx, h, lw, 3);
         }},
        {"menubar.rectangle", 1.36, 1.0,
         [](DrawContext& ctx, double w, double h, double lw) {
             const Rect box{lw / 2, 0.1 * h + lw / 2, w - lw, 0.8 * h - lw};
             const double rad = 0.16 * h;
             Path outline = Path::roundedRect(box, rad);
             outline.setLineWidth(lw);
             ctx.save();
             ctx.clip(Path::roundedRect(box, rad));
             ctx.fillRect({box.minX(), box.maxY() - 0.22 * h, box.width(), 0.22 * h}, Color::black());
             ctx.restore();
             ctx.stroke(outline, Color::black());
         }},
        {"alarm.fill", 1.04, 1.04,
         [](DrawContext& ctx, double w, double h, double lw) {
             const Point c{0.5 * w, 0.45 * h};
             const double r = 0.36 * std::min(w, h);
             // Bells on the shoulders.
             for (int side : {-1, 1}) {
                 const Point bc{c.x + side * 0.36 * w, 0.84 * h};
                 ctx.fill(Path::oval({bc.x - 0.14 * w, bc.y - 0.1 * h, 0.28 * w, 0.2 * h}), Color::black());
             }
             // Feet.
             ctx.stroke(line({c.x - 0.62 * r, c.y - 0.72 * r}, {c.x - 0.9 * r, c.y - 1.1 * r}, lw * 1.2),
                        Color::black());
             ctx.stroke(line({c.x + 0.62 * r, c.y - 0.72 * r}, {c.x + 0.9 * r, c.y - 1.1 * r}, lw * 1.2),
                        Color::black());
             // Body, with the hands cut out.
             ctx.fill(Path::oval({c.x - r, c.y - r, 2 * r, 2 * r}), Color::black());
             ctx.save();
             ctx.setCompositeOp(CompositeOp::Clear);
             ctx.stroke(line(c, {c.x, c.y + 0.62 * r}, lw * 1.1), Color::black());
             ctx.stroke(line(c, {c.x + 0.45 * r, c.y - 0.2 * r}, lw * 1.1), Color::black());
             ctx.restore();
         }},
    };
    return defs;
}

const SymbolDef* find(const std::string& name) {
    for (auto& d : table())
        if (name == d.name) return &d;
    return nullptr;
}

double weightFactor(FontWeight w) {
    switch (w) {
        case FontWeight::UltraLight: return 0.45;
        case FontWeight::Thin: return 0.6;
        case FontWeight::Light: return 0.8;
        case FontWeight::Regular: return 1.0;
        case FontWeight::Medium: return 1.15;
        case FontWeight::Semibold: return 1.3;
        case FontWeight::Bold: return 1.5;
        case FontWeight::Heavy: return 1.7;
        case FontWeight::Black: return 1.9;
    }
    return 1.0;
}

}  // namespace

bool symbolExists(const std::string& name) { return find(name) != nullptr; }

Size symbolSize(const std::string& name, double pointSize) {
    const SymbolDef* d = find(name);
    if (!d || pointSize <= 0) return {};
    return {d->widthFactor * pointSize, d->heightFactor * pointSize};
}

Image symbolImage(const std::string& name, double pointSize, FontWeight weight, std::optional<Color> palette) {
    const SymbolDef* d = find(name);
    if (!d || pointSize <= 0) return {};
    const Size sz = symbolSize(name, pointSize);
    const double scale = 2.0;
    const int pw = int(std::ceil(sz.width * scale)), ph = int(std::ceil(sz.height * scale));
    QImage img(pw, ph, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        DrawContext ctx(&p, pw, ph);
        ctx.scale(scale, scale);
        const double lw = pointSize * 0.085 * weightFactor(weight);
        d->draw(ctx, sz.width, sz.height, lw);
    }
    Image out = imageFromQImage(img, sz, true);
    if (palette) return out.tinted(*palette);
    return out;
}

std::vector<std::string> symbolNames() {
    std::vector<std::string> out;
    for (auto& d : table()) out.push_back(d.name);
    return out;
}

}  // namespace platform
