// TockwellHelper: a menu-bar helper that plans and supervises automatic
// restarts. No dock entry, no main window: one status item and its popover.

#include "app/AppDelegate.h"
#include "app/ViewFactories.h"
#include "platform/ui/Application.h"

#include <memory>

namespace {

// Set once by main, kept for the life of the process.
platform::Application* application = nullptr;
std::shared_ptr<app::AppDelegate> delegate;

}  // namespace

int main(int argc, char** argv) {
    app::installViewFactories();
    application = &platform::Application::shared();
    delegate = std::make_shared<app::AppDelegate>();
    application->setDelegate(delegate);
    application->setActivationPolicy(platform::ActivationPolicy::Accessory);
    return platform::runApplication(argc, argv);
}
