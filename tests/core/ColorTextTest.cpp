/*
 * Tests hex colour text in both directions and the shared work-folder paths and banner constants.
 * colorFromHex accepts exactly six hex digits with an optional leading '#' and surrounding blanks,
 * giving each component as byte/255 with alpha 1. hexString writes '#' plus six upper-case digits,
 * rounding and clamping each component and dropping alpha. The round-trip test ties the two
 * together.
 */
#include "core/ColorText.h"
#include "core/Paths.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>

using core::colorFromHex;
using core::hexString;
using platform::Color;

TEST(ColorText, ParsesSixHexDigitsWithOptionalHashAndBlanks) {
    struct Case {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"#34C759", 0x34, 0xC7, 0x59},
        {"  #34c759 \n", 0x34, 0xC7, 0x59},
        {"34C759", 0x34, 0xC7, 0x59},
        {"\t#ff9500\r\n", 0xFF, 0x95, 0x00},
        {"\u3000#FF9500\u00A0", 0xFF, 0x95, 0x00},  // ideographic and no-break spaces
        {"#000000", 0, 0, 0},
        {"#FFFFFF", 255, 255, 255},
    };
    // Equality is exact, so each component must be the byte divided by 255.0 with alpha exactly
    // 1.0; trimming must also cover Unicode blanks such as U+3000.
    for (const Case& c : cases) {
        const std::optional<Color> got = colorFromHex(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, Color(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0)) << c.text;
    }
}

TEST(ColorText, RejectsOtherForms) {
    const char* rejects[] = {
        "", "#", "#12345", "#1234567", "#FFF", "#FF9500FF", "##FF9500", "#GG0000", "#FF 950",
        "#+F9500", "#-F9500", "# FF9500", "#FF9500#", "0xFF9500", "#ＦＦ9500", "#FF95\n00",
    };
    // Signs, a second '#', a 0x prefix, full-width letters, a blank or newline inside the digits,
    // and three- or eight-digit forms must all give no value rather than a partial parse.
    for (const char* text : rejects) EXPECT_FALSE(colorFromHex(text).has_value()) << '"' << text << '"';
}

TEST(ColorText, WritesUpperCaseAndDropsAlpha) {
    struct Case {
        Color color;
        const char* text;
    } cases[] = {
        {Color(0.5, 0.498, 0, 1), "#807F00"},      // 127.5 rounds up, 126.99 to 127
        {Color(1, 1, 1, 0.2), "#FFFFFF"},
        {Color::black(), "#000000"},
        {core::ALARM_BG_DEFAULT, "#F75445"},
        // Out of range and NaN components are clamped, never written as more
        // or fewer than two digits.
        {Color(1.5, -0.2, 2.0, 1), "#FF00FF"},
        {Color(std::nan(""), 0.2, 0.2, 1), "#003333"},
    };
    // Rounding is to the nearest byte: 0.5 * 255 = 127.5 becomes 0x80 and 0.498 * 255 = 126.99
    // becomes 0x7F, while values above 1 clamp to FF and values below 0 or NaN to 00.
    for (const Case& c : cases) EXPECT_EQ(hexString(c.color), c.text);
}

TEST(ColorText, ParsedTextsWriteBackUnchanged) {
    for (const char* text : {"#FF9500", "#000000", "#FFFFFF", "#34C759", "#7F8081", "#010203"}) {
        EXPECT_EQ(hexString(*colorFromHex(text)), text);
    }
    // Every text the writer produces, the parser reads.
    for (double v : {-1.0, 0.0, 0.3, 0.999, 1.0, 7.0}) {
        // -1 and 7 are clamped by the writer, so even they come back as six digits the parser
        // accepts.
        EXPECT_TRUE(colorFromHex(hexString(Color(v, v, v, 1))).has_value()) << v;
    }
}

TEST(SharedConstants, WorkFolderPathsAndBannerRatios) {
    const std::string work = testenv::home() + "/自动重启";
    EXPECT_EQ(core::WORK_DIR(), work);
    EXPECT_EQ(core::STATE_PATH(), work + "/auto_restart_state.json");
    EXPECT_EQ(core::CHECK_SCRIPT(), work + "/auto_restart_check.sh");
    EXPECT_EQ(core::DISABLE_SCRIPT(), work + "/关闭自动重启.command");
    EXPECT_EQ(core::RUNTIME_LOCK(), work + "/.auto_restart_running");
    EXPECT_EQ(core::ALARM_DIR(), work + "/alarms");
    EXPECT_EQ(core::ALARM_BG_DIR(), work + "/backgrounds");
    // Each user's own home folder gives its own work folder.
    EXPECT_EQ(core::workDirIn("/home/a"), "/home/a/自动重启");
    // The folder is derived from whatever home path is given, so different users cannot share one.
    EXPECT_NE(core::workDirIn("/home/a"), core::workDirIn("/home/b"));

    ASSERT_EQ(core::ALARM_BG_RATIOS.size(), 5u);
    const char* titles[] = {"6:1", "4:1", "3:1", "2:1", "16:9"};
    const double ratios[] = {6, 4, 3, 2, 1.7777777777777777};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(core::ALARM_BG_RATIOS[i].title, titles[i]);
        EXPECT_DOUBLE_EQ(core::ALARM_BG_RATIOS[i].ratio, ratios[i]);
    }
    EXPECT_EQ(core::ALARM_BG_RATIO_DEFAULT, 6.0);
    // 0.97, 0.33 and 0.27 times 255 are 247.35, 84.15 and 68.85, which round to F7, 54 and 45, the
    // #F75445 expected of hexString above.
    EXPECT_EQ(core::ALARM_BG_DEFAULT, Color(0.97, 0.33, 0.27, 0.97));
}
