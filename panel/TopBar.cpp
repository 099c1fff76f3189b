// The top bar of the panel and the commands behind it: quitting, restarting
// at once, launch at login and the full reset.

#include "panel/AlarmEngineReset.h"
#include "panel/PopoverView.h"
#include "panel/SectionKit.h"

#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"

#include <string>

namespace panel {

using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

namespace files = platform::files;

namespace {

// Deletes every entry of one of the work folder's own folders, one after
// another; an entry that cannot be deleted is skipped. The folder stays. A
// link standing in place of the folder is left alone (what it points to is
// not ours), and links inside are removed themselves, never followed.
void emptyWorkSubfolder(const std::string& dir) {
    if (files::isSymbolicLink(dir) || !files::isDirectory(dir)) return;
    for (const auto& name : files::list(dir)) files::removeAll(dir + "/" + name);
}

}  // namespace

void PopoverView::buildTopBar(const BuildGeometry& g, const core::AppState& state) {
    const double buttonY = g.topY - 14;

    // From right to left: notice, quit, restart now, launch at login, reset.
    auto notice = std::make_shared<platform::Button>(Rect{PW - 16 - 30, buttonY, 30, 28});
    notice->setBezelStyle(platform::BezelStyle::Rounded);
    notice->setImage(platform::symbolImage("magnifyingglass", 13).withTemplate(true));
    notice->setAccessibilityLabel("放大镜");   // the magnifier image's description
    notice->setImagePosition(platform::ImagePosition::ImageOnly);
    notice->setContentTintColor(systemColor(SystemColor::ControlAccent));
    notice->setToolTip("放大显示本段文字（弹窗位于「联系Velmoran」处）");
    notice->setAction(action(&PopoverView::openNoticeWindow));
    addSubview(notice);

    auto quit = std::make_shared<platform::Button>(Rect{notice->frame().x() - 10 - 152, buttonY, 152, 28});
    quit->setBezelStyle(platform::BezelStyle::Rounded);
    quit->setBezelColor(systemColor(SystemColor::Red));
    whiteTitle(*quit, "退出图克维");
    quit->setAction(action(&PopoverView::quitApp));
    addSubview(quit);

    auto restart = std::make_shared<platform::Button>(Rect{quit->frame().x() - 10 - 100, buttonY, 100, 28});
    restart->setBezelStyle(platform::BezelStyle::Rounded);
    restart->setBezelColor(systemColor(SystemColor::Orange));
    whiteTitle(*restart, "立刻重启");
    restart->setAction(action(&PopoverView::restartNow));
    addSubview(restart);

    const double x0 = restart->frame().x() - 10 - 104;
    addSubview(makeLabel("开机自启", Rect{x0, g.topY - 8, 54, 16}, platform::Font::system(10, platform::FontWeight::Medium),
                         systemColor(SystemColor::SecondaryLabel)));

    auto loginSwitch = std::make_shared<platform::Switch>(Rect{x0 + 58, g.topY - 10, 46, 20});
    loginSwitch->setControlSize(platform::ControlSize::Small);
    loginSwitch->setOn(state.launchAtLogin.value_or(false));
    loginSwitch->setAction(action(&PopoverView::toggleLaunchAtLogin));
    addSubview(loginSwitch);
    launchAtLoginSwitch = loginSwitch;

    auto reset = std::make_shared<platform::Button>(Rect{x0 - 10 - 56, buttonY, 56, 28});
    reset->setBezelStyle(platform::BezelStyle::Rounded);
    reset->setTitle("重置");
    reset->setToolTip("重置整个软件：恢复默认设置、清除已上传铃声、关闭自动重启与开机自启");
    reset->setAction(action(&PopoverView::globalReset));
    addSubview(reset);

    // The status line over the rest of the width; updateHint writes it.
    auto hint = makeLabel("", Rect{16, g.topY - 10, reset->frame().x() - 20 - 16, 20},
                          platform::Font::system(12, platform::FontWeight::Medium),
                          systemColor(SystemColor::SecondaryLabel), platform::TextAlignment::Center);
    hint->setLineBreakMode(platform::LineBreakMode::Clipping);
    hint->setDrawsBackground(false);
    hint->setBezeled(false);
    addSubview(hint);
    topHint = hint;
}

void PopoverView::updateHint() {
    if (!topHint) return;
    const core::AppState& st = controller().state;
    if (st.enabled) {
        topHint->setStringValue("已启动 · " + st.scheduleStartDesc() + " 开始监测 · " + st.nextRestartDesc() +
                                " 自动重启");
        topHint->setTextColor(systemColor(SystemColor::Label));
    } else {
        topHint->setStringValue("默认当天开始 · 点击「开始」启动自动重启");
        topHint->setTextColor(systemColor(SystemColor::SecondaryLabel));
    }
    if (statLabel) statLabel->setStringValue(daysUntilRestartDesc());
}

void PopoverView::quitApp() {
    if (auto c = appDel.lock()) c->quitAll();
}

void PopoverView::restartNow() {
    platform::Alert alert;
    alert.alertStyle = platform::AlertStyle::Warning;
    alert.messageText = "立刻重启 Mac？";
    alert.informativeText = "将跳过计划倒计时立即重启，重启前仍会温柔关闭浏览器等应用。请先保存正在进行的工作。";
    alert.addButton("立即重启");
    alert.addButton("取消");
    if (alert.runModal() != platform::ALERT_FIRST_BUTTON_RETURN) return;
    if (auto c = appDel.lock()) c->restartNow();
}

void PopoverView::toggleLaunchAtLogin() {
    const bool on = launchAtLoginSwitch && launchAtLoginSwitch->isOn();
    core::PopoverController& c = controller();
    c.state.launchAtLogin = on;
    c.state.save();
    c.setAppLogin(on);
}

void PopoverView::globalReset() {
    // 1. Nothing changes unless the user confirms.
    platform::Alert alert;
    alert.alertStyle = platform::AlertStyle::Warning;
    alert.messageText = "重置整个软件？";
    alert.informativeText = "将恢复默认设置、清除全部已上传铃声、关闭自动重启与开机自启。此操作不可撤销。";
    alert.addButton("重置");
    alert.addButton("取消");
    if (alert.runModal() != platform::ALERT_FIRST_BUTTON_RETURN) return;

    core::PopoverController& c = controller();
    // 2. The disable script, waited for; what it says does not matter.
    c.runShell(core::DISABLE_SCRIPT(), {});
    // 3. The restart agent's property list (the agent is not unloaded here).
    files::remove(core::restartAgentPlistPath());
    // 4. The login agent.
    c.setAppLogin(false);
    // 5-6. Imported sounds and the banner image.
    emptyWorkSubfolder(core::ALARM_DIR());
    emptyWorkSubfolder(core::ALARM_BG_DIR());
    // 7. The alarm engine: stopped, its sound and banner settings back to new.
    stopAndResetAlarmEngine();
    // 8. The default state with the orange accent.
    c.state = core::AppState{};
    c.state.accentColorHex = core::DEFAULT_ACCENT_HEX;
    c.state.save();
    // 9. The panel shows it (and the alarm engine takes the new banner settings).
    refresh();
    // 10-11. The status item, and the popover's size.
    c.refreshUI();
    c.syncPopoverSize();
    if (auto delegate = core::currentAppDelegate()) delegate->updateIcon();
    // 12.
    c.notify("已重置", "所有设置已恢复默认");
}

}  // namespace panel
