// The notice window: opened from the about box or the top bar's notice
// button, centred on the popover over a blurred and veiled image of the panel
// part it covers, one at a time; closed by its button, by the popover closing
// and by the first click outside it.
#include "PanelFixtures.h"

#include "panel/AboutSection.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

using panel::NoticeClickArea;
using paneltest::findAll;
using platform::Color;
using platform::nearlyEqual;
using platform::Rect;
using platform::Screen;

namespace {

const Screen SCREEN{{0, 0, 1600, 1000}, {0, 0, 1600, 970}};

class Notice : public paneltest::LaunchedPanel {
protected:
    void SetUp() override {
        Screen::setScreensForTesting(std::vector<Screen>{SCREEN});
        LaunchedPanel::SetUp();
    }
    void TearDown() override {
        LaunchedPanel::TearDown();
        Screen::setScreensForTesting(std::nullopt);
    }
    std::shared_ptr<NoticeClickArea> area() {
        auto found = findAll<NoticeClickArea>(*panel());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    std::shared_ptr<platform::Button> noticeButton() {
        auto found = findAll<platform::Button>(*panel(), [](const platform::Button& b) {
            return b.toolTip() == "放大显示本段文字（弹窗位于「联系Velmoran」处）";
        });
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    std::shared_ptr<platform::Window> openFromTheAboutBox() {
        paneltest::clickMiddle(*area());
        EXPECT_TRUE(panel()->noticePanel);
        return panel()->noticePanel;
    }
    static platform::MonitorEvent clickAt(platform::Point p) {
        platform::MonitorEvent e;
        e.locationInWindow = p;   // no window: screen coordinates
        return e;
    }
};

std::string joinedLines() {
    std::string out;
    for (const auto& line : panel::aboutLines()) {
        if (!out.empty()) out += "\n";
        out += line.text;
    }
    return out;
}

}  // namespace

TEST(NoticeSize, HeightIsTheTextPlusItsMarginsWithinTheScreenAndNeverBelowTheMinimum) {
    struct Case {
        double textHeight;
        std::optional<Screen> screen;
        double height;
    };
    const Case cases[] = {
        {300, SCREEN, 368},                    // text + 16 + 52
        {50, SCREEN, 160},                     // at least 160
        {2000, SCREEN, 0.85 * 970},            // 85 % of the visible height
        {2000, std::nullopt, 680},             // no screen: 680
        {500, std::nullopt, 568},
        {100, Screen{{0, 0, 300, 150}, {0, 0, 300, 150}}, 160},   // a tiny screen: still 160
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(panel::noticeWindowHeight(c.textHeight, c.screen), c.height) << c.textHeight;
}

TEST(NoticeBackdrop, CoveredPartIsTakenInThePanelsOwnCoordinates) {
    // A panel that does not sit at its window's origin.
    auto window = std::make_shared<platform::Window>(Rect{100, 200, 900, 700}, platform::WINDOW_STYLE_BORDERLESS);
    auto content = std::make_shared<platform::View>(Rect{0, 0, 900, 700});
    window->setContentView(content);
    auto panelView = std::make_shared<platform::View>(Rect{40, 30, 820, 600});
    content->addSubview(panelView);

    struct Case {
        Rect onScreen;
        Rect covered;
    };
    const Case cases[] = {
        {{300, 400, 410, 300}, {160, 170, 410, 300}},   // screen - window - panel offset
        {{100, 200, 100, 100}, {0, 0, 60, 70}},         // hangs over the panel's corner
        {{2000, 2000, 50, 50}, {}},                     // nowhere near
    };
    for (const auto& c : cases) EXPECT_TRUE(nearlyEqual(panel::noticeBackdropRect(*panelView, c.onScreen), c.covered));

    auto loose = std::make_shared<platform::View>(Rect{0, 0, 820, 600});
    EXPECT_TRUE(panel::noticeBackdropRect(*loose, {0, 0, 100, 100}).isEmpty());
}

TEST_F(Notice, AboutBoxOpensTheWindowCentredOnThePopoverOverABlurredVeil) {
    openPopover();
    auto window = openFromTheAboutBox();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(std::dynamic_pointer_cast<panel::PopoverView::KeyablePanel>(window));
    EXPECT_TRUE(window->canBecomeKey());
    EXPECT_EQ(window->styleMask(), unsigned(platform::WINDOW_STYLE_BORDERLESS));
    EXPECT_FALSE(window->isOpaque());
    EXPECT_EQ(window->backgroundColor(), Color::clear());
    EXPECT_TRUE(window->hasShadow());
    EXPECT_FALSE(window->hidesOnDeactivate());
    EXPECT_FALSE(window->isMovableByWindowBackground());
    // Above the popover, which stays open while the window is up; the panel
    // hears the window close.
    const auto popWindow = popover()->window();
    EXPECT_EQ(window->level(), popWindow->level() + 1);
    EXPECT_EQ(popover()->behavior(), platform::PopoverBehavior::ApplicationDefined);
    EXPECT_EQ(window->delegate().get(), static_cast<platform::WindowDelegate*>(panel().get()));

    // 410 wide, as high as the text and its margins allow, centred on the popover.
    // The text's height as the text view lays it out.
    platform::TextView measure;
    measure.setText(panel::noticeWindowText(panel::aboutLines()));
    const double th = measure.heightForWidth(panel::NOTICE_TEXT_WIDTH);
    const double H = panel::noticeWindowHeight(th, SCREEN);
    const Rect f = window->frame();
    EXPECT_DOUBLE_EQ(f.width(), 410);
    EXPECT_DOUBLE_EQ(f.height(), H);
    EXPECT_DOUBLE_EQ(f.midX(), popWindow->frame().midX());
    EXPECT_DOUBLE_EQ(f.y(), popWindow->frame().midY() - H / 2);

    // Bottom to top: the blurred image, the veil, the text, the close button.
    auto content = window->contentView();
    EXPECT_EQ(content->cornerRadius(), 10);
    EXPECT_EQ(content->borderWidth(), 1);
    EXPECT_EQ(content->borderColor(), platform::systemColor(platform::SystemColor::Separator));
    EXPECT_FALSE(content->masksToBounds());
    const auto& views = content->subviews();
    ASSERT_EQ(views.size(), 4u);
    auto image = std::dynamic_pointer_cast<platform::ImageView>(views[0]);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->image().isNull());
    EXPECT_EQ(image->frame(), content->bounds());
    EXPECT_EQ(image->imageScaling(), platform::ImageScaling::AxesIndependently);
    EXPECT_EQ(views[1]->backgroundColor(), Color::black(0.32));
    EXPECT_EQ(views[1]->frame(), content->bounds());
    auto textView = std::dynamic_pointer_cast<platform::TextView>(views[2]);
    ASSERT_TRUE(textView);
    EXPECT_TRUE(nearlyEqual(textView->frame(), Rect{16, 52, 378, th}));
    EXPECT_EQ(textView->string(), joinedLines());
    auto close = std::dynamic_pointer_cast<platform::Button>(views[3]);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->frame(), (Rect{192, 5, 26, 26}));
    EXPECT_EQ(close->title(), "✕");
    EXPECT_EQ(close->toolTip(), "关闭");
    EXPECT_EQ(close->bezelStyle(), platform::BezelStyle::Circular);
    // The covered part of the panel is all that was blurred: the image is the
    // window's size (the panel is taller than the window here).
    ASSERT_GT(panel()->frame().height(), 0);
    const Rect covered = panel::noticeBackdropRect(*panel(), f);
    EXPECT_TRUE(nearlyEqual(image->image().size().width, covered.width(), 1));
    EXPECT_TRUE(nearlyEqual(image->image().size().height, covered.height(), 1));
}

TEST_F(Notice, TheEnlargedTextIsFourteenPointsWithItsSpacing) {
    const platform::AttributedString text = panel::noticeWindowText(panel::aboutLines());
    ASSERT_EQ(text.runs().size(), 25u);
    EXPECT_EQ(text.runs()[0].attributes.font, platform::Font::system(14, platform::FontWeight::Bold));
    EXPECT_EQ(text.runs()[2].attributes.font, platform::Font::system(14));
    EXPECT_EQ(text.runs()[2].attributes.foregroundColor,
              platform::systemColor(platform::SystemColor::Label).withAlpha(0.92));
    const auto& style = *text.runs()[2].attributes.paragraphStyle;
    EXPECT_EQ(style.lineSpacing, 4);
    EXPECT_EQ(style.paragraphSpacing, 8);
    EXPECT_EQ(style.alignment, platform::TextAlignment::Left);
    // The whole text fits a window on a usual screen.
    platform::TextView view;
    view.setText(text);
    EXPECT_LT(view.heightForWidth(panel::NOTICE_TEXT_WIDTH) + 68, 0.85 * 970);
}

TEST_F(Notice, OneWindowAtATimeAndItsButtonClosesIt) {
    openPopover();
    auto first = openFromTheAboutBox();
    paneltest::clickMiddle(*noticeButton());   // the top bar's notice button
    auto second = panel()->noticePanel;
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(popover()->behavior(), platform::PopoverBehavior::ApplicationDefined);

    // A rebuild of the panel leaves it open.
    panel()->refresh();
    EXPECT_EQ(panel()->noticePanel, second);
    EXPECT_TRUE(second->isVisible());

    auto close = paneltest::button(*second->contentView(), "✕");
    ASSERT_TRUE(close);
    paneltest::clickMiddle(*close);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(panel()->noticePanel);
    EXPECT_EQ(popover()->behavior(), platform::PopoverBehavior::Transient);
}

TEST_F(Notice, APressOnTheBoxReleasedOutsideItOpensNothing) {
    openPopover();
    auto a = area();
    uitest::drag(*a, a->bounds().center(), {a->bounds().maxX() + 40, a->bounds().midY()}, 3);
    EXPECT_FALSE(panel()->noticePanel);
    EXPECT_FALSE(a->pressing);
}

TEST_F(Notice, FirstClickOutsideClosesTheWindowTheNextThePopover) {
    openPopover();
    auto window = openFromTheAboutBox();
    ASSERT_TRUE(window);
    // On the window itself (it lies over the popover): nothing closes.
    delegate->handleOutsideClick(clickAt(window->frame().center()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(popover()->isShown());

    delegate->handleOutsideClick(clickAt(platform::FAR_AWAY_POINT));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(panel()->noticePanel);
    EXPECT_TRUE(popover()->isShown());
    EXPECT_EQ(popover()->behavior(), platform::PopoverBehavior::Transient);

    delegate->handleOutsideClick(clickAt(platform::FAR_AWAY_POINT));
    EXPECT_FALSE(popover()->isShown());
}

TEST_F(Notice, AMouseDownOnTheStatusItemClosesTheWindowFirst) {
    openPopover();
    auto window = openFromTheAboutBox();
    ASSERT_TRUE(window);
    testenv::clock().advance(0.5);
    // The outside-click rule sees the press before the button's own action.
    bool noticeOpenAtAction = true;
    auto statusButton = delegate->statusItem->button();
    statusButton->setAction([this, &noticeOpenAtAction] {
        noticeOpenAtAction = panel()->noticePanel && panel()->noticePanel->isVisible();
        delegate->iconClicked();
    });
    uitest::mouseDown(*statusButton, statusButton->bounds().center());
    uitest::mouseUp(*statusButton, statusButton->bounds().center());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(noticeOpenAtAction);
    EXPECT_FALSE(panel()->noticePanel);
    // The button's own action then toggles the popover, as it always does.
    EXPECT_FALSE(popover()->isShown());
}

TEST_F(Notice, ClosingThePopoverClosesTheWindow) {
    openPopover();
    auto window = openFromTheAboutBox();
    popover()->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(panel()->noticePanel);
    EXPECT_EQ(popover()->behavior(), platform::PopoverBehavior::Transient);
}

TEST_F(Notice, APanelInNoWindowCentresItOnTheScreenWithoutBackdrop) {
    auto p = panel();   // built, never shown
    ASSERT_FALSE(p->window());
    p->openNoticeWindow();
    auto window = p->noticePanel;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->level(), 101);
    EXPECT_DOUBLE_EQ(window->frame().midX(), SCREEN.visibleFrame.midX());
    EXPECT_DOUBLE_EQ(window->frame().midY(), SCREEN.visibleFrame.midY());
    const auto& views = window->contentView()->subviews();
    ASSERT_EQ(views.size(), 2u);   // the text and the close button only
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::TextView>(views[0]));
}

TEST_F(Notice, NothingToShowBeforeTheAboutLinesExist) {
    auto p = panel();
    p->noticeItems.reset();
    p->openNoticeWindow();
    EXPECT_FALSE(p->noticePanel);
}
