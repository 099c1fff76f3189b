/*
 * Keeps a process-wide list of mouse-down monitors, each with a token, a button mask and a
 * handler. The first add installs, once, an application event filter and an activation observer.
 * Local monitors are called from the filter for left and right presses on our windows, and a
 * handler that returns false stops the press there. Global monitors are called only when the
 * application deactivates, with one synthetic left mouse-down. Both dispatch loops walk a copy of
 * the list and skip entries removed meanwhile.
 */
#include "platform/ui/EventMonitor.h"

#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Only `local` is set for local entries and only `remote` for global ones.
struct Entry {
    int token;
    unsigned mask;
    bool global;
    std::function<bool(const MonitorEvent&)> local;
    std::function<void(const MonitorEvent&)> remote;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}
// Tokens start at 1 and only grow, so a removed token is never handed out again.
int gNextToken = 1;

// A handler may remove later monitors while an event is being handed out:
// those hear nothing more.
bool stillRegistered(int token) {
    const auto& e = entries();
    return std::any_of(e.begin(), e.end(), [token](const Entry& x) { return x.token == token; });
}

// Buttons other than left and right map to no bit, so no monitor ever sees them.
unsigned maskOf(MouseButton b) {
    return b == MouseButton::Left ? EVENT_MASK_LEFT_MOUSE_DOWN
           : b == MouseButton::Right ? EVENT_MASK_RIGHT_MOUSE_DOWN
                                     : 0u;
}

// Mouse presses reach a QWindow once, before Qt hands them to the widgets:
// that is where the local monitors look.
class PressFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* ev) override {
        // Widgets receive presses too; only the QWindow delivery is examined, so each press is
        // handled once.
        if (ev->type() != QEvent::MouseButtonPress || !watched->isWindowType()) return false;
        auto* me = static_cast<QMouseEvent*>(ev);
        MonitorEvent e;
        e.button = me->button() == Qt::LeftButton    ? MouseButton::Left
                   : me->button() == Qt::RightButton ? MouseButton::Right
                                                     : MouseButton::Other;
        const unsigned bit = maskOf(e.button);
        if (!bit) return false;
        // Qt's millisecond event time, converted to seconds.
        e.timestamp = double(me->timestamp()) / 1000.0;
        Point screen = screenFromQt(me->globalPosition());
        auto* qw = static_cast<QWindow*>(watched);
        // Finds the top-level widget that owns this QWindow to reach our Window. If none matches,
        // `window` stays null and the location stays in screen coordinates.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() != qw) continue;
            if (Window* win = Window::ofWidget(w)) e.window = win->weak_from_this().lock();
            break;
        }
        e.locationInWindow = e.window ? e.window->convertPointFromScreen(screen) : screen;
        auto copy = entries();  // a handler may add or remove monitors
        for (auto& en : copy) {
            // Skips global entries, entries whose mask lacks this button's bit, entries with no
            // handler, and monitors removed by an earlier handler in this same dispatch.
            if (en.global || !(en.mask & bit) || !en.local || !stillRegistered(en.token)) continue;
            // Returning true from the filter stops Qt delivering the press, and monitors later in
            // the list are not asked.
            if (!en.local(e)) return true;  // swallowed
        }
        return false;
    }
};

// Runs its body only on the first call, whichever add triggers it.
void ensureInstalled() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new PressFilter);
    Application::shared().addActivationObserver([](bool active) {
        if (active) return;
        MonitorEvent e;
        e.button = MouseButton::Left;
        e.locationInWindow = FAR_AWAY_POINT;
        e.fromDeactivation = true;
        // Timed with the scheduler's monotonic clock, not Qt's event clock.
        e.timestamp = scheduler().monotonic();
        auto copy = entries();
        for (auto& en : copy)
            if (en.global && (en.mask & EVENT_MASK_LEFT_MOUSE_DOWN) && en.remote && stillRegistered(en.token))
                en.remote(e);
    });
}

}  // namespace

Point MonitorEvent::screenLocation() const {
    return window ? window->convertPointToScreen(locationInWindow) : locationInWindow;
}

EventMonitor::Token EventMonitor::addLocal(unsigned mask, std::function<bool(const MonitorEvent&)> handler) {
    ensureInstalled();
    int t = gNextToken++;
    entries().push_back({t, mask, false, std::move(handler), nullptr});
    return t;
}

EventMonitor::Token EventMonitor::addGlobal(unsigned mask, std::function<void(const MonitorEvent&)> handler) {
    ensureInstalled();
    int t = gNextToken++;
    entries().push_back({t, mask, true, nullptr, std::move(handler)});
    return t;
}

// Removing an unknown token changes nothing.
void EventMonitor::remove(Token token) {
    auto& e = entries();
    e.erase(std::remove_if(e.begin(), e.end(), [&](const Entry& x) { return x.token == token; }), e.end());
}

int EventMonitor::count() { return int(entries().size()); }

}  // namespace platform
