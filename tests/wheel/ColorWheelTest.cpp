// The colour wheel: its colour model, its pixel image, the handle, and the
// colour reported on the user's press and drag (and only then).
#include "controls/ColorWheelView.h"
#include "platform/ui/Image.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using controls::ColorWheelView;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

bool near(double a, double b, double eps = 1e-6) { return std::abs(a - b) <= eps; }

// Hue, saturation and brightness of a colour the wheel gave.
struct Pick {
    double hue, saturation, brightness;
};
Pick hsbOf(const Color& c) {
    auto h = c.hsb();
    return {h.hue, h.saturation, h.brightness};
}

std::shared_ptr<ColorWheelView> wheel(Rect frame = {0, 0, 112, 112}) { return std::make_shared<ColorWheelView>(frame); }

// The pixel (x, y) of the wheel's image, y counted from the TOP row as the
// image is computed.
Color pixelFromTop(const platform::Image& img, int x, int y) { return img.pixelColor(x, img.pixelHeight() - 1 - y); }

}  // namespace

TEST(ColorWheel, StartsWithGreenAtFullBrightnessAndTheHandleOnIt) {
    auto w = wheel();
    EXPECT_EQ(w->selectedColor(), (Color{0x34 / 255.0, 0xC7 / 255.0, 0x59 / 255.0, 1}));
    EXPECT_TRUE(near(w->brightness(), 0xC7 / 255.0));
    EXPECT_EQ(w->radius(), 56);
    EXPECT_EQ(w->centerPt(), (Point{56, 56}));
    EXPECT_TRUE(w->masksToBounds());
    EXPECT_EQ(w->cornerRadius(), 56);
    ASSERT_EQ(w->subviews().size(), 1u);
    const platform::View& handle = w->handleView();
    EXPECT_EQ(handle.frame().size, (platform::Size{18, 18}));
    EXPECT_EQ(handle.borderWidth(), 2.5);
    EXPECT_EQ(handle.borderColor(), Color::white());
    EXPECT_EQ(handle.cornerRadius(), 9);
    EXPECT_EQ(handle.shadowOpacity(), 0.5);
    EXPECT_EQ(handle.shadowRadius(), 2);
    EXPECT_EQ(handle.shadowOffset(), (platform::Size{0, 0}));
    EXPECT_EQ(handle.backgroundColor(), w->selectedColor());
    // The handle's centre is the point whose colour is the selected one.
    Color under = w->colorAt(handle.frame().center());
    EXPECT_TRUE(near(under.r, w->selectedColor().r, 1e-9) && near(under.g, w->selectedColor().g, 1e-9) &&
                near(under.b, w->selectedColor().b, 1e-9));
}

TEST(ColorWheel, ColorAtFollowsTheAngleClockwiseFromThreeOClockAndTheDistance) {
    auto w = wheel();
    w->setBrightness(1);
    struct Case {
        Point p;
        double hue, saturation;
    };
    const Case cases[] = {
        {{56, 56}, 0, 0},             // the centre: no saturation (white)
        {{112, 56}, 0, 1},            // three o'clock on the rim: red
        {{84, 56}, 0, 0.5},           // halfway to the rim
        {{56, 0}, 0.25, 1},           // straight below: a quarter turn clockwise
        {{0, 56}, 0.5, 1},            // to the left
        {{56, 112}, 0.75, 1},         // straight above
        {{112, 112}, 0.875, 1},       // a corner outside the circle: full saturation
        {{2000, 56}, 0, 1},           // far outside keeps following the angle
    };
    for (const auto& c : cases) {
        Pick pick = hsbOf(w->colorAt(c.p));
        if (c.saturation > 0) { EXPECT_TRUE(near(pick.hue, c.hue, 1e-9)) << c.p.x << "," << c.p.y << ": " << pick.hue; }
        EXPECT_TRUE(near(pick.saturation, c.saturation, 1e-9)) << c.p.x << "," << c.p.y;
        EXPECT_TRUE(near(pick.brightness, 1));
    }
    EXPECT_EQ(w->colorAt({56, 56}), Color::white());
    EXPECT_EQ(w->colorAt({112, 56}), (Color{1, 0, 0, 1}));
}

TEST(ColorWheel, ImageHasTheWheelClockwiseOnScreenAndIsClearOutsideTheCircle) {
    auto w = wheel();
    w->setBrightness(1);
    const platform::Image& img = w->layer().contents;
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.pixelWidth(), 112);
    ASSERT_EQ(img.pixelHeight(), 112);
    // Rows run from the top down: the pixel right of the centre is red, the
    // one below it (row 100 from the top) a quarter turn on (yellow-green),
    // the one above (row 10) three quarters on (violet).
    Color right = pixelFromTop(img, 110, 56);
    EXPECT_GT(right.r, 0.95);
    EXPECT_LT(right.g, 0.1);
    EXPECT_LT(right.b, 0.1);
    EXPECT_TRUE(near(hsbOf(pixelFromTop(img, 56, 100)).hue, 0.25, 0.02));
    EXPECT_TRUE(near(hsbOf(pixelFromTop(img, 56, 10)).hue, 0.75, 0.02));
    // Same as colorAt at those places (in the view's upward coordinates).
    EXPECT_TRUE(near(hsbOf(w->colorAt({56, 112 - 100})).hue, 0.25, 0.02));
    // A pixel exactly the radius away is coloured; one further is clear.
    EXPECT_EQ(pixelFromTop(img, 0, 56).a, 1);
    EXPECT_EQ(pixelFromTop(img, 0, 55).a, 0);
    EXPECT_EQ(pixelFromTop(img, 0, 0).a, 0);
    EXPECT_EQ(pixelFromTop(img, 111, 111).a, 0);
    // The centre pixel is white.
    Color centre = pixelFromTop(img, 56, 56);
    EXPECT_GT(std::min({centre.r, centre.g, centre.b}), 0.99);
}

TEST(ColorWheel, EveryBrightnessSetRedrawsAndBlackIsOpaqueBlack) {
    auto w = wheel();
    w->setBrightness(0.5);
    const platform::Image before = w->layer().contents;
    w->setBrightness(0.5);   // the same value: drawn again all the same
    EXPECT_NE(before.impl(), w->layer().contents.impl());

    w->setBrightness(0);
    const platform::Image& img = w->layer().contents;
    for (int y = 0; y < 112; y += 7)
        for (int x = 0; x < 112; x += 7) {
            double dx = x - 56, dy = y - 56;
            Color c = pixelFromTop(img, x, y);
            if (std::sqrt(dx * dx + dy * dy) <= 56) {
                EXPECT_EQ(c, Color::black()) << x << "," << y;
            }
        }
    // A pick at brightness 0 is black, yet keeps its hue and saturation.
    Pick pick = hsbOf(w->colorAt({112, 56}));
    EXPECT_EQ(w->colorAt({112, 56}), Color::black());
    EXPECT_EQ(pick.brightness, 0);
}

TEST(ColorWheel, ViewsWithAnEmptySideMakeNoImageAndOthersCentreTheCircle) {
    auto flat = wheel({0, 0, 112, 0});
    EXPECT_TRUE(flat->layer().contents.isNull());

    auto wide = wheel({0, 0, 200, 100});
    EXPECT_EQ(wide->radius(), 50);
    const platform::Image& img = wide->layer().contents;
    ASSERT_EQ(img.pixelWidth(), 200);
    EXPECT_EQ(pixelFromTop(img, 20, 50).a, 0);    // left of the circle
    EXPECT_EQ(pixelFromTop(img, 60, 50).a, 1);    // inside
    EXPECT_EQ(pixelFromTop(img, 190, 50).a, 0);   // right of it
    // The wheel's image is kept when the view loses its size.
    wide->setFrameSize({0, 100});
    wide->regenerateImage();
    EXPECT_EQ(wide->layer().contents.impl(), img.impl());
}

TEST(ColorWheel, SetColorMovesTheHandleAndTakesTheBrightnessWithoutReporting) {
    auto w = wheel();
    int reports = 0;
    w->onColorChange = [&](const Color&) { ++reports; };
    struct Case {
        Color color;
        Point handleCentre;
        double brightness;
    };
    const Case cases[] = {
        {Color::white(), {56, 56}, 1},              // no saturation: the centre
        {Color::gray(0.4), {56, 56}, 0.4},
        {Color{1, 0, 0, 1}, {112, 56}, 1},          // the rim at three o'clock
        {Color{0, 0, 0.5, 1}, {28, 56 + 56 * std::sqrt(3.0) / 2}, 0.5},   // hue 2/3: above-left
    };
    for (const auto& c : cases) {
        w->setColor(c.color);
        EXPECT_EQ(w->selectedColor(), c.color);
        EXPECT_TRUE(near(w->brightness(), c.brightness));
        Point centre = w->handleView().frame().center();
        EXPECT_TRUE(near(centre.x, c.handleCentre.x, 1e-9) && near(centre.y, c.handleCentre.y, 1e-9))
            << centre.x << "," << centre.y;
        EXPECT_EQ(w->handleView().backgroundColor(), c.color);
    }
    w->setBrightness(0.3);
    w->setSelectedColor(Color{0, 1, 0, 1});
    EXPECT_EQ(reports, 0);
}

TEST(ColorWheel, PressAndDragPickTheColourUnderThePointerAndReportEachEvent) {
    auto w = wheel();
    w->setBrightness(1);
    std::vector<Color> reported;
    w->onColorChange = [&](const Color& c) { reported.push_back(c); };
    uitest::host(*w);

    // A press at the centre picks white, then a drag to the rim at three
    // o'clock and on past the view's edge.
    uitest::drag(*w, {56, 56}, {112 + 40, 56}, 4);
    ASSERT_GE(reported.size(), 5u);   // the press and every drag event
    EXPECT_EQ(reported.front(), Color::white());
    EXPECT_EQ(reported.back(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(w->selectedColor(), (Color{1, 0, 0, 1}));
    Point centre = w->handleView().frame().center();
    EXPECT_TRUE(near(centre.x, 112) && near(centre.y, 56));
    // Saturation grew along the way and never passed 1.
    for (size_t i = 1; i < reported.size(); ++i)
        EXPECT_GE(hsbOf(reported[i]).saturation, hsbOf(reported[i - 1]).saturation - 1e-9);

    // A press on the handle itself reaches the wheel as well.
    reported.clear();
    uitest::click(*w, {110, 56});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(near(hsbOf(reported[0]).saturation, 54.0 / 56, 1e-9));
}
