// Pictures of the whole panel with its real monitor: as it opens, with the
// colour box open, and with the notice window over it (build/snapshots/).
#include "PanelFixtures.h"

#include "app/ViewFactories.h"
#include "panel/AboutSection.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"
#include "stats/Fakes.h"

#include <gtest/gtest.h>

using paneltest::findAll;
using platform::Rect;

namespace {

// Fixture that launches a real delegate on a fixed 1600 by 1000 screen, with fake stats sources
// and a state saved beforehand, then opens the popover. Each test therefore starts with the panel
// already showing its first sample.
class PanelPictures : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The screen list is replaced so that popover placement does not depend on the machine's
        // displays. TearDown passes nullopt to undo this.
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen>{{{0, 0, 1600, 1000}, {0, 0, 1600, 970}}});
        statstest::useFixedFigures(*host, *smc);
        // The view factories build a real SystemStatsFetcher over the fakes, so the panel shows
        // the fixed figures set just above rather than live readings.
        app::installViewFactories([this] {
            return std::make_shared<monitor::SystemStatsFetcher>(monitor::SystemStatsSources{host, runner.runner(), smc});
        });
        core::AppState s;
        s.enabled = true;
        s.accentColorHex = "#FF9500";
        s.launchAtLogin = true;
        s.scheduleStart = "2024-09-09T16:00:00Z";
        s.nextRestartTarget = "2024-09-24T04:00:00Z";
        // The state is saved before launch so the delegate reads it at start-up. An enabled plan,
        // a schedule and an orange accent give the status line and swatch their configured look in
        // the pictures.
        s.save();
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
        apptest::launch(*delegate);
        delegate->iconClicked();
        testenv::clock().advance(0.1);   // the first sample is shown
    }
    void TearDown() override {
        // panel() returns null once the delegate or its controller is gone, so the notice window
        // is closed only while a panel still exists, and before disposal.
        if (auto p = panel()) p->closeNoticeWindow();
        apptest::dispose(delegate);
        platform::Screen::setScreensForTesting(std::nullopt);
        AppTest::TearDown();
    }
    std::shared_ptr<panel::PopoverView> panel() {
        if (!delegate || !delegate->controller) return nullptr;
        return std::dynamic_pointer_cast<panel::PopoverView>(delegate->controller->popoverView());
    }
    platform::Color background() { return platform::systemColor(platform::SystemColor::WindowBackground); }

    std::shared_ptr<statstest::FakeHost> host = std::make_shared<statstest::FakeHost>();
    statstest::FakeRunner runner;
    std::shared_ptr<statstest::FakeSmc> smc = std::make_shared<statstest::FakeSmc>();
    std::shared_ptr<app::AppDelegate> delegate;
};

// Nothing of the panel reaches past its edges.
void expectInside(const platform::View& panel) {
    // Only direct subviews are checked, and against the panel's own width and height, so their
    // frames are taken in panel coordinates with the origin at zero.
    for (const auto& v : panel.subviews()) {
        EXPECT_GE(v->frame().minX(), 0);
        EXPECT_LE(v->frame().maxX(), panel.frame().width());
        EXPECT_GE(v->frame().minY(), 0);
        EXPECT_LE(v->frame().maxY(), panel.frame().height());
    }
}

}  // namespace

TEST_F(PanelPictures, WholePanel) {
    auto p = panel();
    ASSERT_TRUE(p);
    expectInside(*p);
    apptest::snapshotOn(*p, background(), "panel_whole");
}

TEST_F(PanelPictures, PanelWithTheColourBoxOpen) {
    auto p = panel();
    // The swatch's click target is the transparent button lying exactly over colorSwatch's frame,
    // and exactly one must match.
    auto swatch = findAll<platform::Button>(*p, [&](const platform::Button& b) {
        return b.isTransparent() && b.frame() == p->colorSwatch->frame();
    });
    ASSERT_EQ(swatch.size(), 1u);
    paneltest::clickMiddle(*swatch.front());
    // panel() is fetched again because the click may rebuild the popover view, and the earlier
    // pointer would then not be the view shown.
    p = panel();
    ASSERT_TRUE(p->colorWheel);
    expectInside(*p);
    apptest::snapshotOn(*p, background(), "panel_color_box");
}

TEST_F(PanelPictures, NoticeWindowOverThePanel) {
    auto p = panel();
    p->openNoticeWindow();
    auto notice = p->noticePanel;
    ASSERT_TRUE(notice);
    auto popWindow = delegate->controller->popover()->window();
    ASSERT_TRUE(popWindow);
    // Both windows as they lie on the screen, on one picture.
    const Rect pop = popWindow->frame(), note = notice->frame();
    // x0 and y0 form the lower-left corner of the union of both window frames. For example, a
    // popover at x 1200 and a notice at x 300 give x0 = 300, and each frame is shifted by (-x0,
    // -y0) into the composed picture.
    const double x0 = std::min(pop.minX(), note.minX()), y0 = std::min(pop.minY(), note.minY());
    const Rect all{0, 0, std::max(pop.maxX(), note.maxX()) - x0, std::max(pop.maxY(), note.maxY()) - y0};
    // The panel is hosted in a window before its snapshot is taken.
    uitest::host(*p);
    platform::Image panelShot = p->snapshot();
    platform::Image noteShot = notice->contentView()->snapshot();
    platform::Image composed = platform::Image::draw(all.size, [&](platform::DrawContext& ctx) {
        ctx.fillRect(all, platform::Color::gray(0.1));
        const Rect popRect = pop.offsetBy(-x0, -y0);
        ctx.fillRect(popRect, background());
        ctx.drawImage(panelShot, popRect);
        ctx.drawImage(noteShot, note.offsetBy(-x0, -y0));
    });
    EXPECT_TRUE(composed.writePng(testenv::snapshotDir() + "/panel_notice.png"));

    // The notice shows its text, over a solid backdrop (the blurred panel).
    const auto texts = findAll<platform::TextView>(*notice->contentView());
    ASSERT_EQ(texts.size(), 1u);
    const Rect text = texts.front()->frame();
    // At least 5% of the text frame's area must be light pixels, which shows the text was actually
    // drawn.
    EXPECT_GT(uitest::countPixels(noteShot, text, uitest::isLightInk), 0.05 * text.width() * text.height());
    // This samples halfway between the content's left edge and the text, at the text's vertical
    // middle. An alpha above 0.95 there means the backdrop is opaque.
    EXPECT_GT(uitest::colorAt(noteShot, {text.minX() / 2, text.midY()}).a, 0.95);
}
