#include "alarm/BannerEditorHook.h"

#include "platform/ui/Alert.h"

namespace alarms {

void openBannerEditor(const std::shared_ptr<core::PopoverController>& host) {
    platform::Alert alert;
    alert.alertStyle = platform::AlertStyle::Informational;
    alert.messageText = BANNER_EDITOR_UNAVAILABLE_TITLE;
    alert.informativeText = BANNER_EDITOR_UNAVAILABLE_TEXT;
    alert.addButton(BANNER_EDITOR_UNAVAILABLE_BUTTON);
    alert.runModal();
}

}  // namespace alarms
