#include "platform/ui/Application.h"

#include "platform/sys/Scheduler.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int gSignalPipe[2] = {-1, -1};
// Set by the handler of a quit signal, taken by whoever acts on it first.
std::atomic<int> gQuitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
// The event loop is being left: the input still queued is dropped.
bool gLeavingLoop = false;

void onQuitSignal(int) {
    gQuitSignal.store(1);
    // Wakes the loop while it waits for events.
    char c = 1;
    if (gSignalPipe[1] >= 0) {
        ssize_t n = ::write(gSignalPipe[1], &c, 1);
        (void)n;
    }
}

void actOnQuitSignal() {
    if (gQuitSignal.exchange(0)) Application::shared().terminate();
}

bool isInput(const QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletMove:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

// Looks at every input event the window system delivers, before it is
// handled. Under a flood of input the loop can spend a long while handing
// over queued events before it looks at the signal pipe again; a quit
// signal is acted upon here at the next of them instead, and once the loop
// is being left, what input is still queued is dropped.
class QuitSignalFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (!e->spontaneous() || !isInput(e)) return false;
        if (gQuitSignal.load()) actOnQuitSignal();
        return gLeavingLoop;
    }
};

}  // namespace

// SIGTERM, SIGINT and SIGHUP (the session ends) end the application through
// terminate(), so the delegate hears applicationWillTerminate as it does for a
// quit from the system, and the process exits with status 0.
void installQuitSignals() {
    QObject* parent = QCoreApplication::instance();
    if (!parent || gSignalPipe[0] >= 0) return;
    if (::pipe(gSignalPipe) != 0) return;
    ::fcntl(gSignalPipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(gSignalPipe[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    ::fcntl(gSignalPipe[0], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buf[16];
        while (::read(gSignalPipe[0], buf, sizeof buf) > 0) {
        }
        actOnQuitSignal();
    });
    parent->installEventFilter(new QuitSignalFilter(parent));
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

void prepareProcess() {
    // A closed standard stream would hand its number to the next file opened,
    // which would then receive what is meant for the stream.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    // A reader that went away makes a write fail, not the process end.
    // (Children get the default back: our process launcher resets every
    // signal for them, and Qt's detached start resets this one.)
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    // A write past the file-size limit the process was started with fails
    // (EFBIG) and goes the way of any failed write, rather than ending it.
    // Caught, not ignored: a program it starts gets the default back at
    // exec, whatever starts it.
    struct sigaction failWrite {};
    failWrite.sa_handler = [](int) {};
    sigemptyset(&failWrite.sa_mask);
    failWrite.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &failWrite, nullptr);
}

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

std::shared_ptr<ApplicationDelegate> Application::delegate() const { return delegate_.lock(); }

void Application::activate(bool) {
    ++activations_;
    if (QApplication::instance()) {
        // The most recently active of our visible windows takes the focus.
        QWidget* target = QApplication::activeWindow();
        if (!target) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !w->testAttribute(Qt::WA_ShowWithoutActivating) &&
                    !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
                    target = w;
            }
        }
        if (target) {
            target->raise();
            // Our windows of a higher level (the alarm's banner) stay in front of it.
            if (const Window* front = Window::ofWidget(target)) {
                auto ordered = Window::orderedWindows();  // front to back
                for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
                    if ((*it)->level() > front->level()) (*it)->qtWidget()->raise();
            }
            target->activateWindow();
        }
    }
    setActive(true);
}

void Application::deactivate() { setActive(false); }

void Application::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (auto d = delegate()) {
        if (active) d->applicationDidBecomeActive();
        else d->applicationDidResignActive();
    }
    // Copy: an observer may add or remove observers.
    auto observers = observers_;
    for (auto& [id, fn] : observers) {
        bool stillThere = std::any_of(observers_.begin(), observers_.end(), [&](auto& o) { return o.first == id; });
        if (stillThere && fn) fn(active);
    }
}

int Application::addActivationObserver(std::function<void(bool)> fn) {
    int id = nextObserver_++;
    observers_.emplace_back(id, std::move(fn));
    return id;
}

void Application::removeActivationObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](auto& o) { return o.first == id; }),
                     observers_.end());
}

void Application::finishLaunching() {
    if (auto d = delegate()) d->applicationDidFinishLaunching();
}

void Application::terminate() {
    if (!willTerminateSent_) {
        willTerminateSent_ = true;
        if (auto d = delegate()) d->applicationWillTerminate();
    }
    terminated_ = true;
    if (terminateHandler_) {
        terminateHandler_();
        return;
    }
    if (loopRunning_ && QCoreApplication::instance()) {
        gLeavingLoop = true;
        QCoreApplication::exit(0);
    }
}

void Application::setTerminateHandler(std::function<void()> handler) { terminateHandler_ = std::move(handler); }

void Application::lastWindowClosed() {
    auto d = delegate();
    if (d && d->applicationShouldTerminateAfterLastWindowClosed()) terminate();
}

void Application::beep() {
    ++beeps_;
    if (QApplication::instance() && QGuiApplication::platformName() != QLatin1String("offscreen")) QApplication::beep();
}

bool Application::sendAction(const std::function<void()>& action) const {
    if (!action) return false;
    action();
    return true;
}

void Application::resetForTesting() {
    delegate_.reset();
    active_ = false;
    activations_ = 0;
    beeps_ = 0;
    terminated_ = false;
    willTerminateSent_ = false;
    terminateHandler_ = nullptr;
    policy_ = ActivationPolicy::Regular;
}

int runApplication(int argc, char** argv, std::function<void()> didFinishLaunching) {
    prepareProcess();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland) && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Sounds play through the toolkit's FFmpeg media backend unless the user
    // chose another: its GStreamer backend crashes while making a player when
    // the GStreamer base plugins are not installed (only their libraries).
    ::setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);
    QApplication qtApp(argc, argv);
    // Qt takes the C library's locale from the environment; every number the
    // application formats or parses is written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    // A menu-bar helper never quits because its last window closed; the
    // delegate is asked instead (Application::lastWindowClosed).
    QApplication::setQuitOnLastWindowClosed(false);
    setScheduler(makeRealScheduler());
    installQuitSignals();

    Application& app = Application::shared();
    QObject::connect(&qtApp, &QGuiApplication::applicationStateChanged, [&app](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) app.setActive(true);
        else if (s == Qt::ApplicationInactive) app.setActive(false);
    });
    QObject::connect(&qtApp, &QGuiApplication::lastWindowClosed, [&app] { app.lastWindowClosed(); });
    // A session end (log-out) ends the loop without terminate(): tell the delegate too.
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, [&app] {
        if (!app.willTerminateSent_) {
            app.willTerminateSent_ = true;
            if (auto d = app.delegate()) d->applicationWillTerminate();
        }
    });
    QTimer::singleShot(0, [&app, fn = std::move(didFinishLaunching)] {
        if (fn) fn();
        app.finishLaunching();
    });
    app.loopRunning_ = true;
    int rc = qtApp.exec();
    app.loopRunning_ = false;
    return rc;
}

void processPendingEvents() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace platform
