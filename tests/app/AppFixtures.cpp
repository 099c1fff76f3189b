#include "AppFixtures.h"

#include "panel/PopoverView.h"
#include "platform/ui/DrawContext.h"
#include "support/UiHarness.h"

namespace apptest {

void installPanelWithFakeMonitor() {
    core::ControllerViewFactories f;
    f.makeMonitor = [](core::PopoverController&) {
        return std::make_shared<FakeMonitor>(platform::Rect{0, 0, core::MONITOR_INITIAL_WIDTH,
                                                            core::MONITOR_INITIAL_HEIGHT});
    };
    f.makePanel = [](core::PopoverController& c) {
        return panel::PopoverView::create(c.shared_from_this());
    };
    core::setControllerViewFactories(std::move(f));
}

std::string launch(app::AppDelegate& delegate) {
    testing::internal::CaptureStdout();
    delegate.applicationDidFinishLaunching();
    return testing::internal::GetCapturedStdout();
}

void dispose(std::shared_ptr<app::AppDelegate>& delegate) {
    if (!delegate) return;
    if (delegate->controller && delegate->controller->hasPopover()) delegate->controller->popover()->close();
    if (delegate->statusItem) platform::StatusBar::system().removeStatusItem(delegate->statusItem);
    delegate.reset();
}

void snapshotOn(platform::View& view, const platform::Color& background, const std::string& name) {
    uitest::host(view);
    platform::Image shot = view.snapshot();
    platform::Rect all{0, 0, shot.size().width, shot.size().height};
    platform::Image composed = platform::Image::draw(all.size, [&](platform::DrawContext& ctx) {
        ctx.fillRect(all, background);
        ctx.drawImage(shot, all);
    });
    EXPECT_TRUE(composed.writePng(testenv::snapshotDir() + "/" + name + ".png"));
}

}  // namespace apptest
