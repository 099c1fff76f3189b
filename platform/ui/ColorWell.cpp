/*
 * Implements colour wells and the single shared colour panel that serves them. Wells register with
 * the panel when constructed and unregister when destroyed. A click activates one well, which
 * pushes its colour into the panel and brings the panel forward. The panel's window, wheel,
 * brightness slider and swatch are built lazily on the first orderFront; until then setColor only
 * stores the colour. A pick in the wheel or the slider goes through userPicked, which updates the
 * panel, hands the colour to the first active well (which sends its action) and then calls every
 * observer.
 */
#include "platform/ui/ColorWell.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/SystemColors.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Set by the ColorPanel constructor, so exists() can answer without creating the panel through
// shared().
bool gPanelExists = false;

// The panel's hue/saturation disc at the panel's brightness. Hue runs
// counter-clockwise from three o'clock, saturation from the centre out.
class PanelWheel : public View {
public:
    explicit PanelWheel(const Rect& f) : View(f) {}

    // A grey (saturation 0) leaves the previous hue in place, so the marker stays on its spoke as
    // it moves to the centre. The cached disc is dropped only when brightness really changes, and
    // the next draw regenerates it.
    void setColor(const Color& c) {
        HSB h = c.hsb();
        if (h.saturation > 0) hue_ = h.hue;
        saturation_ = h.saturation;
        if (std::abs(h.brightness - brightness_) > 1e-9) {
            brightness_ = h.brightness;
            image_ = Image();
        }
        setNeedsDisplay();
    }
    double brightness() const { return brightness_; }
    // Maps a point to the colour under it. Distance from the centre over the radius gives
    // saturation, capped at 1 so points past the rim give full saturation. The angle over a full
    // turn gives hue, shifted from -0.5...0.5 into 0...1. The 1e-9 floor keeps an empty view from
    // dividing by zero.
    Color colorAt(Point p) const {
        const Rect b = bounds();
        double r = std::min(b.width(), b.height()) / 2;
        double dx = p.x - b.midX(), dy = p.y - b.midY();
        double s = std::min(1.0, std::hypot(dx, dy) / std::max(r, 1e-9));
        double h = std::atan2(dy, dx) / (2 * M_PI);
        if (h < 0) h += 1;
        return Color::fromHSB(h, s, brightness_);
    }

    void draw(DrawContext& ctx) override {
        const Rect b = bounds();
        const double d = std::min(b.width(), b.height());
        if (image_.isNull()) {
            // The disc is rendered at two pixels per point, so a 200-point wheel gives a 400 by
            // 400 image.
            const int px = std::max(1, int(std::lround(d * 2)));
            QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            const double c = px / 2.0;
            for (int y = 0; y < px; ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < px; ++x) {
                    double dx = x + 0.5 - c, dy = c - (y + 0.5);
                    double dist = std::hypot(dx, dy) / c;
                    if (dist > 1.0) continue;
                    double h = std::atan2(dy, dx) / (2 * M_PI);
                    if (h < 0) h += 1;
                    Color col = Color::fromHSB(h, dist, brightness_);
                    // Pixels within one pixel of the rim fade out. With c = 200 and dist = 0.999,
                    // edge = 0.2, so alpha is 51.
                    double edge = std::clamp((1.0 - dist) * c, 0.0, 1.0);  // soft rim
                    int a = int(255 * edge + 0.5);
                    // The image format is premultiplied, so each pixel is premultiplied before it
                    // is stored.
                    row[x] = qPremultiply(qRgba(int(col.r * 255 + 0.5), int(col.g * 255 + 0.5), int(col.b * 255 + 0.5), a));
                }
            }
            image_ = imageFromQImage(img, Size{d, d}, false);
        }
        Rect disc{b.midX() - d / 2, b.midY() - d / 2, d, d};
        ctx.drawImage(image_, disc);
        // Places the marker at saturation times the radius along the hue angle, the same mapping
        // colorAt inverts.
        double r = d / 2 * saturation_;
        double a = hue_ * 2 * M_PI;
        Point hp{b.midX() + r * std::cos(a), b.midY() + r * std::sin(a)};
        // A white ring inside a half-black one keeps the marker visible on both light and dark
        // parts of the disc.
        Path ring = Path::oval({hp.x - 5, hp.y - 5, 10, 10});
        ring.setLineWidth(2);
        ctx.stroke(ring, Color::white());
        Path inner = Path::oval({hp.x - 6, hp.y - 6, 12, 12});
        inner.setLineWidth(1);
        ctx.stroke(inner, Color::black(0.5));
    }
    void mouseDown(const MouseEvent& e) override { pick(e.location); }
    void mouseDragged(const MouseEvent& e) override { pick(e.location); }
    bool acceptsFirstMouse() const override { return true; }

private:
    // Picking at the exact centre gives saturation 0; the hue is then kept, as in setColor. The
    // wheel updates itself before telling the panel, and the panel's setColor feeds the same
    // colour back to it.
    void pick(Point p) {
        Color c = colorAt(p);
        HSB h = c.hsb();
        hue_ = h.saturation > 0 ? h.hue : hue_;
        saturation_ = h.saturation;
        setNeedsDisplay();
        ColorPanel::shared().userPicked(c);
    }
    double hue_ = 0, saturation_ = 0, brightness_ = 1;
    Image image_;
};

}  // namespace

// ===========================================================================
// ColorWell
// ===========================================================================

ColorWell::ColorWell(const Rect& frame) : Control(frame) { ColorPanel::shared().registerWell(this); }

// Unregistering keeps userPicked and exclusive activation from reaching a destroyed well.
ColorWell::~ColorWell() { ColorPanel::shared().unregisterWell(this); }

void ColorWell::setColor(const Color& c) {
    color_ = c;
    setNeedsDisplay();
}

// The panel shows this well's colour through setColor, so no observer is called and no action is
// sent until the user picks.
void ColorWell::activate(bool exclusive) {
    if (exclusive)
        for (ColorWell* w : ColorPanel::shared().wells())
            if (w != this) w->deactivate();
    active_ = true;
    setNeedsDisplay();
    ColorPanel& panel = ColorPanel::shared();
    panel.setColor(color_);
    panel.orderFront();
}

// Deactivating an inactive well does nothing, which avoids needless redraws during exclusive
// activation.
void ColorWell::deactivate() {
    if (!active_) return;
    active_ = false;
    setNeedsDisplay();
}

// Called by the panel only for the active well. This is the one path by which a well sends its
// action.
void ColorWell::takeColorFromPanel(const Color& c) {
    setColor(c);
    sendAction();
}

// An active well gets a brighter frame and an accent-coloured swatch border. A disabled well draws
// at half alpha.
void ColorWell::draw(DrawContext& ctx) {
    const Rect b = bounds();
    ctx.save();
    if (!enabled_) ctx.setAlpha(0.5);
    ctx.fill(Path::roundedRect(b.insetBy(0.5, 0.5), 5), active_ ? Color::white(0.35) : Color::white(0.16));
    Rect sw = b.insetBy(4, 4);
    ctx.fill(Path::roundedRect(sw, 3), color_);
    Path border = Path::roundedRect(sw, 3);
    border.setLineWidth(1);
    ctx.stroke(border, active_ ? systemColor(SystemColor::ControlAccent) : Color::white(0.3));
    ctx.restore();
}

// Clicking toggles: an active well lets go (the panel stays up), an inactive one takes over
// exclusively.
void ColorWell::mouseDown(const MouseEvent&) {
    if (!enabled_) return;
    if (active_) deactivate();
    else activate(true);
}

// ===========================================================================
// ColorPanel
// ===========================================================================

ColorPanel::ColorPanel() { gPanelExists = true; }

ColorPanel& ColorPanel::shared() {
    // Lives as long as the process: never destroyed after the Qt application.
    static ColorPanel* panel = new ColorPanel();
    return *panel;
}

// True once shared() has constructed the panel.
bool ColorPanel::exists() { return gPanelExists; }

void ColorPanel::build() {
    // Building is idempotent; only the first orderFront creates the window.
    if (window_) return;
    window_ = std::make_shared<Panel>(Rect{0, 0, 240, 290}, WINDOW_STYLE_TITLED | WINDOW_STYLE_CLOSABLE);
    window_->setTitle("颜色");
    window_->setLevel(WINDOW_LEVEL_FLOATING);
    window_->setBackgroundColor(systemColor(SystemColor::WindowBackground));
    auto root = window_->contentView();
    auto wheel = std::make_shared<PanelWheel>(Rect{20, 70, 200, 200});
    wheel->setColor(color_);
    wheel_ = wheel;
    root->addSubview(wheel);
    brightness_ = Slider::make({20, 40, 200, 20}, 0, 1, color_.brightness());
    // The slider keeps the panel's current hue and saturation and replaces only the brightness. A
    // grey's hsb() reports hue 0, so that hue is what gets passed on.
    brightness_->setAction([](Control& s) {
        ColorPanel& p = ColorPanel::shared();
        HSB h = p.color_.hsb();
        p.userPicked(Color::fromHSB(h.hue, h.saturation, s.doubleValue()));
    });
    root->addSubview(brightness_);
    swatch_ = std::make_shared<View>(Rect{20, 10, 200, 20});
    swatch_->setCornerRadius(4);
    swatch_->setBackgroundColor(color_);
    root->addSubview(swatch_);
    window_->center();
}

// When alpha is not shown, the colour is forced opaque. For example, (1, 0, 0, 0.4) is stored as
// (1, 0, 0, 1). Before build the colour is only stored, and build reads it.
void ColorPanel::setColor(const Color& c) {
    color_ = c.withAlpha(showsAlpha_ ? c.a : 1.0);
    if (window_) {
        // wheel_ only ever holds the PanelWheel made in build, so the downcast matches.
        static_cast<PanelWheel*>(wheel_.get())->setColor(color_);
        brightness_->setDoubleValue(color_.brightness());
        swatch_->setBackgroundColor(color_);
    }
}

void ColorPanel::orderFront() {
    build();
    window_->orderFront();
}

void ColorPanel::close() {
    if (window_) window_->close();
}

bool ColorPanel::isVisible() const { return window_ && window_->isVisible(); }

// Ids start at 1 and only increase, so an id is never handed out twice.
int ColorPanel::addColorChangeObserver(std::function<void(const Color&)> fn) {
    int id = nextObserver_++;
    observers_.emplace_back(id, std::move(fn));
    return id;
}

// Removes every entry with this id; an unknown id changes nothing.
void ColorPanel::removeColorChangeObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](auto& o) { return o.first == id; }),
                     observers_.end());
}

// The stored colour (with alpha possibly forced to 1) is what the well and the observers receive,
// not the raw argument.
void ColorPanel::userPicked(const Color& c) {
    setColor(c);
    Color picked = color_;
    // The wells and observers are copied because the calls below may register or unregister wells
    // or observers.
    auto wells = wells_;
    for (ColorWell* w : wells)
        if (w->isActive()) {
            // Holds the well alive while its action runs, in case the action tears down the view
            // tree that owns it.
            auto keep = w->weak_from_this().lock();
            w->takeColorFromPanel(picked);
            break;
        }
    auto observers = observers_;
    for (auto& [id, fn] : observers)
        if (fn) fn(picked);
}

// No duplicate check; unregisterWell removes every copy.
void ColorPanel::registerWell(ColorWell* w) { wells_.push_back(w); }

void ColorPanel::unregisterWell(ColorWell* w) { wells_.erase(std::remove(wells_.begin(), wells_.end(), w), wells_.end()); }

}  // namespace platform
