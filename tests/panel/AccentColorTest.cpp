// The accent colour row and the colour box: the swatch opens and closes the
// box (and the panel and popover follow), the wheel, the brightness slider
// and the colour text save the colour at once and repaint without a rebuild.
#include "PanelFixtures.h"

#include "controls/ColorWheelView.h"
#include "core/ColorText.h"
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

using paneltest::button;
using paneltest::clickMiddle;
using paneltest::findAll;
using platform::Color;
using platform::nearlyEqual;
using platform::Rect;

namespace {

constexpr double COL_W = (820.0 - 60) / 3;
constexpr double COL_X1 = 16 + COL_W + 14;

class AccentColor : public paneltest::LaunchedPanel {
protected:
    // The transparent button over the swatch.
    std::shared_ptr<platform::Button> swatchButton() {
        auto p = panel();
        auto found = findAll<platform::Button>(*p, [&](const platform::Button& b) {
            return b.isTransparent() && p->colorSwatch && b.frame() == p->colorSwatch->frame();
        });
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    // The box holding the wheel (while it is open).
    platform::View* colorBox() { return panel()->colorWheel ? panel()->colorWheel->superview() : nullptr; }
    void openBox() {
        clickMiddle(*swatchButton());
        ASSERT_TRUE(panel()->colorWheelVisible);
    }
    void typeHex(const std::string& text) {
        panel()->colorHexField->setStringValue(text);
        panel()->colorHexField->sendAction();   // Return
    }
};

}  // namespace

TEST_F(AccentColor, RowShowsTheLabelAndASwatchOfTheSavedColour) {
    writeState([](core::AppState& s) { s.accentColorHex = "#3366CC"; });
    auto p = panel();
    auto label = paneltest::labels(*p, "🎨 顶部菜单图标颜色");
    ASSERT_EQ(label.size(), 1u);
    ASSERT_TRUE(p->colorSwatch);
    const Rect row = label.front()->frame();
    EXPECT_TRUE(nearlyEqual(row.x(), COL_X1));
    EXPECT_TRUE(nearlyEqual(row.width(), 140));
    EXPECT_EQ(label.front()->font(), platform::Font::system(12, platform::FontWeight::Semibold));
    // 150 from the column's left edge to 8 before its right edge, on the row.
    const Rect sw = p->colorSwatch->frame();
    EXPECT_TRUE(nearlyEqual(sw, Rect{COL_X1 + 150, row.y(), COL_W - 158, 20}));
    EXPECT_EQ(p->colorSwatch->backgroundColor(), core::colorFromHex("#3366CC"));
    EXPECT_EQ(p->colorSwatch->cornerRadius(), 10);
    EXPECT_EQ(p->colorSwatch->borderWidth(), 0.5);
    EXPECT_TRUE(swatchButton());

    // A colour text that does not parse shows the system green.
    writeState([](core::AppState& s) { s.accentColorHex = "orange"; });
    EXPECT_EQ(panel()->colorSwatch->backgroundColor(), platform::systemColor(platform::SystemColor::Green));
}

TEST_F(AccentColor, SwatchOpensAndClosesTheBoxAndThePopoverTakesTheNewHeight) {
    // A monitor tall enough that the middle column reaches lowest: the box
    // then adds its whole height to the panel's.
    auto fake = std::dynamic_pointer_cast<apptest::FakeMonitor>(controller()->systemMonitor());
    ASSERT_TRUE(fake);
    fake->height = apptest::FakeMonitor::FAKE_MONITOR_HEIGHT + 600;
    openPopover();
    const double closed = panel()->frame().height();
    ASSERT_TRUE(panel()->lockedHeight);
    EXPECT_FALSE(colorBox());

    openBox();
    auto p = panel();
    ASSERT_TRUE(colorBox());
    const double open = p->frame().height();
    EXPECT_GT(open, closed);
    // The box lowers the middle column's cursor, and the monitor with it, by 204.
    EXPECT_TRUE(nearlyEqual(open, closed + 204)) << open - closed;
    EXPECT_TRUE(nearlyEqual(open, apptest::extentOf(*p).height() + 12 + 14));
    EXPECT_EQ(popover()->contentSize(), p->frame().size);
    EXPECT_EQ(p->lockedHeight, std::optional<double>(open));
    // The box: 8 below the cursor the row left (20 below the row's own y),
    // 196 high, one column wide.
    const Rect box = colorBox()->frame();
    EXPECT_TRUE(nearlyEqual(box, Rect{COL_X1, p->colorSwatch->frame().y() - 20 - 8 - 196, COL_W, 196}));
    EXPECT_TRUE(nearlyEqual(p->colorWheel->frame(), Rect{(COL_W - 112) / 2, 76, 112, 112}));
    EXPECT_TRUE(nearlyEqual(p->colorBrightnessSlider->frame(), Rect{10, 44, COL_W - 20, 18}));
    EXPECT_TRUE(nearlyEqual(p->colorHexField->frame(), Rect{10, 8, COL_W - 70, 22}));
    auto done = button(*colorBox(), "完成");
    ASSERT_TRUE(done);
    EXPECT_TRUE(nearlyEqual(done->frame(), Rect{COL_W - 56, 6, 46, 22}));
    // The monitor hangs below the box now.
    auto monitor = controller()->systemMonitor();
    EXPECT_LE(monitor->frame().maxY(), box.minY() - 18 + 1e-9);

    // "完成" closes it; the panel shrinks back although its height was locked.
    clickMiddle(*done);
    EXPECT_FALSE(panel()->colorWheelVisible);
    EXPECT_FALSE(colorBox());
    EXPECT_TRUE(nearlyEqual(panel()->frame().height(), closed));
    EXPECT_EQ(popover()->contentSize(), panel()->frame().size);
    EXPECT_EQ(panel()->lockedHeight, std::optional<double>(closed));

    // The swatch toggles: twice is open and closed again.
    clickMiddle(*swatchButton());
    EXPECT_TRUE(panel()->colorWheelVisible);
    EXPECT_TRUE(nearlyEqual(panel()->frame().height(), open));
    clickMiddle(*swatchButton());
    EXPECT_FALSE(panel()->colorWheelVisible);
    EXPECT_TRUE(nearlyEqual(panel()->frame().height(), closed));
}

TEST_F(AccentColor, BoxStaysOpenThroughOtherRebuildsButNotThroughTheNextOpening) {
    openPopover();
    openBox();
    panel()->refresh();
    EXPECT_TRUE(colorBox());
    popover()->close();
    testenv::clock().advance(0.5);
    openPopover();
    EXPECT_FALSE(panel()->colorWheelVisible);
    EXPECT_FALSE(colorBox());
}

TEST_F(AccentColor, BoxShowsTheSavedColour) {
    writeState([](core::AppState& s) { s.accentColorHex = "#804020"; });
    openBox();
    auto p = panel();
    const Color c = *core::colorFromHex("#804020");
    EXPECT_EQ(p->colorWheel->selectedColor(), c);
    EXPECT_DOUBLE_EQ(p->colorWheel->brightness(), c.brightness());
    EXPECT_DOUBLE_EQ(p->colorBrightnessSlider->doubleValue(), c.brightness());
    EXPECT_EQ(p->colorHexField->stringValue(), "#804020");
    EXPECT_EQ(p->colorHexField->font(), platform::Font::monospacedSystem(11));
}

TEST_F(AccentColor, APressOnTheWheelSavesAndRepaintsWithoutARebuild) {
    writeState([](core::AppState& s) {
        s.enabled = true;
        s.nextRestartTarget = "2099-01-01T00:00:00Z";
    });
    openBox();
    auto p = panel();
    auto wheel = p->colorWheel;
    auto swatch = p->colorSwatch;
    wheel->setBrightness(1);

    // The centre at brightness 1 is white.
    uitest::click(*wheel, wheel->centerPt());
    EXPECT_EQ(savedState().accentColorHex, "#FFFFFF");
    EXPECT_EQ(controller()->state.accentColorHex, "#FFFFFF");
    EXPECT_EQ(p->colorHexField->stringValue(), "#FFFFFF");
    EXPECT_EQ(p->colorBrightnessSlider->doubleValue(), 1);
    EXPECT_EQ(swatch->backgroundColor(), Color::white());
    // Nothing was rebuilt.
    EXPECT_EQ(p->colorWheel, wheel);
    EXPECT_EQ(p->colorSwatch, swatch);

    // A drag across the wheel leaves the last colour saved.
    uitest::drag(*wheel, wheel->centerPt(), {112, 56}, 3);
    EXPECT_EQ(savedState().accentColorHex, "#FF0000");
    EXPECT_EQ(p->colorHexField->stringValue(), "#FF0000");
    // The status item's icon is tinted with it (the plan is on).
    auto icon = delegate->statusItem->button()->image();
    bool sawRed = false;
    for (int x = 0; x < icon.pixelWidth(); ++x)
        for (int y = 0; y < icon.pixelHeight(); ++y) {
            Color c = icon.pixelColor(x, y);
            if (c.a > 0.9 && c.r > 0.9 && c.g < 0.1 && c.b < 0.1) sawRed = true;
        }
    EXPECT_TRUE(sawRed);
}

TEST_F(AccentColor, BrightnessSliderKeepsHueAndSaturationAndZeroIsBlack) {
    writeState([](core::AppState& s) { s.accentColorHex = "#FF0000"; });
    openBox();
    auto p = panel();
    auto slider = p->colorBrightnessSlider;

    slider->setDoubleValue(0.5);
    slider->sendAction();
    EXPECT_EQ(savedState().accentColorHex, "#800000");
    EXPECT_EQ(p->colorHexField->stringValue(), "#800000");
    EXPECT_DOUBLE_EQ(p->colorWheel->brightness(), 0.5);
    EXPECT_EQ(p->colorWheel->selectedColor(), (Color{0.5, 0, 0, 1}));

    slider->setDoubleValue(0);
    slider->sendAction();
    EXPECT_EQ(savedState().accentColorHex, "#000000");

    // Reopened: black has no hue or saturation left, the handle sits in the
    // middle and the slider at 0.
    clickMiddle(*button(*colorBox(), "完成"));
    openBox();
    p = panel();
    EXPECT_EQ(p->colorBrightnessSlider->doubleValue(), 0);
    EXPECT_EQ(p->colorWheel->handleView().frame().center(), p->colorWheel->centerPt());
}

TEST_F(AccentColor, ColourTextIsAppliedWhenItIsAColourAndRefusedOtherwise) {
    openBox();
    auto& app = platform::Application::shared();
    struct Case {
        std::string typed;
        std::string saved;    // what the state holds afterwards
        std::string shown;    // what the field shows afterwards
        int beeps;
    };
    const Case cases[] = {
        {"#3366CC", "#3366CC", "#3366CC", 0},
        {"ff9500", "#FF9500", "#FF9500", 0},       // no "#", lower case
        {"  #00ff7f \n", "#00FF7F", "#00FF7F", 0}, // blanks around
        {"xyz", "#00FF7F", "#00FF7F", 1},
        {"#12345", "#00FF7F", "#00FF7F", 1},
        {"#1234567", "#00FF7F", "#00FF7F", 1},
        {"#GG0000", "#00FF7F", "#00FF7F", 1},
        {"", "#00FF7F", "#00FF7F", 1},
    };
    for (const auto& c : cases) {
        app.resetBeepCount();
        typeHex(c.typed);
        EXPECT_EQ(savedState().accentColorHex, c.saved) << c.typed;
        EXPECT_EQ(panel()->colorHexField->stringValue(), c.shown) << c.typed;
        EXPECT_EQ(app.beepCount(), c.beeps) << c.typed;
    }
    // The wheel, slider and swatch follow an accepted text.
    const Color spring = *core::colorFromHex("#00FF7F");
    EXPECT_EQ(panel()->colorWheel->selectedColor(), spring);
    EXPECT_EQ(panel()->colorSwatch->backgroundColor(), spring);
    EXPECT_DOUBLE_EQ(panel()->colorBrightnessSlider->doubleValue(), 1);

    // Return and the end of editing both apply, but one edit beeps once.
    app.resetBeepCount();
    panel()->colorHexField->setStringValue("nope");
    panel()->colorHexField->sendAction();
    ASSERT_TRUE(panel()->colorHexField->onEndEditing);
    panel()->colorHexField->onEndEditing(*panel()->colorHexField);
    EXPECT_EQ(app.beepCount(), 1);
    typeHex("#102030");
    panel()->colorHexField->onEndEditing(*panel()->colorHexField);
    EXPECT_EQ(savedState().accentColorHex, "#102030");
}
