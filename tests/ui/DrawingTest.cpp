#include "platform/sys/Strings.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Path.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace platform;

// ---- colours -----------------------------------------------------------------

TEST(Colors, HsbRoundTrips) {
    const Color cases[] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0.584, 0}, {0.2, 0.4, 0.6, 0.5}, {0.97, 0.33, 0.27}, {0.5, 0.5, 0.5},
        {0, 0, 0}, {1, 1, 1},
    };
    for (const Color& c : cases) {
        HSB h = c.hsb();
        Color back = Color::fromHSB(h);
        EXPECT_NEAR(back.r, c.r, 1e-9);
        EXPECT_NEAR(back.g, c.g, 1e-9);
        EXPECT_NEAR(back.b, c.b, 1e-9);
        EXPECT_DOUBLE_EQ(back.a, c.a);
    }
    // Every hue on the wheel comes back to itself.
    for (int i = 0; i < 36; ++i) {
        double hue = i / 36.0;
        HSB h = Color::fromHSB(hue, 0.8, 0.9).hsb();
        EXPECT_NEAR(h.hue, hue, 1e-9);
        EXPECT_NEAR(h.saturation, 0.8, 1e-9);
        EXPECT_NEAR(h.brightness, 0.9, 1e-9);
    }
    EXPECT_DOUBLE_EQ(Color(0.2, 0.7, 0.1).brightness(), 0.7);
    EXPECT_EQ(Color::fromHSB(1.0, 1, 1), Color::fromHSB(0.0, 1, 1));   // hue wraps
}

TEST(Colors, DarkSystemColorsComeFromOneTable) {
    EXPECT_EQ(systemColor(SystemColor::Label), Color(1, 1, 1, 0.85));
    EXPECT_LT(systemColor(SystemColor::TertiaryLabel).a, systemColor(SystemColor::SecondaryLabel).a);
    EXPECT_LT(systemColor(SystemColor::QuaternaryLabel).a, systemColor(SystemColor::TertiaryLabel).a);
    EXPECT_GT(systemColor(SystemColor::Red).r, 0.9);
    EXPECT_LT(systemColor(SystemColor::WindowBackground).brightness(), 0.3);
}

// ---- images --------------------------------------------------------------------

static Image checker(int w, int h) {
    return Image::draw(Size(w, h), [&](DrawContext& ctx) {
        ctx.fillRect({0, 0, double(w), double(h)}, Color(0.2, 0.4, 0.9));
        for (int x = 0; x < w; x += 20) ctx.fillRect({double(x), 0, 10, double(h)}, Color(1, 1, 1));
    });
}

TEST(Images, JpegEncodingCapsTheWidthAndNeverEnlarges) {
    struct Case {
        int w, h, wantW, wantH;
    };
    const Case cases[] = {{3200, 1000, 1600, 500}, {1601, 400, 1600, 400}, {1600, 300, 1600, 300}, {800, 600, 800, 600}};
    for (const Case& c : cases) {
        Image capped = checker(c.w, c.h).cappedToWidth(1600);
        auto jpeg = capped.jpegData(0.9);
        ASSERT_FALSE(jpeg.empty());
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        Image back = Image::fromData(jpeg);
        EXPECT_EQ(back.pixelWidth(), c.wantW) << c.w;
        EXPECT_EQ(back.pixelHeight(), c.wantH) << c.w;
    }
    // Quality matters: a lower factor gives a smaller file.
    Image big = checker(600, 400);
    EXPECT_LT(big.jpegData(0.2).size(), big.jpegData(0.95).size());
}

TEST(Images, BlurKeepsTheExtentAndSoftensEdges) {
    Image img = Image::draw(Size(120, 80), [](DrawContext& ctx) {
        ctx.fillRect({0, 0, 120, 80}, Color(0, 0, 0));
        ctx.fillRect({60, 0, 60, 80}, Color(1, 1, 1));
    });
    Image b = img.blurred(22);
    EXPECT_EQ(b.pixelWidth(), 120);
    EXPECT_EQ(b.pixelHeight(), 80);
    EXPECT_EQ(b.size(), img.size());
    // The hard edge becomes a ramp; far corners stay close to their colour
    // (edges clamped, no dark fringe).
    EXPECT_GT(b.pixelColor(58, 40).r, 0.3);
    EXPECT_LT(b.pixelColor(62, 40).r, 0.7);
    EXPECT_GT(b.pixelColor(119, 79).r, 0.85);
    EXPECT_NEAR(b.pixelColor(119, 79).a, 1.0, 0.01);
}

TEST(Images, PixelBuffersTemplatesAndFiles) {
    // 2 x 2 pixels, row 0 on top: red, green / blue, white.
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image img = Image::fromRGBA(2, 2, px);
    ASSERT_FALSE(img.isNull());
    EXPECT_NEAR(img.pixelColor(0, 1).r, 1, 1e-6);   // top-left (pixel rows count from the bottom)
    EXPECT_NEAR(img.pixelColor(0, 0).b, 1, 1e-6);   // bottom-left
    EXPECT_TRUE(Image::fromRGBA(0, 2, px).isNull());

    Image sym = symbolImage("play.fill", 20);
    ASSERT_TRUE(sym.isTemplate());
    Image red = sym.tinted(Color(1, 0, 0));
    EXPECT_FALSE(red.isTemplate());
    Color mid = red.pixelColor(red.pixelWidth() / 3, red.pixelHeight() / 2);
    EXPECT_NEAR(mid.r, 1, 0.01);
    EXPECT_NEAR(mid.g, 0, 0.01);

    const std::string path = testenv::tempDir() + "/a.png";
    ASSERT_TRUE(img.writePng(path));
    EXPECT_EQ(Image::fromFile(path).pixelWidth(), 2);
    EXPECT_TRUE(Image::fromFile(testenv::tempDir() + "/missing.png").isNull());
}

// ---- fonts and text -------------------------------------------------------------

TEST(Text, MeasurementRelations) {
    const TextAttributes regular(Font::system(14));
    const TextAttributes bold(Font::system(14, FontWeight::Bold));
    // Wider text measures wider; the bold run wider than the regular one.
    EXPECT_GT(AttributedString("重启计划 12:30", regular).size().width,
              AttributedString("重启 12", regular).size().width);
    EXPECT_GT(AttributedString("Restart now 0123", bold).size().width,
              AttributedString("Restart now 0123", regular).size().width);
    // A larger font measures taller.
    EXPECT_GT(AttributedString("字", TextAttributes(Font::system(28))).size().height,
              AttributedString("字", regular).size().height);

    // Wrapped text is taller for a narrower width.
    AttributedString para("每天凌晨自动检查一次是否到了重启的日子，到期后关闭应用并重启电脑。 The check runs every six hours.",
                          regular);
    const double wide = para.heightForWidth(600);
    const double narrow = para.heightForWidth(150);
    EXPECT_GT(narrow, wide * 2);
    EXPECT_LE(para.boundingRect({150, 1e9}).width(), 150.0);

    // Line and paragraph spacing add height.
    AttributedString two("一\n二", regular);
    AttributedString spaced = two;
    ParagraphStyle ps;
    ps.paragraphSpacing = 8;
    spaced.setParagraphStyle(ps);
    EXPECT_NEAR(spaced.heightForWidth(300) - two.heightForWidth(300), 8, 0.01);

    // Monospaced digits: every digit has one width.
    const TextAttributes mono(Font::monospacedDigitSystem(17, FontWeight::Bold));
    EXPECT_NEAR(AttributedString("1111", mono).size().width, AttributedString("8888", mono).size().width, 0.01);
}

// A text laid out before is drawn again in the colours, outline, font and
// width it is asked for now.
TEST(Text, TheSameTextDrawnAgainTakesWhatItIsAskedForNow) {
    // The colour under the middle of the first character's stem.
    auto drawn = [](const TextAttributes& a, double width) {
        return Image::draw(Size(60, 30), [&](DrawContext& ctx) {
            ctx.fillRect({0, 0, 60, 30}, Color::white());
            AttributedString("III", a).draw(ctx, Rect{0, 0, width, 30});
        });
    };
    auto inked = [](const Image& img) {
        Color darkest = Color::white();
        for (int y = 0; y < img.pixelHeight(); ++y)
            for (int x = 0; x < img.pixelWidth(); ++x) {
                const Color c = img.pixelColor(x, y);
                if (c.r + c.g + c.b < darkest.r + darkest.g + darkest.b) darkest = c;
            }
        return darkest;
    };
    TextAttributes red(Font::system(20, FontWeight::Bold), Color(1, 0, 0));
    TextAttributes blue(Font::system(20, FontWeight::Bold), Color(0, 0, 1));
    const Color first = inked(drawn(red, 60));
    const Color second = inked(drawn(blue, 60));
    EXPECT_GT(first.r, 0.9);
    EXPECT_LT(first.b, 0.1);
    EXPECT_GT(second.b, 0.9);
    EXPECT_LT(second.r, 0.1);
    TextAttributes outlined = blue;
    outlined.strokeWidth = 30;   // outline only: the stems are hollow
    outlined.strokeColor = Color(0, 0.6, 0);
    EXPECT_GT(inked(drawn(outlined, 60)).g, 0.4);
    EXPECT_GT(AttributedString("III", TextAttributes(Font::system(30), Color(1, 0, 0))).size().width,
              AttributedString("III", red).size().width);
    // Wrapped to two widths, one after the other: each is laid out for its own.
    const AttributedString para("每天凌晨自动检查一次是否到了重启的日子，到期后关闭应用并重启电脑。", TextAttributes(Font::system(13)));
    const double narrow = para.heightForWidth(120);
    const double wide = para.heightForWidth(800);
    EXPECT_GT(narrow, 2 * wide);
    EXPECT_EQ(para.heightForWidth(120), narrow);
}

TEST(Text, TruncationAtTailFitsTheWidth) {
    TextAttributes a(Font::system(13));
    ParagraphStyle ps;
    ps.lineBreakMode = LineBreakMode::TruncatingTail;
    a.paragraphStyle = ps;
    AttributedString s("一段很长很长很长很长很长很长很长很长的文字", a);
    Rect r = s.boundingRect({80, 100});
    EXPECT_LE(r.width(), 80.0);
    EXPECT_NEAR(r.height(), AttributedString("一", TextAttributes(Font::system(13))).size().height, 0.5);
}

TEST(Text, StrokePercentConversion) {
    struct Case {
        double outline, size, percent;
    };
    const Case cases[] = {{3, 30, 10}, {2, 100, 2}, {1.5, 0.5, 150 /* size below 1 counts as 1 */}, {0, 20, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(strokePercentForOutline(c.outline, c.size), c.percent, 1e-9);
        if (c.size >= 1) {
            EXPECT_NEAR(outlineForStrokePercent(-c.percent, c.size), c.outline, 1e-9);
        }
    }
    // Outline only (positive) paints the glyph edges but not their inside;
    // negative paints both.
    auto render = [](double percent) {
        TextAttributes a(Font::system(60, FontWeight::Bold), Color(1, 1, 1));
        a.strokeColor = Color(1, 0, 0);
        a.strokeWidth = percent;
        AttributedString s("I", a);
        return Image::draw(Size(80, 90), [&](DrawContext& ctx) { s.draw(ctx, Point(10, 5)); });
    };
    auto countWhite = [](const Image& img) {
        int n = 0;
        for (int y = 0; y < img.pixelHeight(); ++y)
            for (int x = 0; x < img.pixelWidth(); ++x) {
                Color c = img.pixelColor(x, y);
                if (c.a > 0.9 && c.g > 0.9) ++n;
            }
        return n;
    };
    EXPECT_EQ(countWhite(render(+8)), 0);
    EXPECT_GT(countWhite(render(-8)), 20);
    EXPECT_GT(countWhite(render(0)), countWhite(render(-8)));
}

namespace {

// A glyph alone in a picture: "H" in a bold 60-point face at (20, 20) of a
// 120 x 110 point picture drawn `scale` pixels per point, filled in white
// (strokePercent 0) or outlined in red only (positive percent).
Image glyphPicture(double strokePercent, double scale = 1) {
    TextAttributes a(Font::system(60, FontWeight::Bold), Color(1, 1, 1));
    a.strokeColor = Color(1, 0, 0);
    a.strokeWidth = strokePercent;
    return Image::draw(Size(120 * scale, 110 * scale), [&](DrawContext& ctx) {
        ctx.scale(scale, scale);
        AttributedString("H", a).draw(ctx, Point(20, 20));
    });
}

}  // namespace

// What a pen of the outline's width, centred on the glyphs' edges, covers:
// every pixel nearer to an edge than half the width, none farther, the
// stems hollow beyond it; in a scaled context, in the context's points.
TEST(Text, AnOutlineCoversHalfItsWidthOnEachSideOfTheGlyphsEdges) {
    for (double scale : {1.0, 2.0}) {
        const Image fill = glyphPicture(0, scale);
        const int W = fill.pixelWidth(), H = fill.pixelHeight();
        ASSERT_EQ(W, int(120 * scale));
        auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < W && y < H && fill.pixelColor(x, y).a >= 0.5;
        };
        // The edge: points halfway between an inside pixel and an outside
        // neighbour.
        std::vector<std::pair<double, double>> edge;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!inside(x, y)) continue;
                if (!inside(x + 1, y)) edge.push_back({x + 0.5, double(y)});
                if (!inside(x - 1, y)) edge.push_back({x - 0.5, double(y)});
                if (!inside(x, y + 1)) edge.push_back({double(x), y + 0.5});
                if (!inside(x, y - 1)) edge.push_back({double(x), y - 0.5});
            }
        ASSERT_GT(edge.size(), 100u);
        for (double width : {2.0, 8.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", outline " << width);
            const Image outline = glyphPicture(strokePercentForOutline(width, 60), scale);
            const double half = width / 2 * scale;
            int inked = 0, wronglyBare = 0, wronglyInked = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    double d2 = 1e18;
                    for (const auto& [ex, ey] : edge) d2 = std::min(d2, (x - ex) * (x - ex) + (y - ey) * (y - ey));
                    const double d = std::sqrt(d2);
                    const Color c = outline.pixelColor(x, y);
                    if (c.a > 0.5) ++inked;
                    if (d <= half - 1.5 && c.a < 0.9) ++wronglyBare;
                    if (d >= half + 1.5 && c.a > 0.1) ++wronglyInked;
                    EXPECT_LT(c.g, 0.1);  // red only: no fill
                }
            EXPECT_GT(inked, int(edge.size() * std::min(half, 1.0) / 2));
            EXPECT_EQ(wronglyBare, 0);
            EXPECT_EQ(wronglyInked, 0);
        }
    }
}

// An outline costs the device pixels it can reach: a wider one reaches
// more, up to the whole picture; beyond that (a million points, no end) it
// covers all of it at that same cost.
TEST(Text, AnOutlinesWorkStopsGrowingAtThePicturesSize) {
    auto drawn = [](double outline, std::uint64_t& work) {
        const std::uint64_t before = textOutlinePixelCount();
        const Image img = glyphPicture(strokePercentForOutline(outline, 60));
        work = textOutlinePixelCount() - before;
        return img;
    };
    const std::uint64_t picture = 120 * 110;
    std::uint64_t thin = 0, wide = 0, huge = 0, endless = 0;
    drawn(4, thin);
    drawn(400, wide);
    const Image all = drawn(1e6, huge);
    const Image allToo = drawn(std::numeric_limits<double>::infinity(), endless);
    EXPECT_GT(thin, 0u);
    EXPECT_LT(thin, picture / 2);
    EXPECT_LE(wide, picture);
    EXPECT_EQ(huge, wide);
    EXPECT_EQ(endless, wide);
    for (const Image* img : {&all, &allToo}) {
        int bare = 0;
        for (int y = 0; y < img->pixelHeight(); ++y)
            for (int x = 0; x < img->pixelWidth(); ++x)
                if (img->pixelColor(x, y).a < 0.99) ++bare;
        EXPECT_EQ(bare, 0);
    }
}

// The lines a text is read in (lastLines) are the lines its layout sets: the
// same breaks start a new line, CR LF is one, the others start none.
TEST(Text, TheLinesOfATextAreTheLinesItsLayoutSets) {
    const TextAttributes a(Font::boldSystem(8));
    const double one = AttributedString("第1行", a).size().height;
    struct Case {
        const char* what;
        std::string lineBreak;
        std::size_t lines;
    } cases[] = {
        {"LF", "\n", 3},          {"CR LF", "\r\n", 3},      {"CR", "\r", 3},  {"line separator", "\u2028", 3},
        {"paragraph separator", "\u2029", 3},  {"LF CR", "\n\r", 5},  {"VT", "\v", 1},   {"FF", "\f", 1},
        {"next line", "\u0085", 1}, {"none", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "第1行" + c.lineBreak + "第2行" + c.lineBreak + "第3行";
        EXPECT_NEAR(AttributedString(text, a).size().height, double(c.lines) * one, 0.01);
        const auto all = lastLines(text, 100);
        ASSERT_EQ(all.size(), c.lines);
        std::string again;
        for (const TextLine& l : all) again += std::string(l.text) + std::string(l.lineBreak);
        EXPECT_EQ(again, text);
        const std::string lastLine = c.lines > 1 ? "第3行" : text;
        EXPECT_EQ(std::string(all.back().text), lastLine);
        // The last two only, read from the end.
        const auto last = lastLines(text, 2);
        ASSERT_EQ(last.size(), std::min<std::size_t>(2, c.lines));
        EXPECT_EQ(std::string(last.back().text), lastLine);
        EXPECT_TRUE(last.back().lineBreak.empty());
    }
}

// A run's outline surrounds each of its glyphs, the first as much as the
// last: "下班了" set in one font is one run of three glyphs.
TEST(Text, AnOutlineSurroundsEveryGlyphOfARun) {
    TextAttributes a(Font::boldSystem(40), Color(1, 1, 1));
    a.strokeColor = Color(1, 0, 0);
    a.strokeWidth = strokePercentForOutline(6, 40);  // the outline alone
    const double x0 = 10;
    const Image img =
        Image::draw(Size(160, 70), [&](DrawContext& ctx) { AttributedString("下班了", a).draw(ctx, Point(x0, 10)); });
    // Each character's columns, from where the text of those before it ends.
    const double ends[] = {x0, x0 + AttributedString("下", a).size().width,
                           x0 + AttributedString("下班", a).size().width,
                           x0 + AttributedString("下班了", a).size().width};
    const double perPoint = img.pixelWidth() / 160.0;
    int red[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int x = int(ends[k] * perPoint); x < int(ends[k + 1] * perPoint); ++x)
            for (int y = 0; y < img.pixelHeight(); ++y) {
                const Color c = img.pixelColor(x, y);
                if (c.a > 0.5 && c.r > 0.5 && c.g < 0.2) ++red[k];
            }
    const int most = *std::max_element(red, red + 3);
    EXPECT_GT(most, 200);
    for (int k = 0; k < 3; ++k) EXPECT_GT(red[k], most / 2) << "character " << k;
}

// An outline painted again within a strip (a clip) is the outline painted
// whole, there: also where it comes from a glyph lying just outside the
// strip, beside it, above or below, in a scaled context too.
TEST(Text, AnOutlinePaintedWithinAStripIsTheWholeOutlineThere) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // "H" in white, or its red outline alone, 12 points wide: 6 on each
        // side of the glyph's edges.
        TextAttributes a(Font::system(60, FontWeight::Bold), Color(1, 1, 1));
        auto paint = [&](double outline, std::optional<Rect> strip) {
            a.strokeColor = Color(1, 0, 0);
            a.strokeWidth = strokePercentForOutline(outline, 60);
            return Image::draw(Size(200 * scale, 110 * scale), [&](DrawContext& ctx) {
                ctx.scale(scale, scale);
                ctx.fillRect({0, 0, 200, 110}, Color::black());
                if (strip) ctx.clipRect(*strip);
                AttributedString("H", a).draw(ctx, Point(60, 20));
            });
        };
        const Image whole = paint(12, std::nullopt);
        // The glyph's ink, in points.
        const Image fill = paint(0, std::nullopt);
        double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
        for (int y = 0; y < fill.pixelHeight(); ++y)
            for (int x = 0; x < fill.pixelWidth(); ++x) {
                if (fill.pixelColor(x, y).g < 0.1) continue;
                left = std::min(left, x / scale);
                right = std::max(right, (x + 1) / scale);
                bottom = std::min(bottom, y / scale);
                top = std::max(top, (y + 1) / scale);
            }
        ASSERT_LT(left, right);
        const Rect strips[] = {
            {left - 5, 0, 4, 110},    // beside the left stem
            {right + 1, 0, 4, 110},   // beside the right one
            {0, top + 1, 200, 4},     // above
            {0, bottom - 5, 200, 4},  // below
        };
        for (const Rect& strip : strips) {
            SCOPED_TRACE(testing::Message() << strip.x() << "," << strip.y() << " " << strip.width() << "x"
                                            << strip.height());
            const Image part = paint(12, strip);
            int outline = 0, differing = 0;
            for (int y = int(std::ceil(strip.minY() * scale)); y < int(strip.maxY() * scale); ++y)
                for (int x = int(std::ceil(strip.minX() * scale)); x < int(strip.maxX() * scale); ++x) {
                    const Color w = whole.pixelColor(x, y), p = part.pixelColor(x, y);
                    if (w.r > 0.5 && w.g < 0.2) ++outline;
                    if (std::abs(w.r - p.r) > 0.01 || std::abs(w.g - p.g) > 0.01 || std::abs(w.b - p.b) > 0.01)
                        ++differing;
                }
            EXPECT_GT(outline, 20 * scale);
            EXPECT_EQ(differing, 0);
        }
    }
}

// A line placed far into a wide box (centred or to its right), or at its
// left, and painted again through a narrow strip (a partial repaint) is there
// what the whole painting is: strip after strip across it, in a scaled
// context too, also for letters carrying marks that have no composed form and
// for emoji sequences. Of a line much longer than a strip only the glyphs
// near the strip are drawn.
TEST(Text, AnAlignedLinePaintedThroughStripsIsTheWholeLine) {
    const std::string title = "闹钟提醒 Alarm reminder: 下班了";
    std::string longLine;
    for (int i = 0; i < 6; ++i) longLine += title + " ";
    // Marks with no composed form: Yoruba tones over dotted vowels, and
    // letters under stacks of marks.
    std::string yoruba;
    for (int i = 0; i < 3; ++i) yoruba += "Ẹ̀kọ́ ni ìmọ̀lẹ̀ ayé, ọmọ mi, ṣé o ti jẹun? ";
    std::string stacked;
    for (int i = 0; i < 20; ++i) stacked += "a\u0308\u0323 o\u0301\u0331\u0330 e\u0302\u0323\u0300 ";
    // Emoji sequences: a family joined into one, a flag, a skin tone.
    std::string emoji;
    for (int i = 0; i < 7; ++i) emoji += "👨‍👩‍👧‍👦 🇨🇳 👍🏽 office ";
    const struct {
        const char* what;
        TextAlignment alignment;
        const std::string& text;
        double boxWidth;
        bool narrowed;
    } cases[] = {
        {"a title centred in 900 points", TextAlignment::Center, title, 900, false},
        {"a title right-aligned in 900 points", TextAlignment::Right, title, 900, false},
        {"a long line centred in 3000 points", TextAlignment::Center, longLine, 3000, true},
        {"a long line right-aligned in 3000 points", TextAlignment::Right, longLine, 3000, true},
        {"Yoruba to the left of 1300 points", TextAlignment::Left, yoruba, 1300, true},
        {"Yoruba centred in 1300 points", TextAlignment::Center, yoruba, 1300, true},
        {"Yoruba right-aligned in 1300 points", TextAlignment::Right, yoruba, 1300, true},
        {"stacked marks to the left of 1200 points", TextAlignment::Left, stacked, 1200, true},
        {"stacked marks centred in 1200 points", TextAlignment::Center, stacked, 1200, true},
        {"stacked marks right-aligned in 1200 points", TextAlignment::Right, stacked, 1200, true},
        {"emoji sequences centred in 1300 points", TextAlignment::Center, emoji, 1300, true},
    };
    for (const auto& c : cases) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", scale " << scale);
            TextAttributes a(Font::boldSystem(16), Color(1, 1, 1));
            ParagraphStyle style;
            style.alignment = c.alignment;
            a.paragraphStyle = style;
            const AttributedString text(c.text, a);
            const double textWidth = text.size().width, boxWidth = c.boxWidth;
            auto paint = [&](std::optional<Rect> strip) {
                return Image::draw(Size(boxWidth * scale, 40 * scale), [&](DrawContext& ctx) {
                    ctx.scale(scale, scale);
                    ctx.fillRect({0, 0, boxWidth, 40}, Color::black());
                    if (strip) ctx.clipRect(*strip);
                    text.draw(ctx, Rect{0, 8, boxWidth, 24});
                });
            };
            const std::uint64_t before = textGlyphsDrawnCount();
            const Image whole = paint(std::nullopt);
            const std::uint64_t all = textGlyphsDrawnCount() - before;
            const double start = c.alignment == TextAlignment::Center ? (boxWidth - textWidth) / 2
                                 : c.alignment == TextAlignment::Right ? boxWidth - textWidth
                                                                       : 0;
            if (c.alignment != TextAlignment::Left) {
                ASSERT_GT(start, 10 * 16) << "the line starts more than ten font sizes in";
            }
            int ink = 0;
            std::string differing;  // the strips that differ, and by how many pixels
            std::uint64_t mostDrawn = 0;
            const double end = std::min(boxWidth, start + textWidth + 20);
            for (double x = std::max(0.0, std::floor(start) - 20); x < end; x += 10) {
                const std::uint64_t was = textGlyphsDrawnCount();
                const Image part = paint(Rect{x, 0, 20, 40});
                mostDrawn = std::max(mostDrawn, textGlyphsDrawnCount() - was);
                int different = 0;
                for (int py = 0; py < whole.pixelHeight(); ++py)
                    for (int px = int(std::max(0.0, x * scale)); px < int(std::min(boxWidth, x + 20) * scale); ++px) {
                        const Color w = whole.pixelColor(px, py), p = part.pixelColor(px, py);
                        if (w.g > 0.5) ++ink;
                        if (std::abs(w.r - p.r) + std::abs(w.g - p.g) + std::abs(w.b - p.b) > 0.02) ++different;
                    }
                if (different) differing += " at " + std::to_string(int(x)) + ": " + std::to_string(different);
            }
            EXPECT_GT(ink, 200 * scale * scale) << "the line's pixels";
            EXPECT_EQ(differing, "");
            if (c.narrowed)
                EXPECT_LT(mostDrawn, all / 2);
            else
                EXPECT_EQ(mostDrawn, all);
        }
    }
}

// Of a line far longer than the picture only the glyphs near it are drawn,
// and the picture is the one the whole line makes there: filled and
// outlined, scrolled to its middle, in a scaled context too. A line with
// text read right to left is drawn whole.
TEST(Text, OfALineFarLongerThanThePictureOnlyWhatCanShowIsDrawn) {
    std::string latin, mixed;
    for (int i = 0; i < 400; ++i) latin += i % 3 ? "ab字" : "Wy ";
    for (int i = 0; i < 300; ++i) mixed += i % 2 ? "ab字" : "שלום";
    // Adlam, written right to left, beyond the first plane.
    std::string adlam;
    for (int i = 0; i < 300; ++i) adlam += i % 2 ? "ab字" : "\U0001E900\U0001E901";
    // Arabic letters alone, and Arabic-Indic digits (whose numbers read left
    // to right, but are placed as right-to-left text places them).
    std::string arabic, arabicDigits;
    for (int i = 0; i < 300; ++i) arabic += "مرحبا بكم ";
    for (int i = 0; i < 300; ++i) arabicDigits += i % 2 ? "ab字 " : "١٢٣ - ٤٥ ";
    struct Case {
        const char* what;
        const std::string& text;
        double outline;
        bool narrowed;
    } cases[] = {
        {"filled", latin, 0, true},
        {"outlined", latin, 8, true},
        {"right to left within", mixed, 8, false},
        {"right to left beyond the first plane", adlam, 8, false},
        {"Arabic letters", arabic, 8, false},
        {"Arabic-Indic digits", arabicDigits, 8, false},
    };
    for (const Case& c : cases) {
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.what << ", scale " << scale);
            TextAttributes a(Font::boldSystem(20), Color(1, 1, 1));
            a.strokeColor = Color(1, 0, 0);
            a.strokeWidth = -strokePercentForOutline(c.outline, 20);
            const AttributedString text(c.text, a);
            const double width = text.size().width;
            ASSERT_GT(width, 3000);
            // The line from x = -shift in a picture 200 points wide, and the
            // whole line, of which the same 200 points are taken.
            const double shift = std::round(width / 2);
            auto draw = [&](double pictureWidth, double x) {
                return Image::draw(Size(pictureWidth * scale, 60 * scale), [&](DrawContext& ctx) {
                    ctx.scale(scale, scale);
                    ctx.fillRect({0, 0, pictureWidth, 60}, Color::black());
                    text.draw(ctx, Point(x, 15));
                });
            };
            const std::uint64_t before = textGlyphsDrawnCount();
            const Image part = draw(200, -shift);
            const std::uint64_t drawn = textGlyphsDrawnCount() - before;
            const Image whole = draw(std::ceil(width) + 40, 0);
            const std::uint64_t all = textGlyphsDrawnCount() - before - drawn;
            if (c.narrowed)
                EXPECT_LT(drawn, all / 5);
            else
                EXPECT_EQ(drawn, all);
            int differ = 0;
            const int dx = int(shift * scale);
            for (int y = 0; y < part.pixelHeight(); ++y)
                for (int x = 0; x < part.pixelWidth(); ++x) {
                    const Color p = part.pixelColor(x, y), w = whole.pixelColor(x + dx, y);
                    if (std::abs(p.r - w.r) + std::abs(p.g - w.g) + std::abs(p.b - w.b) > 0.02) ++differ;
                }
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(Fonts, LookupsAndMetrics) {
    Font f = Font::system(20, FontWeight::Semibold);
    EXPECT_DOUBLE_EQ(f.pointSize(), 20);
    EXPECT_GT(f.ascender(), 0);
    EXPECT_LT(f.descender(), 0);
    EXPECT_GT(f.capHeight(), 0);
    EXPECT_LT(f.capHeight(), f.ascender());
    EXPECT_NEAR(f.lineHeight(), f.ascender() - f.descender() + f.leading(), 1e-9);

    auto families = Font::availableFamilies();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());

    EXPECT_TRUE(Font::named("DejaVu Sans", 12).has_value());
    auto boldFace = Font::named("DejaVu Sans Bold", 12);
    ASSERT_TRUE(boldFace.has_value());
    EXPECT_EQ(boldFace->weight(), FontWeight::Bold);
    EXPECT_TRUE(Font::named("DejaVuSans-Bold", 12).has_value());
    EXPECT_FALSE(Font::named("No Such Font 123", 12).has_value());
    EXPECT_FALSE(Font::named("", 12).has_value());

    auto fam = Font::fromFamily("dejavu sans", 5, 14);
    ASSERT_TRUE(fam.has_value());
    EXPECT_EQ(fam->weight(), FontWeight::Regular);
    EXPECT_EQ(Font::weightFromScale(9), FontWeight::Bold);
    EXPECT_FALSE(Font::fromFamily("No Such Family", 5, 14).has_value());
}

TEST(Symbols, FixedSizesPerPointSize) {
    for (const std::string& name : symbolNames()) {
        Size s13 = symbolSize(name, 13), s26 = symbolSize(name, 26);
        EXPECT_GT(s13.width, 0) << name;
        EXPECT_NEAR(s26.width, 2 * s13.width, 1e-9) << name;
        Image img = symbolImage(name, 13, FontWeight::Semibold, Color::white());
        EXPECT_EQ(img.size(), s13) << name;
        EXPECT_FALSE(img.isTemplate());
    }
    EXPECT_FALSE(symbolExists("no.such.symbol"));
    EXPECT_TRUE(symbolImage("no.such.symbol", 13).isNull());
    EXPECT_EQ(symbolSize("no.such.symbol", 13), Size());
    // The waves make the speakers wider, never taller.
    EXPECT_LT(symbolSize("speaker.wave.1.fill", 13).width, symbolSize("speaker.wave.3.fill", 13).width);
    EXPECT_EQ(symbolSize("speaker.wave.1.fill", 13).height, symbolSize("speaker.wave.3.fill", 13).height);
}

// ---- shadows -------------------------------------------------------------------

// A shadow made over the part of the canvas its shape can reach is the shadow
// made over the whole canvas, to the pixel: in the middle, cut by an edge,
// moved by an offset, wide or narrow, under a scaled transform, and of a
// stroke as wide as its pen.
TEST(Shadows, MadeAroundTheShapeTheyAreTheWholeCanvassShadow) {
    struct Case {
        const char* what;
        Rect shape;
        Shadow shadow;
        double scale;
        double lineWidth = 0;   // the shape's outline stroked this wide, else the shape filled
    } cases[] = {
        {"in the middle", {40, 30, 30, 22}, {Color(0.1, 0.55, 1.0), 7, {0, 0}}, 1},
        {"over an edge", {-10, 60, 40, 30}, {Color::black(0.6), 4, {0, -3}}, 1},
        {"thrown far", {50, 20, 20, 20}, {Color(1, 0, 0), 2, {12, -9}}, 1},
        {"wide blur", {45, 35, 10, 10}, {Color::black(), 30, {0, 0}}, 1},
        {"scaled", {20, 15, 15, 12}, {Color(0, 0.5, 0), 5, {2, -2}}, 2},
        {"thick stroke", {40, 30, 30, 22}, {Color::black(0.8), 3, {2, -2}}, 1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto paint = [&](bool aroundTheShape) {
            return Image::draw(Size(120, 90), [&](DrawContext& ctx) {
                ctx.scale(c.scale, c.scale);
                ctx.setShadow(c.shadow);
                const QRectF r(c.shape.minX(), c.shape.minY(), c.shape.width(), c.shape.height());
                if (c.lineWidth > 0) {
                    // What stroke() paints, here over the whole canvas.
                    const Color ink(1, 0.8, 0, 0.85);
                    QPainterPath outline;
                    outline.addRect(r);
                    const QPen pen(QColor::fromRgbF(float(ink.r), float(ink.g), float(ink.b), float(ink.a)),
                                   c.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                    Path shape = Path::rect(c.shape);
                    shape.setLineWidth(c.lineWidth);
                    if (aroundTheShape)
                        ctx.stroke(shape, ink);
                    else
                        ctx.paintWithShadow([&](QPainter& qp) { qp.strokePath(outline, pen); });
                    return;
                }
                auto body = [&](QPainter& qp) { qp.fillRect(r, QColor(255, 200, 0, 220)); };
                if (aroundTheShape)
                    ctx.paintWithShadow(body, c.shape);
                else
                    ctx.paintWithShadow(body);
            });
        };
        const Image around = paint(true), whole = paint(false);
        ASSERT_EQ(around.pixelWidth(), whole.pixelWidth());
        int differing = 0, painted = 0;
        for (int y = 0; y < whole.pixelHeight(); ++y)
            for (int x = 0; x < whole.pixelWidth(); ++x) {
                if (around.pixelColor(x, y) != whole.pixelColor(x, y)) ++differing;
                if (whole.pixelColor(x, y).a > 0) ++painted;
            }
        EXPECT_EQ(differing, 0);
        // The shadow reaches beyond the shape.
        const Rect onCanvas = c.shape.intersection(Rect{0, 0, 120 / c.scale, 90 / c.scale});
        EXPECT_GT(painted, onCanvas.width() * onCanvas.height() * c.scale * c.scale + 50);
    }
}
