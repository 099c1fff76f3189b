// The banner view: its set-up calls, the sub-line, icon and placement rules,
// the crop-and-fit rectangles, the outline, the click, and snapshots of real
// banners at every ratio.

#include "AlarmFixture.h"

#include "alarm/AlarmBannerView.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/Text.h"
#include "support/UiHarness.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace alarmtest;
using alarms::AlarmBannerView;
using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

std::shared_ptr<AlarmBannerView> makeBanner(double w, double h) {
    return std::make_shared<AlarmBannerView>(Rect{0, 0, w, h});
}

// How many pixels of the image are within `tol` of colour c (alpha ignored).
int pixelsNear(const platform::Image& img, const Color& c, double tol = 0.12) {
    int n = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x) {
            Color p = img.pixelColor(x, y);
            if (std::abs(p.r - c.r) < tol && std::abs(p.g - c.g) < tol && std::abs(p.b - c.b) < tol) ++n;
        }
    return n;
}

// How many pixels are nearer to colour c in `after` than in `before` by more
// than `by` (the sum of the red, green and blue differences).
int pixelsTakenTowards(const platform::Image& before, const platform::Image& after, const Color& c, double by) {
    auto distance = [&](const Color& p) { return std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b); };
    int n = 0;
    for (int y = 0; y < before.pixelHeight(); ++y)
        for (int x = 0; x < before.pixelWidth(); ++x)
            if (distance(after.pixelColor(x, y)) < distance(before.pixelColor(x, y)) - by) ++n;
    return n;
}

// A small landscape to put behind a banner: sky, sun, hills.
platform::Image landscape(double w, double h) {
    return platform::Image::draw({w, h}, [&](platform::DrawContext& ctx) {
        ctx.drawLinearGradient(platform::Gradient(Color(0.98, 0.62, 0.25), Color(0.20, 0.35, 0.75)), Rect{0, 0, w, h},
                               90);
        ctx.fill(platform::Path::oval({w * 0.62, h * 0.45, h * 0.3, h * 0.3}), Color(1, 0.9, 0.4));
        ctx.fill(platform::Path::oval({-w * 0.2, -h * 0.5, w * 0.8, h * 0.9}), Color(0.15, 0.45, 0.25));
        ctx.fill(platform::Path::oval({w * 0.35, -h * 0.6, w * 0.9, h * 0.95}), Color(0.1, 0.35, 0.2));
    });
}

}  // namespace

// ---- Set-up ------------------------------------------------------------------------

TEST(AlarmBanner, AnUnconfiguredBannerShowsTheDefaultsOnARoundedColouredLayer) {
    auto b = makeBanner(500, 83);
    EXPECT_EQ(b->titleText(), "⏰ 时间已经到了");
    EXPECT_EQ(b->subText(), "点击此框关闭提示并停止铃声");
    EXPECT_EQ(b->titleFontSize(), 16);
    EXPECT_EQ(b->titleColor(), Color::white());
    EXPECT_EQ(b->strokeW(), 0);
    EXPECT_EQ(b->effectiveFont(), platform::Font::boldSystem(16));
    EXPECT_EQ(b->cornerRadius(), 14);
    EXPECT_TRUE(b->masksToBounds());
    EXPECT_EQ(b->backgroundColor(), core::ALARM_BG_DEFAULT);
    EXPECT_EQ(b->bgColor(), core::ALARM_BG_DEFAULT);
    EXPECT_FALSE(b->icon()->image().isNull());
    EXPECT_EQ(b->icon()->contentTintColor(), Color::white());
    // The click catcher covers the banner, on top of everything.
    ASSERT_FALSE(b->subviews().empty());
    EXPECT_EQ(b->subviews().back(), b->button());
    EXPECT_EQ(b->button()->frame(), (Rect{0, 0, 500, 83}));
    EXPECT_TRUE(b->button()->acceptsFirstMouse());
    EXPECT_TRUE(b->showSub());
    EXPECT_TRUE(b->showIcon());
}

TEST(AlarmBanner, ConfigureSetsTheTitleTheElapsedTimeAndAtLeastEightPoints) {
    struct Case {
        double spent;
        std::string message;
        double size;
        std::string title, sub;
        double titleSize;
    };
    const Case cases[] = {
        {1500, "  ", 5, "⏰ 时间已经到了", "已计时 25:00 · 点击此框关闭并停止铃声", 8},
        {3725, "\n 喝水 \u3000", 30, "喝水", "已计时 1:02:05 · 点击此框关闭并停止铃声", 30},
        {59.5, "起来", 8, "起来", "已计时 01:00 · 点击此框关闭并停止铃声", 8},
    };
    for (const Case& c : cases) {
        auto b = makeBanner(500, 83);
        b->configure(c.spent, c.message, c.size);
        EXPECT_EQ(b->titleText(), c.title);
        EXPECT_EQ(b->subText(), c.sub);
        EXPECT_EQ(b->titleFontSize(), c.titleSize);
    }
}

// A banner shows a long list as it shows its last lines alone: the title
// drawn upwards from its last line, whole, in a low banner at the size the
// layout gives and in the tallest one at the smallest size.
TEST(AlarmBanner, ALongListShowsItsLastLinesAsTheyShowAlone) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i) lines.push_back("第" + std::to_string(i) + "行提醒");
    lines.push_back("最后一行：该喝水了");
    auto lastOf = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = lines.size() - n; i < lines.size(); ++i) s += (s.empty() ? "" : "\n") + lines[i];
        return s;
    };
    const std::string list = lastOf(lines.size());
    const auto lay = alarms::AlarmManager::layout(list, 6, 0);
    struct Case {
        double w, h, size;
        std::size_t linesShown;  // drawn alone: all the banner can show, and more
    } cases[] = {{lay.size.width, lay.size.height, lay.font, 6}, {900, 300, 8, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.size);
        auto b = makeBanner(c.w, c.h);
        b->configure(0, list, c.size);
        const std::string& t = b->titleText();
        const std::string end = "\n第300行提醒\n最后一行：该喝水了";
        EXPECT_TRUE(t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0)
            << t.substr(0, 60);
        auto alone = makeBanner(c.w, c.h);
        alone->configure(0, lastOf(c.linesShown), c.size);
        EXPECT_FALSE(b->showSub());
        const auto shown = b->snapshot().pngData();
        EXPECT_EQ(shown, alone->snapshot().pngData());
        // Which lines show tells the pictures apart.
        std::string first;
        for (std::size_t i = 0; i < c.linesShown; ++i) first += (first.empty() ? "" : "\n") + lines[i];
        auto firstAlone = makeBanner(c.w, c.h);
        firstAlone->configure(0, first, c.size);
        EXPECT_NE(shown, firstAlone->snapshot().pngData());
        uitest::snapshot(*b, "alarm_banner_long_list_" + std::to_string(int(c.h)));
    }
}

TEST(AlarmBanner, SubLineSizeAndAutomaticGapFollowTheTitleSize) {
    struct Case {
        double title, sub, gap;
    };
    const Case cases[] = {{16, 10, 7.5}, {40, 12.8, 9.6}, {50, 13, 9.75}, {8, 10, 7.5}, {200, 13, 9.75}};
    for (const Case& c : cases) {
        auto b = makeBanner(900, 300);
        b->configure(0, "x", c.title);
        EXPECT_NEAR(b->subFontSize(), c.sub, 1e-9) << c.title;
        EXPECT_NEAR(b->lineGap(), c.gap, 1e-9) << c.title;
    }
    auto b = makeBanner(500, 83);
    b->setSubStyle(-3, std::nullopt);
    EXPECT_EQ(b->subGapOverride(), 0);
    EXPECT_EQ(b->lineGap(), 0);
    b->setSubStyle(12, Color(0, 1, 0));
    EXPECT_EQ(b->lineGap(), 12);
    EXPECT_EQ(b->subAttrs().foregroundColor, Color(0, 1, 0, 0.92));
    b->setSubStyle(std::nullopt, std::nullopt);
    EXPECT_EQ(b->lineGap(), 7.5);
    b->setTextStyle(Color(0.2, 0.4, 0.6, 1), 0, Color::black(), std::nullopt);
    EXPECT_EQ(b->subAttrs().foregroundColor, Color(0.2, 0.4, 0.6, 0.92));  // the title's, at 0.92
    EXPECT_EQ(b->subAttrs().font, platform::Font::system(10));
}

TEST(AlarmBanner, TheIconNeedsFiftyPointsOfHeightAndRoomBesideTheTitle) {
    struct Case {
        double w, h;
        bool icon;
        double side;
    };
    const Case cases[] = {
        {500, 49, false, 17.64}, {500, 50, true, 18}, {500, 83, true, 29.88},
        {500, 94.5, true, 34},   {500, 300, true, 34},
        {120, 83, false, 29.88},  // the title leaves no room
    };
    for (const Case& c : cases) {
        auto b = makeBanner(c.w, c.h);
        b->configure(0, "时间到了", 16);
        EXPECT_EQ(b->showIcon(), c.icon) << c.w << "x" << c.h;
        EXPECT_NEAR(b->iconSide(), c.side, 1e-9);
        EXPECT_EQ(b->icon()->isHidden(), !c.icon);
        EXPECT_TRUE(nearlyEqual(b->icon()->frame(), Rect{20, (c.h - c.side) / 2, c.side, c.side}));
    }
    // The room rule exactly: W >= tw + side + 62.
    auto probe = makeBanner(500, 83);
    probe->configure(0, "时间到了", 16);
    const double need = probe->titleRenderSize().width + 29.88 + 62;
    auto justWide = makeBanner(std::ceil(need), 83);
    justWide->configure(0, "时间到了", 16);
    EXPECT_TRUE(justWide->showIcon());
    auto tooNarrow = makeBanner(std::floor(need) - 1, 83);
    tooNarrow->configure(0, "时间到了", 16);
    EXPECT_FALSE(tooNarrow->showIcon());
}

TEST(AlarmBanner, ALowBannerDropsTheSubLineAndPlacesTheTitleAlone) {
    auto probe = makeBanner(500, 300);
    probe->configure(0, "时间到了", 16);
    const double th = probe->titleRenderSize().height;
    const double need = th + 7.5 + 10 + 16;
    auto tall = makeBanner(500, std::ceil(need));
    tall->configure(0, "时间到了", 16);
    EXPECT_TRUE(tall->showSub());
    auto low = makeBanner(500, std::floor(need) - 1);
    low->configure(0, "时间到了", 16);
    EXPECT_FALSE(low->showSub());
    // Centred alone: the block is the title.
    auto at = low->textPlacement();
    EXPECT_NEAR(at.title.y, 8 + std::max(0.0, low->bounds().height() - th - 16) / 2, 1e-9);
}

TEST(AlarmBanner, TextPositionPlacesTheTitleInTheFreeRoom) {
    auto b = makeBanner(600, 100);
    b->configure(0, "喝水", 30);
    ASSERT_TRUE(b->showIcon());
    ASSERT_TRUE(b->showSub());
    const double L = 20 + b->iconSide() + 16;
    const Size t = b->titleRenderSize();
    const double H = 100, block = t.height + b->lineGap() + b->subFontSize();

    struct Case {
        double x, y;
        double titleX, blockY;
    };
    const double room = 600 - L - 16;
    const Case cases[] = {
        {-1, -1, L, 8},
        {1, 1, 600 - 16 - t.width, H - 8 - block},
        {0, 0, L + (room - t.width) / 2, 8 + (H - block - 16) / 2},
        {5, -9, 600 - 16 - t.width, 8},  // clamped to 1 and -1
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
         L + (room - t.width) / 2, 8 + (H - block - 16) / 2},  // not a number: the centre
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
         600 - 16 - t.width, 8},
    };
    for (const Case& c : cases) {
        b->setTextPosition(c.x, c.y);
        auto at = b->textPlacement();
        EXPECT_NEAR(at.title.x, c.titleX, 1e-9) << c.x;
        EXPECT_NEAR(at.sub.y, c.blockY, 1e-9) << c.y;
        EXPECT_NEAR(at.title.y, c.blockY + b->subFontSize() + b->lineGap(), 1e-9);
    }
    EXPECT_EQ(b->posX(), 1);
    EXPECT_EQ(b->posY(), -1);

    // A title wider than the room starts at L whatever the position.
    auto wide = makeBanner(300, 100);
    wide->configure(0, "这一条提醒比横幅还要宽得多得多得多", 30);
    EXPECT_FALSE(wide->showIcon());
    for (double x : {-1.0, 0.0, 1.0}) {
        wide->setTextPosition(x, 0);
        EXPECT_NEAR(wide->textPlacement().title.x, 16, 1e-9);
    }
}

TEST(AlarmBanner, TheSubLineIsCentredUnderTheTitleButNeverLeftOfTheEdge) {
    auto at = alarms::placeBannerText({500, 100}, 16, {100, 30}, true, 10, 7.5, 60, -1, 0);
    EXPECT_NEAR(at.sub.x, 16 + (100 - 60) / 2.0, 1e-9);
    auto wideSub = alarms::placeBannerText({500, 100}, 16, {20, 30}, true, 10, 7.5, 200, -1, 0);
    EXPECT_EQ(wideSub.sub.x, 0);
}

// ---- Crop and fit --------------------------------------------------------------------

TEST(AlarmBanner, CropAndFitRectangles) {
    using Crop = std::optional<std::vector<double>>;
    struct Case {
        Crop crop;
        int64_t mode;
        Rect want;
    };
    const Crop quarter = std::vector<double>{0.25, 0.25, 0.5, 0.5};
    const Rect cover{-250, -200, 1000, 500}, contain{50, -50, 400, 200};
    const Rect whole{0, -75, 500, 250};  // the whole 1000 x 500 image covering 500 x 100
    const Case cases[] = {
        {quarter, 0, cover},
        {quarter, 1, contain},
        {quarter, 2, cover},
        {quarter, -1, cover},
        {std::vector<double>{0.25, 0.25, 0.5}, 0, whole},
        {std::vector<double>{0.25, 0.25, 0.0005, 0.5}, 0, whole},
        {std::vector<double>{0.25, 0.25, 0.5, 0.001}, 0, whole},
        {std::nullopt, 0, whole},
        {std::nullopt, 1, Rect{150, 0, 200, 100}},
        // The offset is used as it is, even outside the image.
        {std::vector<double>{-0.5, 0, 1, 1}, 0, Rect{250, -75, 500, 250}},
    };
    for (const Case& c : cases) {
        Rect r = alarms::bannerImageRect({1000, 500}, {500, 100}, c.crop, c.mode);
        EXPECT_TRUE(nearlyEqual(r, c.want)) << c.mode << " " << r.x() << "," << r.y() << "," << r.width() << ","
                                            << r.height();
    }
}

TEST(AlarmBanner, ContainLeavesTheBackgroundColourBesideTheImage) {
    const Color bg(0.1, 0.2, 0.9);
    auto image = platform::Image::draw({1000, 500}, [](platform::DrawContext& ctx) {
        ctx.fillRect({0, 0, 1000, 500}, Color(0, 1, 0));
    });
    auto b = makeBanner(500, 100);
    b->configure(0, ".", 8);
    b->setBackground(image, bg, std::vector<double>{0.25, 0.25, 0.5, 0.5}, 1);
    auto snap = b->snapshot();
    const double sx = snap.pixelWidth() / 500.0;
    // Left of the icon: the blue background under the veil (which covers the
    // whole banner), no green of the image.
    Color side = snap.pixelColor(int(10 * sx), int(50 * sx));
    EXPECT_GT(side.b, 0.3);
    EXPECT_LT(side.b, 0.85);  // darkened by the veil
    EXPECT_LT(side.g, 0.15);
    Color middle = snap.pixelColor(int(250 * sx), int(50 * sx));
    EXPECT_GT(middle.g, 0.4);  // green under the veil: darker, still green
    EXPECT_LT(middle.g, 0.95);
    EXPECT_LT(middle.b, 0.1);

    // Cover fills every column with the image; without an image no veil.
    b->setBackground(image, bg, std::vector<double>{0.25, 0.25, 0.5, 0.5}, 0);
    EXPECT_GT(b->snapshot().pixelColor(int(10 * sx), int(50 * sx)).g, 0.3);
    b->setBackground({}, bg, std::nullopt, 0);
    EXPECT_NEAR(b->snapshot().pixelColor(int(10 * sx), int(50 * sx)).b, 0.9, 0.05);
    EXPECT_EQ(b->backgroundColor(), bg);
}

TEST(AlarmBanner, AnImageLiesUnderADarkeningVeilFromLeftToRight) {
    auto white = platform::Image::draw({500, 100}, [](platform::DrawContext& ctx) {
        ctx.fillRect({0, 0, 500, 100}, Color::white());
    });
    auto b = makeBanner(500, 100);
    b->configure(0, ".", 8);
    b->setTextPosition(1, 1);
    b->setBackground(white, Color(0, 0, 1), std::nullopt, 0);
    auto snap = b->snapshot();
    const double sx = snap.pixelWidth() / 500.0;
    // Black 0.52 at the left edge to 0.04 at the right, then black 0.14 over all.
    auto expected = [](double x) { return (1 - (0.52 + (0.04 - 0.52) * x / 500)) * (1 - 0.14); };
    for (double x : {5.0, 100.0, 250.0, 495.0}) {
        Color p = snap.pixelColor(int(x * sx), int(50 * sx));
        EXPECT_NEAR(p.r, expected(x + 0.5), 0.02) << x;
        EXPECT_NEAR(p.b, p.r, 0.01) << x;  // grey: the blue colour lies under the image
    }
}

// ---- Outline --------------------------------------------------------------------------

TEST(AlarmBanner, TheOutlineIsMeasuredAsStrokeAndFillAndDrawnOnlyAboveOneHundredth) {
    auto b = makeBanner(600, 120);
    b->configure(0, "时间到", 30);
    b->setBackground({}, Color(0.1, 0.2, 0.9), std::nullopt, 0);

    b->setTextStyle(Color::white(), 0.005, Color(1, 0, 0), std::nullopt);
    EXPECT_EQ(b->titleAttrs().strokeWidth, 0);
    EXPECT_FALSE(b->titleAttrs().strokeColor);
    EXPECT_EQ(pixelsNear(b->snapshot(), Color(1, 0, 0)), 0);

    b->setTextStyle(Color::white(), 3, Color(1, 0, 0), std::nullopt);
    EXPECT_NEAR(b->titleAttrs().strokeWidth, -10, 1e-9);
    EXPECT_EQ(b->titleAttrs().strokeColor, Color(1, 0, 0));
    EXPECT_GT(pixelsNear(b->snapshot(), Color(1, 0, 0)), 100);
    // The fill still covers the inside: white remains.
    EXPECT_GT(pixelsNear(b->snapshot(), Color::white(), 0.05), 100);

    b->setTextStyle(Color::white(), -2, Color(1, 0, 0), std::string("DejaVu Serif"));
    EXPECT_EQ(b->strokeW(), 0);
    EXPECT_EQ(b->effectiveFont().familyName(), "DejaVu Serif");
    EXPECT_EQ(b->effectiveFont().pointSize(), 30);
}

TEST(AlarmBanner, AnOutlineOfAnyWidthCostsTheBannersPixelsAndFillsAtMostTheBanner) {
    // The outline colour spreads from the title as far as the outline
    // reaches, to the whole banner and no further; the work is the banner's
    // pixels for each run of the title, never the outline's width squared.
    // At the engine's bound it covers the largest banner from a title in a
    // corner.
    const Color ink(0.1, 0.9, 0.2);
    const double INF = std::numeric_limits<double>::infinity();
    struct Case {
        double w, h, stroke, pos;
        bool fillsTheBanner;
    } cases[] = {
        {500, 100, 3, 0, false},   {500, 100, 20, 0, false}, {500, 100, 2000, 0, true},
        {500, 100, 1e9, 0, true},  {500, 100, INF, 0, true}, {900, 300, alarms::ALARM_TEXT_STROKE_BOUND, -1, true},
        {900, 300, alarms::ALARM_TEXT_STROKE_BOUND, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " outline " << c.stroke << " at " << c.pos);
        auto b = makeBanner(c.w, c.h);
        b->configure(0, "时间到", 30);
        b->setTextStyle(Color::white(), c.stroke, ink, std::nullopt);
        b->setTextPosition(c.pos, c.pos);
        uitest::host(*b);
        const std::uint64_t before = platform::textOutlinePixelCount();
        const platform::Image img = b->snapshot();
        const std::uint64_t work = platform::textOutlinePixelCount() - before;
        const double area = c.w * c.h;
        EXPECT_GT(work, 0u);
        EXPECT_LE(work, std::uint64_t(2 * area));
        const int inked = pixelsNear(img, ink, 0.05);
        if (c.fillsTheBanner) {
            // All but the title's fill and the rounded corners.
            EXPECT_GT(inked, area * 0.9);
        } else {
            EXPECT_GT(inked, 50);
            EXPECT_LT(inked, area / 2);
        }
    }
}

// ---- The click -----------------------------------------------------------------------

TEST(AlarmBanner, ACLickAnywhereCallsOnClickOnce) {
    auto b = makeBanner(500, 83);
    b->configure(0, "喝水", 16);
    int clicks = 0;
    b->onClick = [&] { ++clicks; };
    uitest::click(*b, {250, 40});
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(b->showIcon());
    uitest::click(*b, {20 + b->iconSide() / 2, 41.5});  // on the icon
    EXPECT_EQ(clicks, 2);
    uitest::click(*b, {6, 41});  // at the left edge
    EXPECT_EQ(clicks, 3);
    b->onClick = nullptr;
    uitest::click(*b, {250, 40});  // nothing set: nothing happens
    EXPECT_EQ(clicks, 3);
}

// ---- Snapshots -------------------------------------------------------------------------

namespace {

struct Variant {
    const char* name;
    bool image;
    int64_t mode;
    double stroke;
    double posX;
    bool largest = false;          // the title at the largest size that fits
    const char* message = nullptr;  // else the common one
};

}  // namespace

TEST(AlarmBannerSnapshots, EveryRatioWithAndWithoutImageOutlineAndSubLine) {
    const std::string common = "该休息了，站起来走走";
    const Variant variants[] = {
        {"plain", false, 0, 0, 0},
        {"image", true, 0, 0, 0},
        {"contain", true, 1, 0, 0},
        {"outline", true, 0, 2.5, 0},
        {"left", false, 0, 1.5, -1},
        {"largest", true, 0, 3, 0, true},
        {"long", false, 0, 0, 0, false, "会议十分钟后开始：带上笔记本电脑、充电器和上周的报告，别忘了先去三楼接水"},
    };
    const auto photo = landscape(1200, 800);
    for (const auto& r : core::ALARM_BG_RATIOS) {
        for (const Variant& v : variants) {
            const std::string message = v.message ? v.message : common;
            const double desired = v.largest ? alarms::AlarmManager::maxTextSize(message, r.ratio) : 0;
            const auto lay = alarms::AlarmManager::layout(message, r.ratio, desired);
            auto b = makeBanner(lay.size.width, lay.size.height);
            b->configure(1500, message, lay.font);
            b->setTextStyle(Color::white(), v.stroke, Color(0.05, 0.05, 0.3), std::nullopt);
            b->setSubStyle(std::nullopt, std::nullopt);
            b->setTextPosition(v.posX, 0);
            b->setBackground(v.image ? photo : platform::Image{}, core::ALARM_BG_DEFAULT,
                             std::vector<double>{0.1, 0.15, 0.8, 0.6}, v.mode);

            std::string ratioName(r.title);
            std::replace(ratioName.begin(), ratioName.end(), ':', 'x');
            const std::string name = "alarm_banner_" + ratioName + "_" + v.name;
            EXPECT_FALSE(uitest::snapshot(*b, name).empty()) << name;

            // The title fits its box, centred in its room by default.
            const Size t = b->titleRenderSize();
            const auto at = b->textPlacement();
            const double W = lay.size.width, H = lay.size.height;
            const double L = b->showIcon() ? 20 + b->iconSide() + 16 : 16;
            EXPECT_GE(at.title.x, L - 1e-9) << name;
            EXPECT_LE(at.title.x + t.width, W - 16 + 1) << name;
            EXPECT_GE(at.sub.y, 8 - 1e-9) << name;
            EXPECT_LE(at.title.y + t.height, H - 8 + 1e-9) << name;
            // The sub line shows at the automatic size; the largest title
            // may leave it no room.
            if (!v.largest) {
                EXPECT_TRUE(b->showSub()) << name;
            }
            if (v.posX == 0) {
                EXPECT_NEAR(at.title.x + t.width / 2, L + (W - L - 16) / 2, 0.5) << name;
            }
            // The outline shows: pixels it takes well towards its colour. (An
            // outline of 1.5 points shows 0.75 of a point outside the glyphs,
            // so its pixels are a blend of ink and background.)
            if (v.stroke > 0) {
                const Color ink(0.05, 0.05, 0.3);
                const platform::Image with = b->snapshot();
                b->setTextStyle(Color::white(), 0, ink, std::nullopt);
                const platform::Image without = b->snapshot();
                EXPECT_GT(pixelsTakenTowards(without, with, ink, 0.3), 30) << name;
            }
        }
    }
}
