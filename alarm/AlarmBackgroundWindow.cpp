// The banner editor's lifetime: the one open editor, opening and bringing it
// to the front, the font faces it offers, closing and what closing restores.

#include "alarm/AlarmBackgroundWindow.h"

#include "core/Fatal.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Font.h"

#include <utility>

namespace alarms {

std::shared_ptr<AlarmBackgroundWindow>& AlarmBackgroundWindow::sharedSlot() {
    // Never destroyed: an editor still open when the process ends holds
    // toolkit windows, which must not be torn down after the toolkit.
    static auto* slot = new std::shared_ptr<AlarmBackgroundWindow>();
    return *slot;
}

std::shared_ptr<AlarmBackgroundWindow> AlarmBackgroundWindow::shared() { return sharedSlot(); }

bool AlarmBackgroundWindow::isOpen() {
    const auto& editor = sharedSlot();
    return editor && editor->window && editor->window->isVisible();
}

void AlarmBackgroundWindow::present(const std::shared_ptr<core::PopoverController>& host) {
    auto& slot = sharedSlot();
    if (slot) {
        // The open editor keeps its host and whatever the user changed.
        if (!slot->window) core::fatal("AlarmBackgroundWindow::present", "the open editor has no panel");
        slot->window->makeKeyAndOrderFront();
        return;
    }
    auto editor = std::make_shared<AlarmBackgroundWindow>();
    editor->host = host;
    slot = editor;
    editor->build();
    if (!editor->window) core::fatal("AlarmBackgroundWindow::present", "the editor was built without a panel");
    editor->window->center();
    editor->window->makeKeyAndOrderFront();
}

std::vector<AlarmBackgroundWindow::FontOption> AlarmBackgroundWindow::fontOptionsFor(
    const std::vector<std::string>& families) {
    std::vector<FontOption> out{{FONT_OPTION_SYSTEM, ""}};
    for (const auto& family : families)
        if (!family.empty() && family.front() != '.') out.push_back({family, family});
    return out;
}

std::vector<AlarmBackgroundWindow::FontOption> AlarmBackgroundWindow::FONT_OPTIONS() {
    return fontOptionsFor(platform::Font::availableFamilies());
}

AlarmBackgroundWindow::~AlarmBackgroundWindow() {
    if (colorObserver_) platform::ColorPanel::shared().removeColorChangeObserver(colorObserver_);
}

std::function<void()> AlarmBackgroundWindow::action(void (AlarmBackgroundWindow::*handler)()) {
    return [weak = weak_from_this(), handler] {
        if (auto self = weak.lock()) ((*self).*handler)();
    };
}

void AlarmBackgroundWindow::closeWindow() {
    if (!window) return;
    window->orderOut();
    window->close();
}

void AlarmBackgroundWindow::windowWillClose(platform::Window&) {
    // 1. No more colour-panel changes.
    if (colorObserver_) {
        platform::ColorPanel::shared().removeColorChangeObserver(colorObserver_);
        colorObserver_ = 0;
    }
    // 2. The popover closes by itself again as it did before.
    if (auto h = host.lock()) h->popover()->setBehavior(prevBehavior);
    // 3. No longer the open editor. The panel is closing from inside one of
    //    its own events (its close button, the Apply button), so the editor and
    //    its controls are let go only once that event is done.
    auto& slot = sharedSlot();
    if (slot.get() == this) {
        auto last = std::move(slot);
        slot.reset();
        platform::scheduler().asyncMain([last = std::move(last)]() mutable { last.reset(); });
    }
}

}  // namespace alarms
