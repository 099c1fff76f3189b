// PopoverController: lazy views, refreshUI, popoverDidClose, notify.
#include "AppFixtures.h"

#include "panel/PopoverView.h"

#include <gtest/gtest.h>

#include <set>

using apptest::FakeMonitor;

namespace {

// Stands in for the application delegate; records what the controller asks.
class RecordingDelegate : public platform::ApplicationDelegate, public core::AppDelegateApi {
public:
    void updateIcon() override {
        ++repaints;
        menuOpenAtRepaint = menuOpen;
    }
    void quitAll() override { ++quits; }
    int repaints = 0, quits = 0;
    bool menuOpenAtRepaint = true;
};

class Controller : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        delegate = std::make_shared<RecordingDelegate>();
        platform::Application::shared().setDelegate(delegate);
        controller = std::make_shared<core::PopoverController>();
    }
    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<core::PopoverController> controller;
};

}  // namespace

TEST_F(Controller, ViewsAreMadeOnceOnFirstUse) {
    EXPECT_FALSE(controller->hasSystemMonitor());
    EXPECT_FALSE(controller->hasPopoverView());
    auto m = controller->systemMonitor();
    EXPECT_EQ(m, controller->systemMonitor());
    auto fake = std::dynamic_pointer_cast<FakeMonitor>(m);
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->builds, 1);   // built once at creation
    auto p = controller->popoverView();
    EXPECT_EQ(p, controller->popoverView());
    auto panel = std::dynamic_pointer_cast<panel::PopoverView>(p);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->appDel.lock(), controller);
}

TEST_F(Controller, PopoverIsTransientShowsThePanelAndFollowsItsSize) {
    auto pop = controller->popover();
    EXPECT_EQ(pop, controller->popover());
    EXPECT_EQ(pop->contentView(), controller->popoverView());
    EXPECT_EQ(pop->behavior(), platform::PopoverBehavior::Transient);
    EXPECT_TRUE(pop->animates());
    EXPECT_EQ(pop->delegate(), controller);
    controller->syncPopoverSize();
    EXPECT_EQ(pop->contentSize(), controller->popoverView()->frame().size);
    controller->popoverView()->setFrameSize({820, 640});
    controller->syncPopoverSize();
    EXPECT_EQ(pop->contentSize(), (platform::Size{820, 640}));
}

TEST_F(Controller, ClosingThePopoverClosesTheNoticeWindow) {
    auto panel = std::dynamic_pointer_cast<panel::PopoverView>(controller->popoverView());
    auto notice = std::make_shared<platform::Panel>(platform::Rect{0, 0, 100, 80}, platform::WINDOW_STYLE_TITLED);
    notice->orderFrontRegardless();
    panel->noticePanel = notice;
    EXPECT_EQ(panel->noticeWindow(), notice.get());
    controller->popoverDidClose();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(panel->noticePanel);
    EXPECT_EQ(panel->noticeWindow(), nullptr);
}

TEST_F(Controller, RefreshUiReloadsTheFileThenRepaints) {
    core::AppState changed = controller->state;
    changed.restartIntervalDays = 30;
    changed.save();
    controller->refreshUI();
    EXPECT_EQ(controller->state.restartIntervalDays, 30);
    EXPECT_EQ(delegate->repaints, 1);
}

TEST_F(Controller, RefreshUiWithoutAnAppDelegateOnlyReloads) {
    platform::Application::shared().setDelegate({});
    controller->refreshUI();
    EXPECT_EQ(delegate->repaints, 0);
}

TEST_F(Controller, PopoverDidCloseSavesUnlocksRepaintsAndGuardsForPointThreeSeconds) {
    auto p = controller->popoverView();
    auto m = std::dynamic_pointer_cast<FakeMonitor>(controller->systemMonitor());
    p->lockedHeight = 700;
    delegate->menuOpen = true;
    controller->state.restartIntervalDays = 45;   // changed, not saved

    controller->popoverDidClose();

    EXPECT_EQ(core::AppState::decode(apptest::readFile(core::STATE_PATH()))->restartIntervalDays, 45);
    EXPECT_EQ(m->stops, 1);
    EXPECT_FALSE(p->lockedHeight.has_value());
    EXPECT_FALSE(delegate->menuOpen);
    EXPECT_EQ(delegate->repaints, 1);
    EXPECT_FALSE(delegate->menuOpenAtRepaint);   // repainted in the closed look
    EXPECT_TRUE(delegate->suppressNextOpen);

    testenv::clock().advance(0.29);
    EXPECT_TRUE(delegate->suppressNextOpen);
    testenv::clock().advance(0.01);
    EXPECT_FALSE(delegate->suppressNextOpen);
}

TEST_F(Controller, TheGuardBlockKeepsTheDelegateAlive) {
    controller->popoverDidClose();
    std::weak_ptr<RecordingDelegate> weak = delegate;
    delegate.reset();
    platform::Application::shared().setDelegate({});
    ASSERT_FALSE(weak.expired());
    testenv::clock().advance(0.3);
    EXPECT_TRUE(weak.expired());
}

TEST_F(Controller, NotifyPostsAtOnceWithTheDefaultSoundAndFreshIdentifiers) {
    apptest::NotificationRecorder rec;
    controller->notify("✅ 已启动", "正文");
    controller->notify("✅ 已启动", "正文");
    ASSERT_EQ(rec.sink->delivered.size(), 2u);
    std::set<std::string> ids;
    for (const auto& n : rec.sink->delivered) {
        EXPECT_EQ(n.title, "✅ 已启动");
        EXPECT_EQ(n.body, "正文");
        EXPECT_TRUE(n.defaultSound);
        EXPECT_FALSE(n.identifier.empty());
        ids.insert(n.identifier);
    }
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(Controller, EmptyAccentBecomesOrangeAndIsSaved) {
    core::AppState s;
    s.accentColorHex = "";
    s.save();
    core::PopoverController c;
    EXPECT_EQ(c.state.accentColorHex, "#FF9500");
    EXPECT_EQ(core::AppState::decode(apptest::readFile(core::STATE_PATH()))->accentColorHex, "#FF9500");
}
