#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// Everything the drawing layer offers, on one canvas.
class GalleryCanvas : public View {
public:
    using View::View;

    void draw(DrawContext& ctx) override {
        const double H = bounds().height();
        const TextAttributes caption(Font::system(10), systemColor(SystemColor::SecondaryLabel));
        const TextAttributes heading(Font::system(13, FontWeight::Semibold), systemColor(SystemColor::Label));

        // Row 1: every symbol, white palette, with its name; below, tinted templates.
        AttributedString("符号 Symbols", heading).draw(ctx, Point(20, H - 30));
        double x = 20;
        for (const std::string& name : symbolNames()) {
            Image white = symbolImage(name, 26, FontWeight::Semibold, Color::white());
            Size s = white.size();
            ctx.drawImage(white, {x, H - 80, s.width, s.height});
            Image tmpl = symbolImage(name, 18);
            ctx.drawImageTinted(tmpl, {x, H - 112, tmpl.size().width, tmpl.size().height},
                                systemColor(SystemColor::Orange));
            AttributedString(name, caption).draw(ctx, Point(x, H - 134));
            x += std::max(s.width, 60.0) + 34;
        }

        // Gradients: at 0 and 90 degrees, and inside a rounded path.
        AttributedString("渐变 Gradients", heading).draw(ctx, Point(20, H - 170));
        Gradient g({{Color(0.97, 0.33, 0.27), 0}, {Color(1, 0.84, 0.04), 0.5}, {Color(0.04, 0.52, 1), 1}});
        ctx.drawLinearGradient(g, Rect(20, H - 250, 160, 60), 0);
        ctx.drawLinearGradient(g, Rect(200, H - 250, 160, 60), 90);
        ctx.drawLinearGradient(Gradient(Color::black(0.52), Color::black(0.04)),
                               Path::roundedRect({380, H - 250, 160, 60}, 14), 45);

        // Paths: arc, curve, dashed-free strokes with caps, oval.
        Path arc;
        arc.addArc({620, H - 220}, 26, 90, 0, true);
        arc.setLineWidth(6);
        arc.setLineCap(LineCap::Round);
        ctx.stroke(arc, systemColor(SystemColor::Green));
        Path curve;
        curve.moveTo({670, H - 245});
        curve.curveTo({760, H - 200}, {700, H - 160}, {730, H - 280});
        curve.setLineWidth(3);
        ctx.stroke(curve, systemColor(SystemColor::Yellow));
        ctx.fill(Path::oval({780, H - 250, 60, 40}), systemColor(SystemColor::Red).withAlpha(0.7));

        // Stroked text with Chinese and emoji: fill + outline, outline only.
        TextAttributes title(Font::system(40, FontWeight::Bold), Color::white());
        title.strokeColor = Color::black();
        title.strokeWidth = -strokePercentForOutline(3, 40);
        AttributedString("⏰ 时间已经到了 Time!", title).draw(ctx, Point(20, 150));
        TextAttributes outline(Font::system(40, FontWeight::Bold));
        outline.strokeColor = systemColor(SystemColor::Yellow);
        outline.strokeWidth = strokePercentForOutline(1.5, 40);
        AttributedString("描边 Outline 🔔", outline).draw(ctx, Point(20, 95));

        // A wrapped, centred paragraph in a rect, with its frame.
        TextAttributes body(Font::system(12), systemColor(SystemColor::Label));
        ParagraphStyle ps;
        ps.alignment = TextAlignment::Center;
        ps.lineSpacing = 1.5;
        body.paragraphStyle = ps;
        Rect box{560, 20, 300, 120};
        ctx.setStrokeColor(systemColor(SystemColor::Separator).withAlpha(0.5));
        ctx.strokeRect(box, 1);
        AttributedString("每隔几天自动重启一次电脑，重启前会关闭所有应用。Monospaced digits: ", body).draw(ctx, box);
        TextAttributes digits(Font::monospacedDigitSystem(17, FontWeight::Bold), systemColor(SystemColor::Label));
        AttributedString("12:34:56 · 01:11:11", digits).draw(ctx, Point(600, 30));

        // An image under a shadow, at a lowered alpha (the about box's icon).
        ctx.save();
        ctx.setAlpha(0.6);
        Shadow sh;
        sh.color = Color::black(0.9);
        sh.blurRadius = 6;
        ctx.setShadow(sh);
        Image glass = symbolImage("magnifyingglass", 40, FontWeight::Regular, Color::white());
        ctx.drawImage(glass, {480, 40, glass.size().width, glass.size().height});
        ctx.restore();

        // A blurred copy of a drawn image (the notice backdrop's road).
        Image sharp = Image::draw(Size(90, 60), [&](DrawContext& c) {
            c.fillRect({0, 0, 90, 60}, Color(0.1, 0.1, 0.2));
            c.fill(Path::oval({20, 10, 50, 40}), systemColor(SystemColor::Blue));
        });
        ctx.drawImage(sharp.blurred(6), {380, 40, 90, 60});
    }
};

}  // namespace

TEST(Gallery, DrawsEverythingAndWritesGalleryPng) {
    auto root = std::make_shared<GalleryCanvas>(Rect(0, 0, 900, 560));
    root->setBackgroundColor(systemColor(SystemColor::WindowBackground));

    // A rounded layer with a border and a drop shadow painted by its parent.
    auto card = std::make_shared<View>(Rect(40, 200, 150, 80));
    card->setBackgroundColor(Color(0.97, 0.33, 0.27, 0.97));
    card->setCornerRadius(14);
    card->setBorderWidth(2);
    card->setBorderColor(Color::white(0.8));
    card->setShadowColor(Color::black());
    card->setShadowOpacity(0.8);
    card->setShadowRadius(10);
    card->setShadowOffset({4, -6});
    root->addSubview(card);

    // A glowing day cell: no clipping, shadow in its own colour, no offset.
    auto glow = std::make_shared<View>(Rect(240, 215, 40, 40));
    Color bright = systemColor(SystemColor::Orange);
    glow->setBackgroundColor(bright.withAlpha(0.9));
    glow->setCornerRadius(6);
    glow->setShadowColor(bright);
    glow->setShadowRadius(7);
    glow->setShadowOffset({0, 0});
    glow->setShadowOpacity(0.75);
    root->addSubview(glow);

    // A clipped, bordered box whose child pokes out of it (cut by the mask).
    auto clip = std::make_shared<View>(Rect(320, 200, 100, 80));
    clip->setBackgroundColor(Color::white(0.045));
    clip->setCornerRadius(16);
    clip->setMasksToBounds(true);
    clip->setBorderWidth(0.5);
    clip->setBorderColor(systemColor(SystemColor::Separator));
    auto inner = std::make_shared<View>(Rect(50, 40, 80, 60));
    inner->setBackgroundColor(systemColor(SystemColor::Green));
    clip->addSubview(inner);
    root->addSubview(clip);

    // Half transparent subtree.
    auto faded = std::make_shared<View>(Rect(460, 200, 80, 80));
    faded->setBackgroundColor(systemColor(SystemColor::Blue));
    faded->setAlpha(0.4);
    root->addSubview(faded);

    const std::string path = uitest::snapshot(*root, "gallery");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    Image shot = Image::fromFile(path);
    ASSERT_EQ(shot.pixelWidth(), 900);
    ASSERT_EQ(shot.pixelHeight(), 560);

    // The card's shadow darkens the background below-right of it.
    Color bg = shot.pixelColor(5, 300);
    Color underShadow = shot.pixelColor(120, 196);
    EXPECT_LT(underShadow.r, bg.r - 0.05);
    // The glow lights the background next to the cell.
    Color nearGlow = shot.pixelColor(236, 235);
    EXPECT_GT(nearGlow.r, bg.r + 0.05);
    // The clipped child does not show outside its parent's rounded corner.
    Color corner = shot.pixelColor(418, 278);
    EXPECT_NEAR(corner.g, bg.g, 0.03);
    Color insideChild = shot.pixelColor(400, 260);
    EXPECT_GT(insideChild.g, 0.6);
}
