#pragma once
// Driving the real panel: a launched application delegate with the fake
// monitor, the panel and its popover, and finding the panel's controls.

#include "app/AppFixtures.h"

#include "app/AppDelegate.h"
#include "panel/PopoverView.h"
#include "platform/sys/Process.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Popover.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace paneltest {

// Every view of a tree (the root included) that is a T and passes `pick`.
template <class T>
std::vector<std::shared_ptr<T>> findAll(const platform::View& root, const std::function<bool(const T&)>& pick = {}) {
    std::vector<std::shared_ptr<T>> out;
    std::function<void(const platform::View&)> walk = [&](const platform::View& v) {
        for (const auto& child : v.subviews()) {
            if (auto t = std::dynamic_pointer_cast<T>(child))
                if (!pick || pick(*t)) out.push_back(t);
            walk(*child);
        }
    };
    walk(root);
    return out;
}

// The text a button shows (its attributed title when it has one).
inline std::string shownTitle(const platform::Button& b) {
    return b.attributedTitle().isEmpty() ? b.title() : b.attributedTitle().string();
}

// The one button of the tree showing `title` (a test failure when not one).
inline std::shared_ptr<platform::Button> button(const platform::View& root, const std::string& title) {
    auto found = findAll<platform::Button>(root, [&](const platform::Button& b) { return shownTitle(b) == title; });
    EXPECT_EQ(found.size(), 1u) << title;
    return found.empty() ? nullptr : found.front();
}

// The labels of the tree showing `text`.
inline std::vector<std::shared_ptr<platform::TextField>> labels(const platform::View& root, const std::string& text) {
    return findAll<platform::TextField>(root, [&](const platform::TextField& f) { return f.stringValue() == text; });
}

// Clicks the middle of a view.
inline void clickMiddle(platform::View& v) {
    uitest::click(v, {v.bounds().midX(), v.bounds().midY()});
}

// A launched application (its delegate is the application's delegate) whose
// controller makes the real panel with the fake monitor; launchctl lines are
// recorded, never run.
class LaunchedPanel : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        delegate = std::make_shared<app::AppDelegate>();
        delegate->statsForMenu = [] { return monitor::SystemStats{}; };
        platform::Application::shared().setDelegate(delegate);
        apptest::launch(*delegate);
        controller()->runCommandLine = [this](const std::string& line) { commandLines.push_back(line); };
        controller()->bundlePath = [] { return std::string("/Applications/TockwellHelper.app"); };
    }
    void TearDown() override {
        if (delegate && delegate->controller && delegate->controller->hasPopoverView())
            panel()->closeNoticeWindow();
        apptest::dispose(delegate);
        platform::Alert::setPresenter({});
        AppTest::TearDown();
    }
    std::shared_ptr<core::PopoverController> controller() { return delegate->controller; }
    std::shared_ptr<panel::PopoverView> panel() {
        return std::dynamic_pointer_cast<panel::PopoverView>(controller()->popoverView());
    }
    std::shared_ptr<platform::Popover> popover() { return controller()->popover(); }
    // Opens the popover as a click on the status item does.
    void openPopover() {
        delegate->iconClicked();
        ASSERT_TRUE(popover()->isShown());
    }
    // The state file as saved now.
    core::AppState savedState() {
        auto s = core::AppState::decode(apptest::readFile(core::STATE_PATH()));
        EXPECT_TRUE(s);
        return s.value_or(core::AppState{});
    }
    // Writes the state file as the check script would, then rebuilds.
    void writeState(const std::function<void(core::AppState&)>& change) {
        core::AppState s;
        s.reload();
        change(s);
        s.save();
        controller()->state.reload();
        panel()->refresh();
    }

    std::shared_ptr<app::AppDelegate> delegate;
    std::vector<std::string> commandLines;
    apptest::NotificationRecorder notes;
};

}  // namespace paneltest
