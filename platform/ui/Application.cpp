#include "platform/ui/Application.h"

#include "platform/sys/Scheduler.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace platform {

int runApplication(int argc, char** argv, std::function<void()> didFinishLaunching) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland) && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // A menu-bar helper never quits because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    setScheduler(makeRealScheduler());
    if (didFinishLaunching) QTimer::singleShot(0, [fn = std::move(didFinishLaunching)] { fn(); });
    return app.exec();
}

}  // namespace platform
