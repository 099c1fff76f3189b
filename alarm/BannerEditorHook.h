#pragma once
// The one way the panel opens the banner editor: the alarm section's
// background button calls openBannerEditor with the popover controller.
//
// Until the editor window exists, it tells the user in a short informational
// alert that the banner keeps its saved look (background image or colour,
// the default coral red when none was set). Main thread only.

#include <memory>

namespace core {
class PopoverController;
}

namespace alarms {

// Brings the open editor to the front, or opens a new one for `host`.
void openBannerEditor(const std::shared_ptr<core::PopoverController>& host);

// The texts of the interim alert.
inline constexpr const char* BANNER_EDITOR_UNAVAILABLE_TITLE = "提示框背景";
inline constexpr const char* BANNER_EDITOR_UNAVAILABLE_TEXT =
    "背景编辑器尚未提供。到点时的提示框沿用已保存的背景图或背景色（未设置时为默认的珊瑚红）。";
inline constexpr const char* BANNER_EDITOR_UNAVAILABLE_BUTTON = "好";

}  // namespace alarms
