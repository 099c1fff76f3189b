#include "core/ControllerViews.h"

#include "platform/ui/Application.h"

namespace core {

namespace {
ControllerViewFactories& installedFactories() {
    static ControllerViewFactories factories;
    return factories;
}
}  // namespace

void setControllerViewFactories(ControllerViewFactories factories) {
    installedFactories() = std::move(factories);
}

const ControllerViewFactories& controllerViewFactories() { return installedFactories(); }

std::shared_ptr<AppDelegateApi> currentAppDelegate() {
    return platform::Application::shared().delegateAs<AppDelegateApi>();
}

}  // namespace core
