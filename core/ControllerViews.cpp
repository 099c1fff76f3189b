#include "core/ControllerViews.h"

#include "platform/ui/Application.h"

namespace core {

std::shared_ptr<AppDelegateApi> currentAppDelegate() {
    return platform::Application::shared().delegateAs<AppDelegateApi>();
}

}  // namespace core
