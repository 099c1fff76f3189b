// TockwellHelper: a menu-bar helper that plans and supervises automatic
// restarts. No dock entry, no main window: one status item and its popover.

#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "app/ViewFactories.h"
#include "platform/ui/Application.h"

#include <memory>
#include <optional>

namespace {

// Set once by main, kept for the life of the process. The delegate (and with
// it the status item, the popover and the views, all backed by Qt widgets) is
// never destroyed: the Qt application is gone by the time static objects
// would be, so they stay until the process ends.
platform::Application* application = nullptr;
std::shared_ptr<app::AppDelegate>* delegate = nullptr;

}  // namespace

int main(int argc, char** argv) {
    // Standard streams first, so that the lock's file never takes their place.
    platform::prepareProcess();
    // One copy per work folder: a second start ends here, having written nothing.
    const std::optional<platform::FileLock> workFolder = app::claimWorkFolder();
    if (!workFolder) return 0;
    app::installViewFactories();
    application = &platform::Application::shared();
    delegate = new std::shared_ptr<app::AppDelegate>(std::make_shared<app::AppDelegate>());
    application->setDelegate(*delegate);
    application->setActivationPolicy(platform::ActivationPolicy::Accessory);
    return platform::runApplication(argc, argv);
}
