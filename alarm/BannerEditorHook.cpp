#include "alarm/BannerEditorHook.h"

#include "alarm/AlarmBackgroundWindow.h"

namespace alarms {

void openBannerEditor(const std::shared_ptr<core::PopoverController>& host) { AlarmBackgroundWindow::present(host); }

}  // namespace alarms
