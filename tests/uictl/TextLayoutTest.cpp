// How labels and text views lay out text that does not fit: a wrapping label
// shows whole lines only, and a text view sizes itself by the paragraph
// styles of its text.

#include "platform/ui/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Rows (from the bottom) of an image with any visible pixel.
std::vector<bool> inkedRows(const Image& img) {
    std::vector<bool> rows(std::size_t(img.pixelHeight()), false);
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelColor(x, y).a > 0.2) rows[std::size_t(y)] = true;
    return rows;
}

}  // namespace

TEST(TextLayout, WrappingLabelShowsOnlyTheLinesThatFitWhole) {
    AttributedString text("one two three four five six seven eight nine ten eleven twelve",
                          TextAttributes(Font::system(13), Color::white()));
    const double lineH = text.heightForWidth(1000);   // one line
    ASSERT_GT(text.heightForWidth(120), 2.5 * lineH);
    // Room for two and a half lines: the third line is left out entirely.
    auto label = TextField::wrappingLabel("", Rect{0, 0, 124, 2.5 * lineH});
    label->setAttributedStringValue(text);
    uitest::host(*label);
    Image shot = label->snapshot();
    auto rows = inkedRows(shot);
    const int half = int(0.5 * lineH) - 2;   // the bottom half line (rows from the bottom)
    for (int y = 0; y < half; ++y) EXPECT_FALSE(rows[std::size_t(y)]) << y;
    bool inkAbove = false;
    for (std::size_t y = std::size_t(lineH); y < rows.size(); ++y) inkAbove = inkAbove || rows[y];
    EXPECT_TRUE(inkAbove);

    // A label lower than one line still shows its first line (cut).
    auto low = TextField::wrappingLabel("", Rect{0, 0, 124, 0.6 * lineH});
    low->setAttributedStringValue(text);
    uitest::host(*low);
    auto lowRows = inkedRows(low->snapshot());
    EXPECT_NE(std::find(lowRows.begin(), lowRows.end(), true), lowRows.end());
}

TEST(TextLayout, TextViewTakesEachParagraphsStyleAfterAnUnstyledNewline) {
    ParagraphStyle spaced;
    spaced.paragraphSpacing = 30;
    TextAttributes styled(Font::system(14), Color::white());
    styled.paragraphStyle = spaced;
    TextAttributes plain(Font::system(14), Color::white());

    AttributedString text;
    text.append("first", styled);
    text.append("\n", TextAttributes{});
    text.append("second", styled);
    text.append("\n", TextAttributes{});
    text.append("third", styled);
    AttributedString unspaced;
    unspaced.append("first\nsecond\nthird", plain);

    TextView spacedView, plainView;
    spacedView.setText(text);
    plainView.setText(unspaced);
    // Both paragraphs before the last keep their spacing.
    EXPECT_GE(spacedView.heightForWidth(300) - plainView.heightForWidth(300), 2 * 30 - 1);
    EXPECT_LE(spacedView.heightForWidth(300) - plainView.heightForWidth(300), 3 * 30 + 1);
    // Narrower is taller once the text wraps.
    EXPECT_GT(plainView.heightForWidth(20), plainView.heightForWidth(300));
}
