#include "platform/ui/Screen.h"

#include "platform/ui/QtBridge.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
std::optional<std::vector<Screen>>& overrideSlot() {
    static std::optional<std::vector<Screen>> s;
    return s;
}

Screen fromQt(QScreen* s) {
    return {screenRectFromQt(QRectF(s->geometry())), screenRectFromQt(QRectF(s->availableGeometry()))};
}
}  // namespace

std::vector<Screen> Screen::screens() {
    if (overrideSlot()) return *overrideSlot();
    std::vector<Screen> out;
    if (!QGuiApplication::instance()) return out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) out.push_back(fromQt(primary));
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) out.push_back(fromQt(s));
    return out;
}

std::optional<Screen> Screen::main() {
    auto all = screens();
    if (all.empty()) return std::nullopt;
    return all.front();
}

void Screen::setScreensForTesting(std::optional<std::vector<Screen>> screens) { overrideSlot() = std::move(screens); }

}  // namespace platform
