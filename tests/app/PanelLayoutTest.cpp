#include "AppFixtures.h"

#include "panel/PopoverView.h"
#include "platform/ui/Symbols.h"

#include <gtest/gtest.h>

#include <algorithm>

using apptest::FakeMonitor;
using panel::BuildGeometry;
using panel::PopoverView;
using platform::nearlyEqual;
using platform::Rect;

namespace {

class PanelLayout : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        controller = std::make_shared<core::PopoverController>();
    }
    std::shared_ptr<PopoverView> panel() {
        return std::dynamic_pointer_cast<PopoverView>(controller->popoverView());
    }
    std::shared_ptr<FakeMonitor> monitor() {
        return std::dynamic_pointer_cast<FakeMonitor>(controller->systemMonitor());
    }
    std::shared_ptr<core::PopoverController> controller;
};

const double COL_W = (820.0 - 60) / 3;
// Above the content 12 points, below it 14.
const double MARGINS = 12 + 14;

}  // namespace

TEST(PanelGeometry, ColumnsEndSixteenPointsBeforeTheRightEdge) {
    BuildGeometry g;
    g.colW = COL_W;
    EXPECT_TRUE(nearlyEqual(g.colX(0), 16));
    EXPECT_TRUE(nearlyEqual(g.colX(1), 283 + 1.0 / 3));
    EXPECT_TRUE(nearlyEqual(g.colX(2), 550 + 2.0 / 3));
    EXPECT_TRUE(nearlyEqual(g.colX(2) + g.colW, 804));
}

TEST_F(PanelLayout, FirstBuildPlacesTheMonitorInTheMiddleColumnWithMarginsAroundIt) {
    auto p = panel();
    ASSERT_TRUE(p);
    // The monitor was built once at creation and once by the panel's build.
    EXPECT_EQ(monitor()->builds, 2);
    const auto& views = p->subviews();
    EXPECT_EQ(std::count(views.begin(), views.end(), monitor()), 1);

    // The content ends 12 points below the top and starts 14 above the bottom.
    const apptest::Extent e = apptest::extentOf(*p);
    EXPECT_TRUE(nearlyEqual(e.bottom, 14)) << e.bottom;
    EXPECT_TRUE(nearlyEqual(p->frame(), Rect{0, 0, 820, e.height() + MARGINS}));
    // The left column reaches lower than the monitor would hang below the
    // middle column, so the monitor's bottom is the content's bottom.
    EXPECT_TRUE(nearlyEqual(monitor()->frame(), Rect{283 + 1.0 / 3, 14, COL_W, FakeMonitor::FAKE_MONITOR_HEIGHT}))
        << monitor()->frame().y();
    // The top bar is built and tops the content, 12 points below the top.
    ASSERT_TRUE(p->launchAtLoginSwitch);
    EXPECT_TRUE(nearlyEqual(e.top, p->frame().height() - 12));
}

TEST_F(PanelLayout, LockedHeightNeverShrinksThePanelAndKeepsTheTopMargin) {
    auto p = panel();
    const double natural = p->frame().height();
    const size_t count = p->subviews().size();
    struct Case {
        std::optional<double> locked;
        double height;
    };
    const Case cases[] = {
        {std::nullopt, natural},
        {natural + 200, natural + 200},   // extra room lies below the content
        {natural - 50, natural},          // the natural height wins
        {natural, natural},
    };
    for (const auto& c : cases) {
        p->lockedHeight = c.locked;
        p->refresh();
        EXPECT_TRUE(nearlyEqual(p->frame().height(), c.height)) << p->frame().height();
        const apptest::Extent e = apptest::extentOf(*p);
        EXPECT_TRUE(nearlyEqual(e.top, c.height - 12));
        EXPECT_TRUE(nearlyEqual(e.bottom, c.height - natural + 14));
        EXPECT_TRUE(nearlyEqual(monitor()->frame().minY(), e.bottom));
        EXPECT_EQ(p->subviews().size(), count);   // nothing of the last build is left over
    }
}

TEST_F(PanelLayout, HiddenSubviewsCountInTheLayoutPass) {
    auto p = panel();
    const double natural = p->frame().height();
    monitor()->setHidden(true);
    p->refresh();
    EXPECT_TRUE(nearlyEqual(p->frame().height(), natural));
    EXPECT_TRUE(nearlyEqual(monitor()->frame().minY(), 14));
}

TEST_F(PanelLayout, MonitorTakesTheColumnWidthWhateverItHadBefore) {
    auto m = monitor();
    m->setFrame(Rect{5, 7, 520, 300});
    panel()->refresh();
    EXPECT_TRUE(nearlyEqual(m->frame().width(), COL_W));
    EXPECT_TRUE(nearlyEqual(m->frame().x(), 283 + 1.0 / 3));
}

TEST(PanelHelpers, BrightnessIsTheLargestSrgbComponent) {
    EXPECT_DOUBLE_EQ(PopoverView::brightnessFrom({1, 0.584, 0}), 1);
    EXPECT_DOUBLE_EQ(PopoverView::brightnessFrom({0.2, 0.4, 0.3}), 0.4);
    EXPECT_DOUBLE_EQ(PopoverView::brightnessFrom(platform::Color::black()), 0);
}

TEST(PanelHelpers, UnknownSymbolsFallBackToWhitePauseBarsOrAPlayTriangle) {
    platform::Image pause = PopoverView::whiteSymbolImage("pause.nosuch", 13);
    platform::Image play = PopoverView::whiteSymbolImage("nosuch", 13);
    for (const auto& img : {pause, play}) {
        ASSERT_FALSE(img.isNull());
        EXPECT_FALSE(img.isTemplate());
        EXPECT_TRUE(nearlyEqual(img.size().width, 10.66)) << img.size().width;
        EXPECT_TRUE(nearlyEqual(img.size().height, 10.14));
    }
    // Pause: white bars at both sides, a gap in the middle. Play: a triangle
    // whose left edge is full height and whose tip is at the right middle.
    int midY = pause.pixelHeight() / 2;
    EXPECT_GT(pause.pixelColor(1, midY).a, 0.9);
    EXPECT_LT(pause.pixelColor(5, midY).a, 0.1);
    EXPECT_GT(pause.pixelColor(9, midY).a, 0.9);
    EXPECT_EQ(pause.pixelColor(1, midY).r, 1);
    EXPECT_GT(play.pixelColor(1, 1).a, 0.5);
    EXPECT_GT(play.pixelColor(8, midY).a, 0.5);
    EXPECT_LT(play.pixelColor(8, 0).a, 0.1);
}

TEST(PanelHelpers, KnownSymbolsComeOutWhiteAndNotTemplates) {
    platform::Image play = PopoverView::whiteSymbolImage("play.fill", 13);
    ASSERT_FALSE(play.isNull());
    EXPECT_FALSE(play.isTemplate());
    EXPECT_EQ(play.size(), platform::symbolSize("play.fill", 13));
    bool sawWhite = false;
    for (int x = 0; x < play.pixelWidth(); ++x)
        for (int y = 0; y < play.pixelHeight(); ++y) {
            auto c = play.pixelColor(x, y);
            if (c.a > 0.9) {
                sawWhite = true;
                EXPECT_GT(c.r, 0.95);
                EXPECT_GT(c.b, 0.95);
            }
        }
    EXPECT_TRUE(sawWhite);
}
