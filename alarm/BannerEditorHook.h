#pragma once
// The one way the panel opens the banner editor: the alarm section's
// background button calls openBannerEditor with the popover controller.
// Main thread only.

#include <memory>

namespace core {
class PopoverController;
}

namespace alarms {

// Brings the open editor to the front, or opens a new one for `host`.
void openBannerEditor(const std::shared_ptr<core::PopoverController>& host);

}  // namespace alarms
