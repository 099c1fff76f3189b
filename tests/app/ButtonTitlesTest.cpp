// The panel's white button titles: font, size, weight, colour and centring.

#include "panel/PopoverView.h"

#include <gtest/gtest.h>

#include <functional>

using panel::PopoverView;
using platform::Color;
using platform::Font;
using platform::FontWeight;

TEST(PanelHelpers, WhiteTitlesCarryTheirFontWeightColourAndAreCentred) {
    struct Case {
        const char* title;
        std::function<void(platform::Button&)> set;
        Font font;
        Color color;
    };
    const Color red{1, 0.2, 0.1, 1};
    const Case cases[] = {
        {"开始", [](platform::Button& b) { PopoverView::setWhiteTitle(b, "开始"); }, Font::system(12, FontWeight::Semibold),
         Color::white()},
        {"暂停", [](platform::Button& b) { PopoverView::setWhiteTitle(b, "暂停", 15); },
         Font::system(15, FontWeight::Semibold), Color::white()},
        {"继续", [](platform::Button& b) { PopoverView::whiteTitle(b, "继续"); }, Font::system(12, FontWeight::Semibold),
         Color::white()},
        {"停止", [&](platform::Button& b) { PopoverView::whiteTitle(b, "停止", 11, FontWeight::Bold, red); },
         Font::system(11, FontWeight::Bold), red},
        {"应用", [](platform::Button& b) { PopoverView::whiteTitle(b, "应用", 13, FontWeight::Regular); },
         Font::system(13, FontWeight::Regular), Color::white()},
    };
    for (const auto& c : cases) {
        platform::Button button(platform::Rect(0, 0, 80, 24));
        c.set(button);
        const auto& title = button.attributedTitle();
        EXPECT_EQ(title.string(), c.title);
        ASSERT_EQ(title.runs().size(), 1u) << c.title;
        const auto& attrs = title.runs()[0].attributes;
        EXPECT_EQ(attrs.font, c.font) << c.title;
        EXPECT_TRUE(attrs.font.isSystemFont()) << c.title;
        EXPECT_EQ(attrs.foregroundColor, c.color) << c.title;
        ASSERT_TRUE(attrs.paragraphStyle) << c.title;
        EXPECT_EQ(attrs.paragraphStyle->alignment, platform::TextAlignment::Center) << c.title;
    }
}
