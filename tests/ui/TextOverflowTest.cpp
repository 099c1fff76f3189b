// A single line too wide for its box is not aligned: it starts at the
// leading edge and is clipped at its end, whatever the alignment.

#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

Image drawn(const std::string& text, TextAlignment alignment, double boxWidth) {
    ParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = LineBreakMode::Clipping;
    TextAttributes attrs(Font::system(12), Color::white());
    attrs.paragraphStyle = style;
    AttributedString s(text, attrs);
    return Image::draw({boxWidth, 20}, [&](DrawContext& ctx) { s.draw(ctx, Rect{0, 0, boxWidth, 20}); });
}

}  // namespace

TEST(TextOverflow, AnOverflowingLineStartsAtTheLeadingEdgeWhateverItsAlignment) {
    const std::string longLine = "已启动 · 2027/01/27 开始监测 · 01/27 04:30 自动重启";
    const Image left = drawn(longLine, TextAlignment::Left, 120);
    EXPECT_EQ(drawn(longLine, TextAlignment::Center, 120).pngData(), left.pngData());
    EXPECT_EQ(drawn(longLine, TextAlignment::Right, 120).pngData(), left.pngData());
    // A line that fits is aligned as asked.
    EXPECT_NE(drawn("短", TextAlignment::Center, 120).pngData(), drawn("短", TextAlignment::Left, 120).pngData());
}
