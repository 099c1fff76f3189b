// The top bar of the panel: its status line (topHint) and updateHint, which
// also writes the countdown column's time-left label.

#include "panel/PopoverView.h"

#include "platform/ui/SystemColors.h"

namespace panel {

using platform::Rect;
using platform::SystemColor;

namespace {

// The bar's controls from the right edge leftwards, each 10 points from the
// next: notice button, quit, restart now, the launch-at-login group, reset.
constexpr double BAR_MARGIN = 16;
constexpr double BAR_GAP = 10;
constexpr double NOTICE_W = 30;
constexpr double QUIT_W = 152;
constexpr double RESTART_NOW_W = 100;
constexpr double LOGIN_GROUP_W = 104;
constexpr double RESET_W = 56;
// The status line keeps this much room to the reset button.
constexpr double HINT_GAP = 20;

// x of the reset button, the leftmost control of the bar [322].
double resetButtonX() {
    const double noticeX = PopoverView::PW - BAR_MARGIN - NOTICE_W;
    const double quitX = noticeX - BAR_GAP - QUIT_W;
    const double restartNowX = quitX - BAR_GAP - RESTART_NOW_W;
    const double loginX = restartNowX - BAR_GAP - LOGIN_GROUP_W;
    return loginX - BAR_GAP - RESET_W;
}

}  // namespace

void PopoverView::buildTopBar(const BuildGeometry& g) {
    // The status line over the width left of the reset button; updateHint
    // writes it at the end of the build.
    auto hint = platform::TextField::label("", Rect{BAR_MARGIN, g.topY - 10, resetButtonX() - HINT_GAP - BAR_MARGIN, 20});
    hint->setFont(platform::Font::system(12, platform::FontWeight::Medium));
    hint->setTextColor(platform::systemColor(SystemColor::SecondaryLabel));
    hint->setAlignment(platform::TextAlignment::Center);
    hint->setLineBreakMode(platform::LineBreakMode::Clipping);
    hint->setBezeled(false);
    hint->setDrawsBackground(false);
    addSubview(hint);
    topHint = hint;
}

void PopoverView::updateHint() {
    // 1. No build yet.
    if (!topHint) return;
    // 2.
    const core::AppState& s = controller().state;
    // 3.-4.
    if (s.enabled) {
        topHint->setStringValue("已启动 · " + s.scheduleStartDesc() + " 开始监测 · " + s.nextRestartDesc() + " 自动重启");
        topHint->setTextColor(platform::systemColor(SystemColor::Label));
    } else {
        topHint->setStringValue("默认当天开始 · 点击「开始」启动自动重启");
        topHint->setTextColor(platform::systemColor(SystemColor::SecondaryLabel));
    }
    // 5.
    if (statLabel) statLabel->setStringValue(daysUntilRestartDesc());
}

}  // namespace panel
