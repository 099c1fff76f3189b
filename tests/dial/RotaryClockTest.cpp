// The minute dial: its value, the short-way rule through real presses and
// drags, its drawing, and when it tells its owner.

#include "controls/RotaryClockView.h"
#include "platform/ui/SystemColors.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using controls::RotaryClockGeometry;
using controls::RotaryClockView;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

constexpr double TWO_PI = 2 * M_PI;

// The panel's dial: 60 x 60 points, so R = 27.
class Dial : public ::testing::Test {
protected:
    void SetUp() override {
        dial = std::make_shared<RotaryClockView>(Rect{0, 0, 60, 60});
        dial->onChange = [this](double m) { heard.push_back(m); };
        uitest::host(*dial);
    }
    // A point of the face on the ray of a minute value.
    Point at(double minutes, double rho = 20) const {
        return RotaryClockGeometry::of(dial->bounds(), 0).onRay(minutes / 60 * TWO_PI, rho);
    }
    std::shared_ptr<RotaryClockView> dial;
    std::vector<double> heard;
};

// Pointer positions arrive in whole pixels, which moves a point 20 out by up
// to about 0.15 minutes; the thresholds are tested at 0, 15, 30 and 45, whose
// points are whole pixels.
bool near(double a, double b, double tolerance = 0.2) { return std::fabs(a - b) <= tolerance; }

bool sameColour(const Color& a, const Color& b, double tolerance = 0.04) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

// Pixels of an image as a flat list (for comparing parts of two drawings).
std::vector<Color> pixels(const platform::Image& img, int x0, int y0, int x1, int y1) {
    std::vector<Color> out;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) out.push_back(img.pixelColor(x, y));
    return out;
}

bool samePixels(const std::vector<Color>& a, const std::vector<Color>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameColour(a[i], b[i], 0.01)) return false;
    return true;
}

}  // namespace

TEST_F(Dial, ANewDialShowsTwentyFiveWithTheKnobAtFiveOClock) {
    EXPECT_EQ(dial->minutes(), 25);
    EXPECT_TRUE(dial->isEnabled());
    EXPECT_FALSE(dial->dragging());
    auto g = RotaryClockGeometry::of(dial->bounds(), dial->minutes());
    EXPECT_DOUBLE_EQ(g.radius, 27);
    // Five o'clock: 150 degrees clockwise from twelve, R - 6 = 21 out.
    EXPECT_TRUE(near(g.knob.x, 30 + 21 * 0.5, 1e-9));
    EXPECT_TRUE(near(g.knob.y, 30 - 21 * std::sqrt(3.0) / 2, 1e-9));
    // The hand runs from 13 to 13.5 out on the same ray.
    EXPECT_TRUE(near(std::hypot(g.handStart.x - 30, g.handStart.y - 30), 13, 1e-9));
    EXPECT_TRUE(near(std::hypot(g.handEnd.x - 30, g.handEnd.y - 30), 13.5, 1e-9));
    // The knob is drawn there in the accent colour.
    platform::Image img = dial->snapshot();
    const double scale = img.pixelWidth() / 60.0;
    Color knob = img.pixelColor(int(g.knob.x * scale), int(g.knob.y * scale));
    EXPECT_TRUE(sameColour(knob, platform::systemColor(platform::SystemColor::ControlAccent))) << knob.r << " " << knob.g;
}

TEST_F(Dial, SetMinutesLimitsTheValueAndTellsOnlyWhenAsked) {
    struct Case {
        double value, stored;
    };
    const Case cases[] = {{75, 60}, {-3, 0}, {12.5, 12.5}, {60, 60}, {0, 0}, {NAN, 0}, {INFINITY, 60}};
    for (const auto& c : cases) {
        heard.clear();
        dial->setMinutes(c.value);
        EXPECT_EQ(dial->minutes(), c.stored) << c.value;
        EXPECT_TRUE(heard.empty());
        dial->setMinutes(c.value, true);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], c.stored);
    }
}

TEST_F(Dial, AngleRunsClockwiseFromTwelve) {
    struct Case {
        Point p;
        double angle;
    };
    const Case cases[] = {
        {{30, 50}, 0}, {{50, 30}, M_PI / 2}, {{30, 10}, M_PI}, {{10, 30}, 1.5 * M_PI}, {{40, 40}, M_PI / 4},
    };
    for (const auto& c : cases) EXPECT_NEAR(dial->angle(c.p), c.angle, 1e-12) << c.p.x << "," << c.p.y;
}

// Each step: a press, a move or a release at the position of a minute value,
// and the value the dial then holds.
TEST_F(Dial, DragsTakeTheShortWayAndNeverWrapPastTwelve) {
    enum Kind { Press, Move, Release };
    struct Step {
        Kind kind;
        double at;
        double expected;
    };
    struct Case {
        const char* name;
        double start;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"clockwise from 55 past twelve stops at 60, and holds it until six o'clock",
         55,
         {{Press, 55, 55}, {Move, 58, 58}, {Move, 2, 60}, {Move, 10, 60}, {Move, 25, 60}, {Move, 29, 60},
          {Move, 30, 30}, {Move, 35, 35}, {Release, 35, 35}}},
        {"anticlockwise from 5 past twelve stops at 0, and holds it on the left half",
         5,
         {{Press, 5, 5}, {Move, 2, 2}, {Move, 58, 0}, {Move, 45, 0}, {Move, 31, 0}, {Move, 30, 30},
          {Release, 30, 30}}},
        // Presses far from the value are read as a turn the short way round.
        {"value 10, press at 50", 10, {{Press, 50, 0}, {Release, 50, 0}}},
        {"value 50, press at 5", 50, {{Press, 5, 60}, {Release, 5, 60}}},
        // Exactly 30 away is taken unchanged; a little more shifts.
        {"value 15, press at 45 (30 away)", 15, {{Press, 45, 45}, {Release, 45, 45}}},
        {"value 14.9, press at 45 (30.1 away)", 14.9, {{Press, 45, 0}, {Release, 45, 0}}},
        {"value 45, press at 15 (30 away)", 45, {{Press, 15, 15}, {Release, 15, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dial->setMinutes(c.start);
        heard.clear();
        size_t reports = 0;
        for (const auto& s : c.steps) {
            switch (s.kind) {
                case Press: uitest::mouseDown(*dial, at(s.at)); break;
                case Move: uitest::mouseMove(*dial, at(s.at)); break;
                case Release: uitest::mouseUp(*dial, at(s.at)); break;
            }
            EXPECT_TRUE(near(dial->minutes(), s.expected)) << "at " << s.at << ": " << dial->minutes();
            // The press and every drag event report the value, even unchanged.
            if (s.kind != Release) {
                ASSERT_EQ(heard.size(), ++reports);
                EXPECT_EQ(heard.back(), dial->minutes());
            } else {
                EXPECT_EQ(heard.size(), reports);
                EXPECT_FALSE(dial->dragging());
            }
        }
    }
}

TEST_F(Dial, ADisabledDialIgnoresPressesAndDragsButADragSurvivesTheSwitch) {
    dial->setEnabled(false);
    uitest::mouseDown(*dial, at(40));
    uitest::mouseMove(*dial, at(45));
    uitest::mouseUp(*dial, at(45));
    EXPECT_EQ(dial->minutes(), 25);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(dial->dragging());

    // Disabled in the middle of a drag: the drag goes on, its events do not count.
    dial->setEnabled(true);
    uitest::mouseDown(*dial, at(20));
    EXPECT_TRUE(dial->dragging());
    dial->setEnabled(false);
    uitest::mouseMove(*dial, at(15));
    EXPECT_TRUE(near(dial->minutes(), 20));
    EXPECT_TRUE(dial->dragging());
    dial->setEnabled(true);
    uitest::mouseMove(*dial, at(14));
    EXPECT_TRUE(near(dial->minutes(), 14));
    uitest::mouseUp(*dial, at(14));
    EXPECT_FALSE(dial->dragging());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Dial, AReleaseWithoutAPressOnlyEndsTheDrag) {
    uitest::mouseUp(*dial, at(40));
    EXPECT_EQ(dial->minutes(), 25);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(dial->dragging());
}

TEST_F(Dial, TheNumberShowsTheRoundedValueAndTheHandTheFractionalOne) {
    // The middle of the face holds only the number: drawings whose rounded
    // values agree are the same there, whatever the hand does.
    auto centre = [&](double minutes) {
        dial->setMinutes(minutes);
        platform::Image img = dial->snapshot();
        const int s = img.pixelWidth() / 60;
        return pixels(img, 22 * s, 22 * s, 38 * s, 38 * s);
    };
    EXPECT_TRUE(samePixels(centre(12.5), centre(13)));
    EXPECT_FALSE(samePixels(centre(12.5), centre(12)));
    EXPECT_TRUE(samePixels(centre(59.6), centre(60)));
    EXPECT_FALSE(samePixels(centre(60), centre(6)));

    // The knob sits at the fractional position: 12.5 is 75 degrees round.
    auto g = RotaryClockGeometry::of(dial->bounds(), 12.5);
    EXPECT_TRUE(near(g.knob.x, 30 + 21 * std::sin(75 * M_PI / 180), 1e-9));
    EXPECT_TRUE(near(g.knob.y, 30 + 21 * std::cos(75 * M_PI / 180), 1e-9));
    dial->setMinutes(12.5);
    platform::Image img = dial->snapshot();
    const double scale = img.pixelWidth() / 60.0;
    EXPECT_TRUE(sameColour(img.pixelColor(int(g.knob.x * scale), int(g.knob.y * scale)),
                           platform::systemColor(platform::SystemColor::ControlAccent)));
    uitest::snapshot(*dial, "dial_12_5");
}

TEST_F(Dial, ADisabledDialDrawsItsToolsPaleAndKeepsFaceAndTicks) {
    dial->setMinutes(15);
    platform::Image on = dial->snapshot();
    dial->setEnabled(false);
    platform::Image off = dial->snapshot();
    const double s = on.pixelWidth() / 60.0;
    auto px = [&](const platform::Image& img, Point p) { return img.pixelColor(int(p.x * s), int(p.y * s)); };
    auto g = RotaryClockGeometry::of(dial->bounds(), 15);
    const Color accent = platform::systemColor(platform::SystemColor::ControlAccent);
    EXPECT_TRUE(sameColour(px(on, g.knob), accent));
    Color knobOff = px(off, g.knob);
    EXPECT_FALSE(sameColour(knobOff, accent));
    // The tertiary label colour is a translucent grey: no tint of its own.
    EXPECT_NEAR(knobOff.r, knobOff.b, 0.02) << knobOff.r << " " << knobOff.b;
    EXPECT_NEAR(knobOff.g, knobOff.b, 0.02);
    // The twelve o'clock tick (a main tick, 18 to 25 out) and the face just
    // inside the ring at eight o'clock look the same either way.
    Point tick{30, 30 + 22};
    Point face = g.onRay(40.0 / 60 * TWO_PI, 15);
    EXPECT_TRUE(sameColour(px(on, tick), px(off, tick), 0.01));
    EXPECT_TRUE(sameColour(px(on, face), px(off, face), 0.01));
    uitest::snapshot(*dial, "dial_disabled");
}
