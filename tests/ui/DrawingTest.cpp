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
