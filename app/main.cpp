// TockwellHelper: a menu-bar helper that plans and supervises automatic
// restarts. No dock entry, no main window: one status item and its popover.

#include "app/AppDelegate.h"
#include "app/ViewFactories.h"
#include "platform/ui/Application.h"

#include <memory>

namespace {

// Set once by main, kept for the life of the process. The delegate (and with
// it the status item, the popover and the views, all backed by Qt widgets) is
// never destroyed: the Qt application is gone by the time static objects
// would be, so they stay until the process ends.
platform::Application* application = nullptr;
std::shared_ptr<app::AppDelegate>* delegate = nullptr;

}  // namespace

int main(int argc, char** argv) {
    app::installViewFactories();
    application = &platform::Application::shared();
    delegate = new std::shared_ptr<app::AppDelegate>(std::make_shared<app::AppDelegate>());
    application->setDelegate(*delegate);
    application->setActivationPolicy(platform::ActivationPolicy::Accessory);
    return platform::runApplication(argc, argv);
}
