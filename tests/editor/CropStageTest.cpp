// The crop stage: cover and contain scales, the zoom and its bounds, panning
// held at every edge, the crop it reports and the view it restores from one,
// images smaller than the stage or of no size, and the preview text.

#include "alarm/AlarmBannerView.h"
#include "alarm/BannerCropStage.h"
#include "core/Paths.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using alarms::BannerCropStage;
using platform::Color;
using platform::Image;
using platform::MouseEvent;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The editor's stage at ratio 6: 480 x 80.
std::shared_ptr<BannerCropStage> makeStage(double w = 480, double h = 80) {
    return std::make_shared<BannerCropStage>(Rect{30, 58, w, h});
}

Image solid(double w, double h, const Color& c = Color(0.2, 0.5, 0.8)) {
    return Image::draw({w, h}, [&](platform::DrawContext& ctx) { ctx.fillRect({0, 0, w, h}, c); });
}

MouseEvent at(Point p, int clicks = 1) {
    MouseEvent e;
    e.location = p;
    e.clickCount = clicks;
    return e;
}

// A drag by (dx, dy) through the stage's own event handlers.
void panBy(BannerCropStage& s, double dx, double dy) {
    s.mouseDown(at({100, 40}));
    s.mouseDragged(at({100 + dx, 40 + dy}));
    s.mouseUp(at({100 + dx, 40 + dy}));
}

void expectPoint(Point got, Point want, double eps = 1e-9) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

}  // namespace

// ---- Scales and the first placement -------------------------------------------------------

TEST(CropStage, CoverAndContainScalesAreTakenOfTheImagesOwnSize) {
    struct Case {
        Size image;
        double cover, contain;
    } cases[] = {
        {{1600, 1200}, 0.3, 80.0 / 1200},
        {{240, 40}, 2, 2},
        {{100, 400}, 4.8, 0.2},
        {{960, 80}, 1, 0.5},
    };
    auto stage = makeStage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image.width);
        EXPECT_DOUBLE_EQ(stage->coverScale(c.image), c.cover);
        EXPECT_DOUBLE_EQ(stage->containScale(c.image), c.contain);
    }
}

TEST(CropStage, AnImageIsPlacedCoverFittedAndCentredAndReportsItsMiddleBand) {
    auto stage = makeStage();
    int edits = 0;
    stage->onEdit = [&] { ++edits; };
    stage->setImage(solid(1600, 1200));
    EXPECT_DOUBLE_EQ(stage->imgScale(), 0.3);
    expectPoint(stage->offset(), {0, -140});
    auto info = stage->cropInfo();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->crop.size(), 4u);
    EXPECT_NEAR(info->crop[0], 0, 1e-12);
    EXPECT_NEAR(info->crop[1], 140.0 / 360, 1e-12);
    EXPECT_NEAR(info->crop[2], 1, 1e-12);
    EXPECT_NEAR(info->crop[3], 80.0 / 360, 1e-12);
    EXPECT_EQ(info->mode, 0);
    // Setting fields and placing anew never counts as the user's edit.
    stage->setImage(solid(1600, 1200));
    stage->resetView();
    EXPECT_EQ(edits, 0);
}

// ---- Zoom --------------------------------------------------------------------------------

TEST(CropStage, ZoomKeepsTheCentrePointAndStopsAtHalfContainAndThreeTimesCover) {
    auto stage = makeStage();
    stage->setImage(solid(1600, 1200));
    int edits = 0;
    stage->onEdit = [&] { ++edits; };

    stage->zoom(2);
    EXPECT_DOUBLE_EQ(stage->imgScale(), 0.6);
    expectPoint(stage->offset(), {-240, -320});  // the image's middle still under the stage's
    EXPECT_EQ(edits, 1);

    for (int i = 0; i < 10; ++i) stage->zoom(2);
    EXPECT_DOUBLE_EQ(stage->imgScale(), 0.9);  // 3 x cover
    const int atTop = edits;
    stage->displayIfNeeded();
    stage->zoom(2);  // no change at the bound: no redraw, no callback
    EXPECT_EQ(edits, atTop);
    EXPECT_DOUBLE_EQ(stage->imgScale(), 0.9);

    for (int i = 0; i < 20; ++i) stage->zoom(0.5);
    EXPECT_DOUBLE_EQ(stage->imgScale(), 0.5 * 80.0 / 1200);  // half the contain scale
    const int atBottom = edits;
    stage->zoom(0.5);
    EXPECT_EQ(edits, atBottom);

    // Factors of zero, below or not a number are no zoom at all.
    const double before = stage->imgScale();
    for (double f : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) stage->zoom(f);
    EXPECT_DOUBLE_EQ(stage->imgScale(), before);
    EXPECT_EQ(edits, atBottom);
}

TEST(CropStage, ScrollingZoomsByTheVerticalDeltaNeverByANegativeFactor) {
    struct Case {
        double dy;
        bool precise;
        double factor;
    } cases[] = {
        {10, true, 1.1},      // touchpad points
        {1, false, 1.06},     // one wheel notch
        {-2, false, 0.88},
        {-100, false, 0.2},   // a huge turn still gives a positive factor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dy);
        auto stage = makeStage();
        stage->setImage(solid(1600, 1200));
        MouseEvent e;
        e.type = platform::EventType::ScrollWheel;
        e.scrollingDeltaY = c.dy;
        e.scrollingDeltaX = 500;  // ignored
        e.hasPreciseScrollingDeltas = c.precise;
        stage->scrollWheel(e);
        EXPECT_NEAR(stage->imgScale(), 0.3 * c.factor, 1e-12);
    }
}

// ---- Pan ----------------------------------------------------------------------------------

TEST(CropStage, PanningHoldsALargeImageOverTheStageAtEveryEdge) {
    struct Case {
        double dx, dy;
        Point offset;
    } cases[] = {
        {1000, 0, {0, -320}},      // left edge of the image at the stage's left edge
        {-1000, 0, {-480, -320}},  // right edge at the right
        {0, 1000, {-240, 0}},      // bottom edge at the bottom
        {0, -1000, {-240, -640}},  // top edge at the top
        {1000, 1000, {0, 0}},
        {-1000, -1000, {-480, -640}},
        {10, -20, {-230, -340}},   // inside: moved as dragged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        auto stage = makeStage();
        stage->setImage(solid(1600, 1200));
        stage->zoom(2);  // 960 x 720, centred at (-240, -320)
        int edits = 0;
        stage->onEdit = [&] { ++edits; };
        panBy(*stage, c.dx, c.dy);
        expectPoint(stage->offset(), c.offset);
        EXPECT_EQ(edits, 1);
        EXPECT_FALSE(stage->isDragging());
        // No background shows anywhere: the image covers the stage.
        const Rect r = stage->imageRect();
        EXPECT_LE(r.minX(), 0);
        EXPECT_LE(r.minY(), 0);
        EXPECT_GE(r.maxX(), 480);
        EXPECT_GE(r.maxY(), 80);
    }
}

TEST(CropStage, ASmallerImageStaysInsideTheStageAndReportsTheWholeImageToContain) {
    auto stage = makeStage();
    stage->setImage(solid(100, 40));  // cover 4.8, contain 2
    stage->zoom(0.1);                 // down to half the contain scale: 100 x 40 points
    ASSERT_DOUBLE_EQ(stage->imgScale(), 1);
    for (Point d : {Point{1000, 1000}, Point{-1000, -1000}, Point{-1000, 1000}, Point{37, -11}}) {
        SCOPED_TRACE(d.x);
        panBy(*stage, d.x, d.y);
        const Rect r = stage->imageRect();
        EXPECT_GE(r.minX(), 0);
        EXPECT_GE(r.minY(), 0);
        EXPECT_LE(r.maxX(), 480);
        EXPECT_LE(r.maxY(), 80);
        auto info = stage->cropInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->crop, (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(info->mode, 1);
    }
    // Restored, that crop shows the image centred at the contain scale.
    stage->restore({0, 0, 1, 1}, 1);
    EXPECT_DOUBLE_EQ(stage->imgScale(), 2);
    expectPoint(stage->offset(), {140, 0});
}

// ---- Crop and restore ------------------------------------------------------------------------

TEST(CropStage, TheReportedCropRestoresTheSameView) {
    struct Case {
        double zoom, dx, dy;
    } cases[] = {{1, 0, 0}, {2, 37, -51}, {2.7, 3000, -3000}, {1.4, -90, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        auto stage = makeStage();
        stage->setImage(solid(1600, 1200));
        stage->zoom(c.zoom);
        panBy(*stage, c.dx, c.dy);
        const double scale = stage->imgScale();
        const Point offset = stage->offset();
        auto info = stage->cropInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mode, 0);

        auto again = makeStage();
        again->setImage(solid(1600, 1200));
        again->restore(info->crop, info->mode);
        EXPECT_NEAR(again->imgScale(), scale, 1e-9);
        expectPoint(again->offset(), offset, 1e-6);
    }
}

TEST(CropStage, ZoomedOutPastTheStageOnOneAxisTheCropContainsAndSpansThatAxis) {
    auto stage = makeStage();
    stage->setImage(solid(1600, 1200));  // exactly as wide as the stage at cover
    stage->zoom(0.999);                  // 479.52 wide: within half a point still covers
    ASSERT_TRUE(stage->cropInfo());
    EXPECT_EQ(stage->cropInfo()->mode, 0);
    stage->zoom(0.99);                   // 475 wide
    auto info = stage->cropInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->mode, 1);
    EXPECT_DOUBLE_EQ(info->crop[0], 0);
    EXPECT_DOUBLE_EQ(info->crop[2], 1);
    EXPECT_LT(info->crop[3], 1);  // still a band of the height
}

TEST(CropStage, RestoreIgnoresCropsThatAreNotFourUsableFractions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> bad = {
        {0, 0, 1},          {0, 0, 1, 1, 0},  {0, 0, 0.001, 1}, {0, 0, 1, 0.0005},
        {nan, 0, 1, 1},     {0, 0, inf, 1},   {-0.1, 0, 1, 1},  {0, 0, 1.5, 1},
        {0, 0, 1, -inf},    {},
    };
    for (const auto& crop : bad) {
        SCOPED_TRACE(crop.size());
        auto stage = makeStage();
        stage->setImage(solid(1600, 1200));
        stage->restore(crop, 0);
        EXPECT_DOUBLE_EQ(stage->imgScale(), 0.3);
        expectPoint(stage->offset(), {0, -140});
        auto info = stage->cropInfo();
        ASSERT_TRUE(info);
        for (double v : info->crop) EXPECT_TRUE(std::isfinite(v));
    }
    // A mode other than 1 is cover.
    auto a = makeStage(), b = makeStage();
    a->setImage(solid(1600, 1200));
    b->setImage(solid(1600, 1200));
    a->restore({0.1, 0.2, 0.5, 0.1}, 7);
    b->restore({0.1, 0.2, 0.5, 0.1}, 0);
    EXPECT_DOUBLE_EQ(a->imgScale(), b->imgScale());
    expectPoint(a->offset(), b->offset());
    EXPECT_NE(a->imgScale(), 0.3);  // it did move
}

TEST(CropStage, AnImageOfNoSizeIsNoImage) {
    for (const Image& img : {Image(), Image::draw({0, 0}, {}), Image::draw({0, 50}, {})}) {
        auto stage = makeStage();
        int edits = 0;
        stage->onEdit = [&] { ++edits; };
        stage->setImage(img);
        EXPECT_FALSE(stage->hasImage());
        EXPECT_DOUBLE_EQ(stage->imgScale(), 1);
        expectPoint(stage->offset(), {0, 0});
        stage->zoom(2);
        panBy(*stage, 30, 30);
        MouseEvent wheel;
        wheel.scrollingDeltaY = 5;
        stage->scrollWheel(wheel);
        stage->restore({0.1, 0.1, 0.5, 0.5}, 0);
        EXPECT_DOUBLE_EQ(stage->imgScale(), 1);
        expectPoint(stage->offset(), {0, 0});
        EXPECT_FALSE(stage->cropInfo());
        EXPECT_EQ(edits, 0);
        // A double click still resets and tells.
        stage->mouseDown(at({10, 10}, 2));
        EXPECT_EQ(edits, 1);
    }
}

// ---- Real mouse input -------------------------------------------------------------------------

TEST(CropStage, TheMouseDragsScrollsAndDoubleClicksTheImage) {
    auto stage = makeStage();
    uitest::host(*stage);
    stage->setImage(solid(1600, 1200));
    stage->zoom(2);
    int edits = 0;
    stage->onEdit = [&] { ++edits; };

    uitest::drag(*stage, {200, 40}, {230, 20}, 3);
    expectPoint(stage->offset(), {-210, -340}, 1e-6);
    EXPECT_EQ(edits, 3);

    uitest::scroll(*stage, {240, 40}, 0, 1, false);
    EXPECT_NEAR(stage->imgScale(), 0.6 * 1.06, 1e-9);

    uitest::doubleClick(*stage, {240, 40});
    EXPECT_DOUBLE_EQ(stage->imgScale(), 0.3);
    expectPoint(stage->offset(), {0, -140}, 1e-9);
    EXPECT_EQ(edits, 5);  // the scroll step and the reset
}

// ---- Preview text ------------------------------------------------------------------------------

TEST(CropStage, TheSubLineSizeAndGapFollowTheBannersRule) {
    struct Case {
        double font;
        std::optional<double> gap;
        double sub, lineGap;
    } cases[] = {
        {20, std::nullopt, 10, 7.5},
        {50, std::nullopt, 13, 9.75},
        {40, std::nullopt, 12.8, 9.6},
        {30, -3.0, 10, 0},
        {30, 12.0, 10, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto stage = makeStage(480, 240);
        stage->setPreviewTitle("提醒");
        stage->setPreviewSub("已计时 25:00");
        stage->setPreviewFont(c.font);
        stage->setPreviewSubGap(c.gap);
        auto l = stage->previewLayout();
        EXPECT_DOUBLE_EQ(l.subSize, c.sub);
        EXPECT_DOUBLE_EQ(l.gap, c.lineGap);
        EXPECT_TRUE(l.showSub);
        // The block: sub line at its bottom, the title gap + sub size above it.
        EXPECT_DOUBLE_EQ(l.titleAt.y, l.subAt.y + c.sub + c.lineGap);
    }
}

TEST(CropStage, TheTextIsPlacedInTheFreeRoomRightOfTheIconsPlace) {
    auto stage = makeStage();
    stage->setPreviewTitle("到点了");
    stage->setPreviewSub("已计时 25:00");
    stage->setPreviewFont(20);
    for (bool icon : {true, false}) {
        stage->setPreviewShowsIcon(icon);
        const double left = icon ? 52 : 16;
        stage->setPreviewPosX(-1);
        stage->setPreviewPosY(-1);
        auto l = stage->previewLayout();
        EXPECT_DOUBLE_EQ(l.left, left);
        EXPECT_DOUBLE_EQ(l.titleAt.x, left);
        EXPECT_DOUBLE_EQ(l.subAt.y, 8);
        stage->setPreviewPosX(1);
        stage->setPreviewPosY(1);
        l = stage->previewLayout();
        EXPECT_NEAR(l.titleAt.x + l.title.width, 480 - 16, 1e-9);
        EXPECT_NEAR(l.titleAt.y + l.title.height, 80 - 8, 1e-9);
    }
}

TEST(CropStage, ATitleTooWideStartsAtTheMarginAndAStageTooLowShowsNoSubLine) {
    auto stage = makeStage(480, 40);
    stage->setPreviewTitle("一段很长很长的提醒文字，比舞台还要宽得多，怎么也放不下这么多的字");
    stage->setPreviewSub("已计时 25:00 · 点击此框关闭提示并停止铃声");
    stage->setPreviewFont(30);
    for (double x : {-1.0, 0.0, 1.0}) {
        stage->setPreviewPosX(x);
        auto l = stage->previewLayout();
        EXPECT_GT(l.title.width, 480);
        EXPECT_DOUBLE_EQ(l.titleAt.x, 52);
        EXPECT_FALSE(l.showSub);  // 40 points: no room for both lines
        EXPECT_DOUBLE_EQ(l.titleAt.y, 8 + std::max(0.0, 40 - l.title.height - 16) / 2);
    }
    // A sub line wider than a short title is centred under it, never left of 0.
    auto tall = makeStage(480, 120);
    tall->setPreviewTitle("A");
    tall->setPreviewSub(std::string(60, 'W'));
    tall->setPreviewFont(12);
    tall->setPreviewShowsIcon(false);
    tall->setPreviewPosX(-1);
    auto l = tall->previewLayout();
    ASSERT_TRUE(l.showSub);
    EXPECT_DOUBLE_EQ(l.subAt.x, 0);
}

TEST(CropStage, AnOutlineOfAHundredthOrLessIsNotDrawn) {
    auto redPixels = [](double stroke) {
        auto stage = makeStage();
        uitest::host(*stage);
        stage->setBgColor(Color(0, 0, 0));
        stage->setPreviewTitle("描边文字");
        stage->setPreviewFont(40);
        stage->setPreviewColor(Color::white());
        stage->setPreviewStrokeColor(Color(1, 0, 0));
        stage->setPreviewStroke(stroke);
        const Image img = stage->snapshot();
        int n = 0;
        for (int y = 0; y < img.pixelHeight(); ++y)
            for (int x = 0; x < img.pixelWidth(); ++x) {
                Color c = img.pixelColor(x, y);
                if (c.r > 0.6 && c.g < 0.3) ++n;
            }
        return n;
    };
    EXPECT_EQ(redPixels(0.01), 0);
    EXPECT_EQ(redPixels(0.005), 0);
    EXPECT_GT(redPixels(2), 50);
}

TEST(CropStage, TextAndVeilShowOnlyWithATitleAndATitleSizeAboveHalfAPoint) {
    auto withImage = [](double font, const std::string& title) {
        auto stage = makeStage();
        uitest::host(*stage);
        stage->setImage(solid(480, 80, Color(0.9, 0.9, 0.9)));
        stage->setPreviewTitle(title);
        stage->setPreviewFont(font);
        return stage->snapshot();
    };
    const Image bare = withImage(0.5, "提醒");
    const Image noTitle = withImage(20, "");
    const Image shown = withImage(20, "提醒");
    // No text and no veil: the image alone, light grey in the middle.
    EXPECT_EQ(bare.pngData(), noTitle.pngData());
    EXPECT_GT(bare.pixelColor(470, 40).r, 0.85);
    // With the text the veil darkens the image, most at the left.
    EXPECT_LT(shown.pixelColor(5, 40).r, 0.5);
    EXPECT_LT(shown.pixelColor(470, 40).r, bare.pixelColor(470, 40).r);

    // Without an image and without text: the hint, white on the colour.
    auto hinted = makeStage();
    uitest::host(*hinted);
    hinted->setBgColor(Color(0.1, 0.1, 0.5));
    const Image hint = hinted->snapshot();
    int white = 0;
    for (int x = 0; x < hint.pixelWidth(); ++x)
        for (int y = 30; y < 50; ++y)
            if (hint.pixelColor(x, y).r > 0.6) ++white;
    EXPECT_GT(white, 50);
    hinted->setPreviewTitle("提醒");
    hinted->setPreviewFont(20);
    hinted->setPreviewPosX(1);  // the title at the right, away from the hint's place
    const Image text = hinted->snapshot();
    EXPECT_LT(text.pixelColor(160, 40).r, 0.2);  // no hint in the middle-left
}

TEST(CropStage, TheStageIsARoundedClippedLayerWithASeparatorBorder) {
    auto stage = makeStage();
    EXPECT_EQ(stage->cornerRadius(), 10);
    EXPECT_TRUE(stage->masksToBounds());
    EXPECT_EQ(stage->borderWidth(), 1);
    EXPECT_EQ(stage->borderColor(), platform::systemColor(platform::SystemColor::Separator));
    EXPECT_EQ(stage->bgColor(), core::ALARM_BG_DEFAULT);
}
