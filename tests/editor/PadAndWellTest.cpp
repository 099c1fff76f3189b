// The text position pad (its click regions, positions and centre dot) and the
// wheel colour well (the shared panel on its wheel, without opacity).

#include "alarm/TextPositionPad.h"
#include "alarm/WheelColorWell.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/SystemColors.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using alarms::TextPositionPad;
using platform::Point;
using platform::Rect;

namespace {

// The editor's pad: 74 x 74, so R = 37 and the centre is (37, 37).
std::shared_ptr<TextPositionPad> makePad(double x = 0, double y = 0) {
    auto pad = std::make_shared<TextPositionPad>(Rect{436, 156, 74, 74});
    pad->setPosX(x);
    pad->setPosY(y);
    return pad;
}

struct Told {
    double x, y;
};

}  // namespace

TEST(PositionPad, EachClickRegionMovesTheTextAsItsMarksSay) {
    const double diag = 0.585 * 37 / std::sqrt(2.0);  // on a diagonal, 0.585 R out
    struct Case {
        const char* what;
        Point start;   // position before
        Point click;   // from the centre
        Point want;
    } cases[] = {
        {"centre dot", {0.5, 0.5}, {5, 0}, {0, 0}},
        {"edge of the centre", {0.4, -0.2}, {0, -7.4}, {0, 0}},
        {"inner up", {0, 0}, {0, 20}, {0, 0.12}},
        {"inner down", {0.3, 0.3}, {0, -20}, {0.3, 0.18}},
        {"inner left", {0, 0}, {-15, 2}, {-0.12, 0}},
        {"inner, equal components: horizontal", {0, 0}, {10, 10}, {0.12, 0}},
        {"inner up clamped", {0, 0.96}, {0, 18}, {0, 1}},
        {"outer up keeps x", {0.3, 0.2}, {0, 30}, {0.3, 1}},
        {"outer right keeps y", {0.3, -0.5}, {30, 0}, {1, -0.5}},
        {"outer left", {0.3, -0.5}, {-33, 4}, {-1, -0.5}},
        {"corner dot top left", {0, 0}, {-0.6 * 37, 0.6 * 37}, {-1, 1}},
        {"square's corner bottom right", {0.2, 0.2}, {36, -36}, {1, -1}},
        {"diagonal band: vertical wins", {0.2, 0.3}, {diag, diag}, {0.2, 1}},
        {"diagonal band below", {0.2, 0.3}, {-diag, -diag}, {0.2, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pad = makePad(c.start.x, c.start.y);
        std::vector<Told> told;
        pad->onChange = [&](double x, double y) { told.push_back({x, y}); };
        pad->handleClick({37 + c.click.x, 37 + c.click.y});
        EXPECT_NEAR(pad->posX(), c.want.x, 1e-12);
        EXPECT_NEAR(pad->posY(), c.want.y, 1e-12);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NEAR(told[0].x, c.want.x, 1e-12);
        EXPECT_NEAR(told[0].y, c.want.y, 1e-12);
    }
}

TEST(PositionPad, AClickThatChangesNothingTellsNothing) {
    auto pad = makePad(0, 1);
    int told = 0;
    pad->onChange = [&](double, double) { ++told; };
    pad->handleClick({37, 37 + 18});  // inner up at the top edge
    pad->handleClick({37, 37 + 30});  // outer up
    pad->setPos(0.00005, 1);          // within 0.0001
    EXPECT_EQ(told, 0);
    EXPECT_EQ(pad->posX(), 0);
    // Setting a coordinate directly never tells either.
    pad->setPosX(0.7);
    pad->setPosY(-0.7);
    EXPECT_EQ(told, 0);
    pad->setPos(3, -3);  // clamped
    EXPECT_EQ(told, 1);
    EXPECT_EQ(pad->posX(), 1);
    EXPECT_EQ(pad->posY(), -1);
}

TEST(PositionPad, TheCentreDotIsFilledOnlyWhileTheTextIsCentred) {
    auto pad = makePad();
    uitest::host(*pad);
    const platform::Color accent = platform::systemColor(platform::SystemColor::ControlAccent);
    struct Case {
        double x, y;
        bool filled;
    } cases[] = {{0, 0, true}, {0.0005, 0, true}, {0, -0.0009, true}, {0.002, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        pad->setPosX(c.x);
        pad->setPosY(c.y);
        EXPECT_EQ(pad->centreDotFilled(), c.filled);
        platform::Color mid = pad->snapshot().pixelColor(37, 37);
        if (c.filled)
            EXPECT_NEAR(mid.b, accent.b, 0.05);
        else
            EXPECT_NEAR(mid.b, 0.17, 0.05);  // the pad's grey shows inside the ring
    }
    EXPECT_EQ(pad->toolTip(), "内侧箭头微调 · 外侧箭头直接对齐 · 四角小点四角对齐 · 中心圆点居中");
}

TEST(PositionPad, ARealClickOnAnArrowMovesTheText) {
    auto pad = makePad();
    std::vector<Told> told;
    pad->onChange = [&](double x, double y) { told.push_back({x, y}); };
    uitest::click(*pad, {37 + 30, 37});  // the right outer arrow
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(pad->posX(), 1);
    EXPECT_EQ(pad->posY(), 0);
}

TEST(PositionPad, ArrowsPointAlongTheirDirection) {
    struct Case {
        Point dir;
        Rect bounds;  // of an arrow of size 10 at the origin
    } cases[] = {
        {{0, 1}, {-5, -4, 10, 10}},
        {{0, -1}, {-5, -6, 10, 10}},
        {{1, 0}, {-4, -5, 10, 10}},
        {{-1, 0}, {-6, -5, 10, 10}},
    };
    for (const auto& c : cases) {
        Rect b = TextPositionPad::triangle({0, 0}, c.dir, 10).bounds();
        EXPECT_TRUE(platform::nearlyEqual(b, c.bounds, 1e-9)) << c.dir.x << "," << c.dir.y;
    }
}

TEST(WheelColorWell, OpensTheSharedPanelOnItsWheelWithoutOpacity) {
    platform::ColorPanel& panel = platform::ColorPanel::shared();
    panel.setShowsAlpha(true);
    // A plain well leaves the panel's opacity control as it is ...
    auto plain = std::make_shared<platform::ColorWell>(Rect{0, 0, 40, 20});
    plain->activate(true);
    EXPECT_TRUE(panel.showsAlpha());

    // ... a wheel well switches it off, takes over exclusively and shows its colour.
    auto wheel = std::make_shared<alarms::WheelColorWell>(Rect{0, 0, 46, 22});
    wheel->setColor(platform::Color(0.2, 0.4, 0.6, 0.5));
    int actions = 0;
    wheel->setAction([&] { ++actions; });
    wheel->activate(true);
    EXPECT_FALSE(panel.showsAlpha());
    EXPECT_EQ(panel.mode(), platform::ColorPanelMode::Wheel);
    EXPECT_TRUE(wheel->isActive());
    EXPECT_FALSE(plain->isActive());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.color(), platform::Color(0.2, 0.4, 0.6, 1));

    // A pick goes to it; the panel keeps its settings afterwards.
    panel.userPicked(platform::Color(1, 0, 0));
    EXPECT_EQ(wheel->color(), platform::Color(1, 0, 0));
    EXPECT_EQ(actions, 1);
    wheel->deactivate();
    EXPECT_FALSE(panel.showsAlpha());
    panel.close();
}
