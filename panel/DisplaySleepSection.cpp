// The display-sleep section of the left column: after how many idle minutes
// the display turns off, applied with administrator rights, and the machine's
// earlier value put back. Every outcome reaches the user as a notification.

#include "panel/PopoverView.h"

#include "core/Fatal.h"
#include "monitor/DisplaySleep.h"
#include "platform/sys/Strings.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

namespace panel {

using platform::Rect;

namespace {

struct Preset {
    const char* title;
    int minutes;  // the item's tag; -1 leaves the system's setting alone
};
constexpr std::array<Preset, 8> PRESETS{{
    {"跟随系统（不修改）", -1},
    {"2 分钟", 2},
    {"5 分钟", 5},
    {"10 分钟", 10},
    {"15 分钟", 15},
    {"30 分钟", 30},
    {"1 小时", 60},
    {"永不休眠", 0},
}};
constexpr int64_t FOLLOW_SYSTEM = -1;

// The machine's recorded value. The machine never reports a negative one: such
// a value from the state file is no record of it.
std::optional<int64_t> recordedOriginal(const core::AppState& state) {
    if (state.displaySleepOriginal && *state.displaySleepOriginal >= 0) return state.displaySleepOriginal;
    return std::nullopt;
}

// A whole decimal number of 0 or more (an optional sign, digits, within 64
// bits) after trimming blanks; none otherwise.
std::optional<int64_t> customMinutes(const std::string& text) {
    std::string t = platform::trimmingWhitespace(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '+') return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || ptr != t.data() + t.size() || value < 0) return std::nullopt;
    return value;
}

// The preset for stored minutes (anything below -1 counts as -1); none
// selected when the value is no preset's.
void selectPreset(platform::PopUpButton& popup, int64_t stored) {
    const int64_t v = std::max(FOLLOW_SYSTEM, stored);
    for (int i = 0; i < popup.numberOfItems(); ++i) {
        if (int64_t(popup.item(i)->tag) == v) {
            popup.selectItem(i);
            return;
        }
    }
    popup.selectItem(-1);
}

std::string customText(int64_t stored) { return stored < 0 ? std::string() : std::to_string(stored); }

// Sets the machine's display sleep to `minutes` with administrator rights.
// Success: `stored` becomes the saved minutes, the user is told with
// `okTitle` / `okBody` and the controls show the new state. Failure: the user
// is told with `failTitle` and the system's message; nothing is saved. The
// result arrives before this returns; the panel is held weakly all the same.
void applyDisplaySleepChange(std::weak_ptr<PopoverView> weak, int64_t minutes, int64_t stored,
                             const std::string& failTitle, const std::string& okTitle, const std::string& okBody) {
    monitor::applyDisplaySleep(minutes, [=](bool ok, const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        auto controller = self->appDel.lock();
        if (!controller) core::fatal("PopoverView", "display sleep without a controller");
        if (!ok) {
            controller->notify(failTitle, message);
            return;
        }
        controller->state.displaySleepMinutes = stored;
        controller->state.save();
        controller->notify(okTitle, okBody);
        self->syncDisplaySleepUI();
    });
}

}  // namespace

void PopoverView::buildDisplaySleepSection(core::PopoverController& controller, BuildGeometry& g) {
    using platform::Font;
    using platform::TextField;
    const core::AppState& state = controller.state;
    auto weak = weakPanel();
    const double x = g.colX(0), w = g.colW;
    double& y = g.leftY;

    y -= 18;
    auto header = TextField::label("🖥 显示器休眠", Rect{x, y, w, 18});
    header->setFont(Font::system(12, platform::FontWeight::Semibold));
    addSubview(header);

    y -= 26;
    auto popup = std::make_shared<platform::PopUpButton>(Rect{x, y, w, 26}, false);
    for (const Preset& p : PRESETS) {
        popup->addItem(p.title);
        popup->lastItem()->tag = p.minutes;
    }
    selectPreset(*popup, state.displaySleepMinutes);
    popup->setAction([weak] {
        if (auto self = weak.lock()) self->displaySleepPopupChanged();
    });
    addSubview(popup);
    displaySleepPopup = popup;

    y -= 36;
    auto caption = TextField::label("自定义(分钟)：", Rect{x, y + 1, 84, 22});
    caption->setFont(Font::system(11));
    caption->setTextColor(platform::systemColor(platform::SystemColor::SecondaryLabel));
    addSubview(caption);
    auto custom = std::make_shared<TextField>(Rect{x + 84, y, w - 84, 22});
    custom->setPlaceholderString("如 20");
    custom->setBezelStyle(platform::TextFieldBezelStyle::Rounded);
    custom->setFont(Font::system(12));
    custom->setStringValue(customText(state.displaySleepMinutes));
    custom->setAction([weak] {
        if (auto self = weak.lock()) self->displaySleepCustomChanged();
    });
    addSubview(custom);
    displaySleepCustomField = custom;

    y -= 34;
    auto apply = platform::Button::make(Rect{x, y, w, 28}, "", [weak] {
        if (auto self = weak.lock()) self->displaySleepApply();
    });
    apply->setBezelStyle(platform::BezelStyle::Rounded);
    apply->setBezelColor(platform::systemColor(platform::SystemColor::ControlAccent));
    whiteTitle(*apply, "应用设置");
    addSubview(apply);

    y -= 36;
    auto restore = platform::Button::make(Rect{x, y, w, 24}, "恢复系统默认", [weak] {
        if (auto self = weak.lock()) self->displaySleepRestore();
    });
    restore->setBezelStyle(platform::BezelStyle::Rounded);
    restore->setControlSize(platform::ControlSize::Small);
    restore->setEnabled(state.displaySleepOriginal.has_value());
    addSubview(restore);
    displaySleepRestoreBtn = restore;

    y -= 24;
}

void PopoverView::displaySleepPopupChanged() {
    // The chosen preset stays selected for the next apply.
    if (displaySleepCustomField) displaySleepCustomField->setStringValue("");
}

void PopoverView::displaySleepCustomChanged() {
    if (!displaySleepCustomField || !displaySleepPopup) return;
    if (!platform::trimmingWhitespace(displaySleepCustomField->stringValue()).empty())
        displaySleepPopup->selectItem(-1);
}

void PopoverView::displaySleepApply() {
    if (!displaySleepPopup || !displaySleepCustomField) return;
    core::PopoverController& controller = PopoverView::controller();
    // A usable custom number wins over the preset; no preset means -1.
    const int64_t m = customMinutes(displaySleepCustomField->stringValue())
                          .value_or(displaySleepPopup->selectedItem() ? displaySleepPopup->selectedTag() : FOLLOW_SYSTEM);
    if (m == FOLLOW_SYSTEM) {
        controller.notify("显示器休眠", "已选择「跟随系统」，未修改系统设置");
        return;
    }
    // The machine's own value, once, before the first change (in memory
    // until the next save; it stays absent when it cannot be read).
    if (!recordedOriginal(controller.state)) controller.state.displaySleepOriginal = monitor::readSystemDisplaySleep();
    applyDisplaySleepChange(weakPanel(), m, m, "⚠️ 设置失败", "✅ 显示器休眠已设置",
                            "系统将在闲置 " + monitor::displaySleepDesc(m) + " 后关闭显示器");
}

void PopoverView::displaySleepRestore() {
    core::PopoverController& controller = PopoverView::controller();
    const std::optional<int64_t> recorded = recordedOriginal(controller.state);
    if (!recorded) {
        controller.notify("无法恢复", "未记录系统原始设置");
        return;
    }
    const int64_t original = *recorded;
    applyDisplaySleepChange(weakPanel(), original, FOLLOW_SYSTEM, "⚠️ 恢复失败", "✅ 已恢复系统默认",
                            "显示器休眠恢复为 " + monitor::displaySleepDesc(original));
}

void PopoverView::syncDisplaySleepUI() {
    const core::AppState& state = controller().state;
    if (displaySleepPopup) selectPreset(*displaySleepPopup, state.displaySleepMinutes);
    if (displaySleepCustomField) displaySleepCustomField->setStringValue(customText(state.displaySleepMinutes));
    if (displaySleepRestoreBtn) displaySleepRestoreBtn->setEnabled(state.displaySleepOriginal.has_value());
}

}  // namespace panel
