#include "panel/PopoverView.h"

#include "core/Fatal.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/Symbols.h"

#include <algorithm>
#include <limits>

namespace panel {

using platform::Rect;

namespace {

[[noreturn]] void fatal(const char* what) { core::fatal("PopoverView", what); }

}  // namespace

std::shared_ptr<PopoverView> PopoverView::create(const std::shared_ptr<core::PopoverController>& appDel) {
    auto view = std::make_shared<PopoverView>(Token{}, appDel);
    view->build();
    return view;
}

PopoverView::PopoverView(Token, const std::shared_ptr<core::PopoverController>& controller)
    : core::PopoverPanelView(Rect{0, 0, PW, H0}), appDel(controller), displayMonth(platform::now()) {}

PopoverView::~PopoverView() = default;

void PopoverView::refresh() { build(); }

void PopoverView::closeNoticePanel() { closeNoticeWindow(); }

void PopoverView::build() {
    // 1. Nothing of the last build survives.
    removeAllSubviews();

    // 2. The sections read what they show from the controller's state.
    auto controller = appDel.lock();
    if (!controller) fatal("build without a controller");
    const core::AppState state = controller->state;

    // 3. Column width and the top bar's centre line.
    BuildGeometry g;
    g.colW = (PW - 32 - 28) / 3;
    g.topY = H0 - 10 - 17;

    // 4. Top bar: notice, quit, restart-now, launch at login, reset, status line.
    // (the switch shows the state as it is read again here)
    buildTopBar(g, controller->state);

    // 5. Column cursors.
    g.leftY = g.midY = g.rightY = H0 - 52;

    // 6. Contact block fonts and line heights.
    fitContactFont(g);

    // 7. Alarm engine volume and banner from the state.
    loadAlarmEngineSettings(controller->state);

    // 8. Left column: alarm, display sleep, then the about box below them.
    buildAlarmSection(*controller, g);
    buildDisplaySleepSection(*controller, g);
    buildAboutBox(g);

    // 9. Middle column: restart interval, time, next restart, then the icon
    //    colour row.
    buildIntervalTimeRows(g, state);
    buildColorRow(g, state);

    // 10. Below the middle column: the colour box while it is open, else the
    //     contact block.
    if (colorWheelVisible)
        buildColorBox(g, state);
    else
        buildContactBlock(*controller, g);

    // 11. The system monitor, one column wide in the middle column.
    placeSystemMonitor(*controller, g);

    // 12. Right column: countdown header, start day, hint, calendar, buttons.
    buildCountdownColumn(g, state);

    // 13. Every control to its final place; the panel's height.
    layoutPass();

    // 14. The texts, buttons and marquee that follow the countdown's state.
    updateHint();
    updateCountdownButtons();
    syncMarquee();
}

core::PopoverController& PopoverView::controller() const {
    auto c = appDel.lock();
    if (!c) fatal("no controller");
    return *c;
}

std::function<void()> PopoverView::action(void (PopoverView::*method)()) {
    std::weak_ptr<View> weak = weak_from_this();
    return [weak, method] {
        if (auto v = weak.lock()) (static_cast<PopoverView&>(*v).*method)();
    };
}

platform::Control::Action PopoverView::senderAction(void (PopoverView::*method)(platform::Control&)) {
    std::weak_ptr<View> weak = weak_from_this();
    return [weak, method](platform::Control& sender) {
        if (auto v = weak.lock()) (static_cast<PopoverView&>(*v).*method)(sender);
    };
}

double PopoverView::measureSystemMonitor(core::PopoverController& controller, BuildGeometry& g) {
    // Laid out once per panel build: nothing it shows can change in between.
    if (g.monitorH) return *g.monitorH;
    auto monitor = controller.systemMonitor();
    monitor->setFrame(Rect{g.colX(1), 0, g.colW, monitor->frame().height()});
    monitor->build();
    g.monitorH = monitor->frame().height();
    return *g.monitorH;
}

void PopoverView::placeSystemMonitor(core::PopoverController& controller, BuildGeometry& g) {
    auto monitor = controller.systemMonitor();
    double h = measureSystemMonitor(controller, g);
    g.monY = std::min(g.leftY, g.midY - 18 - h);
    monitor->setFrame(Rect{g.colX(1), g.monY, monitor->frame().width(), h});
    addSubview(monitor);
}

void PopoverView::layoutPass() {
    const auto& views = subviews();
    double bottom = 0, top = 0;
    if (!views.empty()) {
        bottom = std::numeric_limits<double>::infinity();
        top = -std::numeric_limits<double>::infinity();
        // Hidden views count as visible ones do.
        for (const auto& v : views) {
            bottom = std::min(bottom, v->frame().y());
            top = std::max(top, v->frame().y() + v->frame().height());
        }
    }
    double natural = top - bottom + TOP_MARGIN + BOTTOM_MARGIN;
    double height = lockedHeight ? std::max(natural, *lockedHeight) : natural;
    double dy = height - TOP_MARGIN - top;
    for (const auto& v : views) {
        Rect f = v->frame();
        v->setFrameOrigin({f.x(), f.y() + dy});
    }
    setFrameSize({frame().width(), height});
}

double PopoverView::brightnessFrom(const platform::Color& color) {
    // Our colours are sRGB already, so there is always an HSB form.
    return color.hsb().brightness;
}

platform::Image PopoverView::whiteSymbolImage(const std::string& name, double size) {
    using platform::Image;
    Image symbol = platform::symbolImage(name, size, platform::FontWeight::Semibold, platform::Color::white());
    if (!symbol.isNull()) {
        platform::Size s = symbol.size();
        return Image::draw(s, [&](platform::DrawContext& ctx) {
                   ctx.drawImage(symbol, Rect{0, 0, s.width, s.height});
               }).withTemplate(false);
    }
    // No such symbol: a plain white pause or play shape.
    double w = size * 0.82, h = size * 0.78;
    bool pause = name.rfind("pause", 0) == 0;
    return Image::draw({w, h}, [&](platform::DrawContext& ctx) {
               ctx.setFillColor(platform::Color::white());
               if (pause) {
                   ctx.fillRect(Rect{0, 0, 0.3 * w, h});
                   ctx.fillRect(Rect{w - 0.3 * w, 0, 0.3 * w, h});
               } else {
                   platform::Path triangle;
                   triangle.moveTo({0, 0});
                   triangle.lineTo({w, h / 2});
                   triangle.lineTo({0, h});
                   triangle.close();
                   ctx.fill(triangle);
               }
           }).withTemplate(false);
}

void PopoverView::whiteTitle(platform::Button& button, const std::string& title, double size,
                             platform::FontWeight weight, const platform::Color& color) {
    platform::TextAttributes attrs(platform::Font::system(size, weight), color);
    platform::ParagraphStyle centred;
    centred.alignment = platform::TextAlignment::Center;
    attrs.paragraphStyle = centred;
    button.setAttributedTitle(platform::AttributedString(title, attrs));
}

void PopoverView::setWhiteTitle(platform::Button& button, const std::string& title, double size) {
    whiteTitle(button, title, size, platform::FontWeight::Semibold, platform::Color::white());
}

}  // namespace panel
