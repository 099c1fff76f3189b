// The about box (its text fitted between 10 and 6.5 points, the click area
// with its magnifier) and the contact block with its fitted font.
#include "PanelFixtures.h"

#include "panel/AboutSection.h"
#include "platform/sys/Workspace.h"
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

#include <cmath>

using panel::AboutTextFit;
using panel::ContactFontFit;
using panel::NoticeClickArea;
using paneltest::findAll;
using platform::nearlyEqual;
using platform::Rect;

namespace {

constexpr double COL_W = (820.0 - 60) / 3;
constexpr double COL_X1 = 16 + COL_W + 14;

// A text measurer with fixed widths per point of size, by text.
panel::BoldTextWidth linearWidths(double addressPerPoint, double titlePerPoint) {
    return [=](const std::string& text, double size) {
        return (text == panel::CONTACT_TITLE ? titlePerPoint : addressPerPoint) * size;
    };
}

}  // namespace

TEST(ContactFont, FitsTheAddressToTheColumnInHalfPointsWithinTheTitlesCap) {
    struct Case {
        const char* what;
        panel::BoldTextWidth width;
        double size, lineH, blockH, reserve;
    };
    const Case cases[] = {
        // 1000 points wide at 100: 25 (25.33 rounded down to a half point),
        // and 250 at 25 keeps it; lines of ceil(32.5) = 33.
        {"linear", linearWidths(10, 5), 25, 33, 68, 94},
        // The second measurement refines the first: 260 at 25 gives 24.
        {"refined",
         [](const std::string& text, double size) {
             if (text == panel::CONTACT_TITLE) return 5 * size;
             return size == 100 ? 1000.0 : 260.0 * size / 25;
         },
         24, 32, 66, 92},
        // Drawn at whole points only: 27.5 would be drawn 28 points big, wider
        // than the column, so the fit steps down to 27.
        {"whole points",
         [](const std::string& text, double size) {
             return (text == panel::CONTACT_TITLE ? 6.72 : 9.2127) * std::round(size);
         },
         27, 36, 74, 100},
        // A very short address would ask for 126.5 points; the title caps it
        // at the size where it still fits the column (600 at 100: 42).
        {"short address", linearWidths(2, 6), 42, 55, 112, 138},
        // Nothing measurable at all: still the title's cap.
        {"empty address", linearWidths(0, 6), 42, 55, 112, 138},
    };
    for (const auto& c : cases) {
        ContactFontFit fit = panel::contactFontFit(COL_W, "velmoran.example", panel::CONTACT_TITLE, c.width);
        EXPECT_EQ(fit.fontSize, c.size) << c.what;
        EXPECT_EQ(fit.lineH, c.lineH) << c.what;
        EXPECT_EQ(fit.blockH, c.blockH) << c.what;
        EXPECT_EQ(fit.reserve, c.reserve) << c.what;
    }
    // The example's about box: max(94 - 10, 56) = 84; a small reserve gives 56.
    EXPECT_EQ(panel::aboutBoxHeight(94), 84);
    EXPECT_EQ(panel::aboutBoxHeight(40), 56);
}

TEST(ContactFont, WithRealMetricsBothLinesFitTheColumn) {
    ContactFontFit fit = panel::contactFontFit(COL_W, panel::WEBSITE_HOST, panel::CONTACT_TITLE, panel::boldTextWidth);
    EXPECT_GT(fit.fontSize, 12);
    EXPECT_LE(panel::boldTextWidth(panel::WEBSITE_HOST, fit.fontSize), COL_W + 1);
    EXPECT_LE(panel::boldTextWidth(panel::CONTACT_TITLE, fit.fontSize), COL_W + 1);
}

TEST(AboutText, ShrinksByHalfPointsToNoLessThanSixAndAHalf) {
    struct Case {
        const char* what;
        double fitsBelow;   // the text fits at this size and below
        double size;
        int measurements;
    };
    const Case cases[] = {
        {"fits at once", 10, 10, 1},
        {"fits at 9", 9, 9, 3},
        {"never fits", 0, 6.5, 8},
    };
    const double boxH = 84;
    for (const auto& c : cases) {
        int measured = 0;
        AboutTextFit fit = panel::fitAboutText(boxH, [&](double size) {
            ++measured;
            return size <= c.fitsBelow ? boxH - 14 : boxH - 13;
        });
        EXPECT_EQ(fit.size, c.size) << c.what;
        EXPECT_EQ(measured, c.measurements) << c.what;
        EXPECT_EQ(fit.height, c.size <= c.fitsBelow ? boxH - 14 : boxH - 13) << c.what;
    }
}

TEST(AboutText, ThirteenLinesInTheirStructure) {
    const auto& lines = panel::aboutLines();
    ASSERT_EQ(lines.size(), 13u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool bold = i == 0 || i == 3 || i == 8;
        EXPECT_EQ(lines[i].bold, bold) << i;
        EXPECT_EQ(lines[i].alpha, bold ? 1.0 : 0.92) << i;
    }
    EXPECT_EQ(lines[0].text.rfind("📌", 0), 0u);
    EXPECT_EQ(lines[3].text.rfind("✅", 0), 0u);
    EXPECT_EQ(lines[8].text.rfind("📖", 0), 0u);
    EXPECT_EQ(lines[12].text.rfind("⚠️", 0), 0u);
    for (size_t i : {4, 5, 6, 9, 10}) {
        EXPECT_EQ(lines[i].text.rfind("▪ ", 0), 0u) << i;
        EXPECT_NE(lines[i].text.find("："), std::string::npos) << i;
    }
    EXPECT_NE(lines[1].text.find("Velmoran"), std::string::npos);
    EXPECT_NE(lines[1].text.find("AI"), std::string::npos);
    EXPECT_NE(lines[12].text.find("免费"), std::string::npos);
    EXPECT_NE(lines[12].text.find("病毒"), std::string::npos);
}

TEST(AboutText, AttributedFormHasOneRunPerLineAndHalfSizeNewlines) {
    platform::AttributedString text = panel::noticeAttr(panel::aboutLines(), 9);
    ASSERT_EQ(text.runs().size(), 25u);   // 13 lines and 12 newlines
    const auto& title = text.runs()[0].attributes;
    EXPECT_EQ(title.font, platform::Font::system(9, platform::FontWeight::Semibold));
    EXPECT_EQ(title.foregroundColor, platform::systemColor(platform::SystemColor::SecondaryLabel).withAlpha(1.0));
    EXPECT_EQ(text.runs()[1].text, "\n");
    EXPECT_EQ(text.runs()[1].attributes.font.pointSize(), 4.5);
    const auto& plain = text.runs()[2].attributes;
    EXPECT_EQ(plain.font, platform::Font::system(9));
    EXPECT_EQ(plain.foregroundColor->a, 0.92);
    ASSERT_TRUE(plain.paragraphStyle);
    EXPECT_EQ(plain.paragraphStyle->lineSpacing, 1.5);
    EXPECT_EQ(plain.paragraphStyle->alignment, platform::TextAlignment::Left);
    EXPECT_EQ(plain.paragraphStyle->lineBreakMode, platform::LineBreakMode::WordWrap);
    // Smaller sizes are shorter texts.
    EXPECT_LT(panel::noticeFits(panel::noticeAttr(panel::aboutLines(), 6.5), 239),
              panel::noticeFits(panel::noticeAttr(panel::aboutLines(), 10), 239));
}

// --- In the panel -------------------------------------------------------------------

namespace {

class About : public paneltest::LaunchedPanel {
protected:
    std::shared_ptr<NoticeClickArea> area() {
        auto found = findAll<NoticeClickArea>(*panel());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    // The layout pass's shift of the build's frames.
    double shift() { return panel()->frame().height() - 12 - (panel::PopoverView::H0 - 13); }
};

}  // namespace

TEST_F(About, BoxClosesTheLeftColumnWithTheTextShrunkAndAClickArea) {
    auto p = panel();
    auto a = area();
    ASSERT_TRUE(a);
    platform::View* box = a->superview();
    ASSERT_TRUE(box);
    ContactFontFit fit = panel::contactFontFit(COL_W, panel::WEBSITE_HOST, panel::CONTACT_TITLE, panel::boldTextWidth);
    const double boxH = panel::aboutBoxHeight(fit.reserve);
    // The left column's cursor as the sections above it left it: 24 below
    // the display-sleep section's restore button.
    ASSERT_TRUE(p->displaySleepRestoreBtn);
    const double leftY = p->displaySleepRestoreBtn->frame().minY() - shift() - 24;
    EXPECT_TRUE(nearlyEqual(box->frame(), Rect{16, leftY - 10 - boxH, COL_W, boxH}.offsetBy(0, shift())));
    EXPECT_EQ(box->cornerRadius(), 8);
    EXPECT_EQ(box->backgroundColor(), platform::Color::white(0.045));
    EXPECT_EQ(box->borderWidth(), 0.5);

    // The whole about text is too long for the box: 6.5 points, from the top.
    auto text = findAll<platform::TextField>(*box);
    ASSERT_EQ(text.size(), 1u);
    const auto& runs = text[0]->attributedStringValue().runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().attributes.font.pointSize(), 6.5);
    EXPECT_TRUE(nearlyEqual(text[0]->frame(), Rect{7, 7, COL_W - 14, boxH - 7}));
    EXPECT_EQ(text[0]->maximumNumberOfLines(), 0);
    EXPECT_FALSE(text[0]->isEditable());
    EXPECT_FALSE(text[0]->isSelectable());

    // The click area lies over the label, covering the box and following its size.
    EXPECT_EQ(box->subviews().back().get(), a.get());
    EXPECT_EQ(a->frame(), box->bounds());
    EXPECT_EQ(a->autoresizingMask(), unsigned(platform::RESIZE_WIDTH_AND_HEIGHT));
    EXPECT_EQ(a->toolTip(), "点一下放大看全文");
    EXPECT_EQ(a->cursorAt(box->bounds().center()), platform::Cursor::PointingHand);
    EXPECT_TRUE(a->acceptsFirstMouse());

    ASSERT_TRUE(p->noticeItems);
    EXPECT_EQ(p->noticeItems->size(), 13u);
}

TEST_F(About, MagnifierBrightensWhileThePointerIsOverTheBox) {
    openPopover();
    auto a = area();
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->currentIconAlpha(), 0.38);
    uitest::mouseMove(*a, a->bounds().center());
    EXPECT_TRUE(a->hovering);
    EXPECT_DOUBLE_EQ(a->currentIconAlpha(), 0.6);
    uitest::moveAway(*a);
    EXPECT_FALSE(a->hovering);
    EXPECT_DOUBLE_EQ(a->currentIconAlpha(), 0.38);
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_FALSE(a->icon().isTemplate());
}

TEST(NoticeClickAreaAlone, ASmallAreaDrawsNoSymbolButStillTakesClicks) {
    struct Case {
        Rect frame;
        bool drawsSymbol;
    };
    const Case cases[] = {{{0, 0, 24, 60}, false}, {{0, 0, 60, 20}, false}, {{0, 0, 60, 60}, true}};
    for (const auto& c : cases) {
        auto a = std::make_shared<NoticeClickArea>(c.frame);
        int clicks = 0;
        a->action = [&] { ++clicks; };
        uitest::host(*a);
        platform::Image shot = a->snapshot();
        bool drawn = false;
        for (int x = 0; x < shot.pixelWidth(); ++x)
            for (int y = 0; y < shot.pixelHeight(); ++y)
                if (shot.pixelColor(x, y).a > 0.1) drawn = true;
        EXPECT_EQ(drawn, c.drawsSymbol) << c.frame.width() << "x" << c.frame.height();
        uitest::click(*a, c.frame.center());
        EXPECT_EQ(clicks, 1);
        // Pressed inside, released outside: no action.
        uitest::drag(*a, c.frame.center(), {c.frame.maxX() + 30, c.frame.maxY() + 30}, 2);
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(a->pressing);
    }
}

TEST(ContactBlock, SitsCentredInTheRoomAboveTheMonitorOrNotAtAll) {
    struct Case {
        double midY, monY, monH, blockH;
        std::optional<double> y;
    };
    const Case cases[] = {
        {758, 354, 274, 68, 634 + (114 - 68) / 2.0},   // the left column is the longer
        {928, 636, 274, 68, std::nullopt},             // the monitor right below the row: 2 points
        {758, 354, 274, 114, 634},                     // exactly as high as the room
        {758, 354, 274, 115, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(panel::contactBlockY(c.midY, c.monY, c.monH, c.blockH), c.y) << c.blockH;
}

TEST_F(About, ContactBlockLinesOpenTheWebsite) {
    platform::RecordingOpener opener;
    platform::Workspace::shared().setOpener(opener.opener());
    auto p = panel();
    // A left column reaching far below the middle one leaves room above the
    // monitor (the monitor's bottom follows the left column then).
    p->removeAllSubviews();
    p->setFrameSize({panel::PopoverView::PW, panel::PopoverView::H0});   // build coordinates as they are
    panel::BuildGeometry g;
    g.colW = COL_W;
    g.leftY = 300;
    g.midY = 758;
    p->fitContactFont(g);
    p->buildContactBlock(*controller(), g);

    auto title = paneltest::button(*p, panel::CONTACT_TITLE);
    auto address = paneltest::button(*p, panel::WEBSITE_HOST);
    ASSERT_TRUE(title && address);
    const double h = controller()->systemMonitor()->frame().height();
    const double blockY = *panel::contactBlockY(g.midY, 300, h, g.blockH);
    EXPECT_TRUE(nearlyEqual(address->frame(), Rect{COL_X1, blockY, COL_W, g.lineH}));
    EXPECT_TRUE(nearlyEqual(title->frame(), Rect{COL_X1, blockY + g.lineH + 2, COL_W, g.lineH}));
    for (const auto& b : {title, address}) {
        EXPECT_FALSE(b->isBordered());
        EXPECT_EQ(b->title(), "");
        const auto& attrs = b->attributedTitle().runs().front().attributes;
        EXPECT_EQ(attrs.font, platform::Font::boldSystem(g.contactFontSize));
        EXPECT_EQ(attrs.foregroundColor, platform::systemColor(platform::SystemColor::Yellow));
        EXPECT_EQ(b->toolTip(), "点击打开网页 velmoran.example");
    }
    EXPECT_EQ(title->attributedTitle().runs().front().attributes.paragraphStyle->alignment,
              platform::TextAlignment::Center);
    EXPECT_EQ(address->attributedTitle().runs().front().attributes.paragraphStyle->alignment,
              platform::TextAlignment::Left);

    paneltest::clickMiddle(*address);
    paneltest::clickMiddle(*title);
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://velmoran.example", "https://velmoran.example"}));

    // No room: no block.
    p->removeAllSubviews();
    g.leftY = 948;
    g.midY = 928;
    p->buildContactBlock(*controller(), g);
    EXPECT_TRUE(findAll<platform::Button>(*p).empty());
}
