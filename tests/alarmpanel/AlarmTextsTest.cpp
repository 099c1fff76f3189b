// The alarm section's texts: durations typed into the minutes field, minutes
// written back, the volume's percentage and speaker symbol.

#include "panel/PopoverView.h"

#include <gtest/gtest.h>

#include <cmath>

using panel::PopoverView;

TEST(AlarmDuration, TypedTextsGiveTheirSeconds) {
    struct Case {
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        // Minutes, with or without the unit, blanks and line breaks around.
        {"", 0},
        {"   ", 0},
        {"25", 1500},
        {" 25 ", 1500},
        {"\n25\t", 1500},
        {"\u300025\u3000", 1500},  // ideographic spaces
        {"25分钟", 1500},
        {"25 分钟", 1500},
        {"25分", 1500},
        {"分钟25", 1500},
        {"1.5", 90},
        {".5", 30},
        {"5.", 300},
        {"+5", 300},
        {"1e1", 600},
        {"2.5E-1", 15},
        {"1e-400", 0},                   // too small to tell from 0
        // Only spaces are trimmed once the unit is gone: a line break inside stays.
        {"25\n分钟", 0},
        // Hours and minutes.
        {"1:30", 5400},
        {"1:", 3600},
        {":30", 108000},                 // the empty piece is dropped: 30 hours
        {"1:30:15", 5400},
        {"1 : 30", 0},                   // pieces are not trimmed
        {"1:30分", 3600},
        {"0:0.5", 30},
        {"::", 0},
        {"1e-400:30", 1800},
        {"-1:30", 0},                    // -3600 + 1800
        // Unreadable and negative.
        {"-5", 0},
        {"abc", 0},
        {"12abc", 0},
        {"１２", 0},                     // full-width digits are no decimal number
        {"1e", 0},
        {"e5", 0},
        {".", 0},
        {"+-5", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        // Non-finite or beyond 10^9 s: refused as unreadable.
        {"1e300", 0},
        {"1e400", 0},
        {"1e400:30", 0},
        {"16666666", 999999960},
        {"16666666.666666666", 1e9},     // exactly the limit
        {"16666666.666666668", 0},       // the next real above it
        {"16666667", 0},
        {"277777:46", 999999960},
        {"277777:47", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PopoverView::parseAlarmDuration(c.text), c.seconds) << '"' << c.text << '"';
    EXPECT_FALSE(std::signbit(PopoverView::parseAlarmDuration("-0")));
}

TEST(AlarmDuration, MinutesAreWrittenWholeOrWithOneDecimal) {
    struct Case {
        double minutes;
        const char* text;
    };
    const Case cases[] = {
        {25, "25"},        {1.5, "1.5"},   {24.996, "25"},  {24.98, "25.0"}, {0, "0"},
        {0.5, "0.5"},      {90.4, "90.4"}, {90, "90"},      {-0.001, "0"},   {16666666, "16666666"},
        {1666.66, "1666.7"}, {2.25, "2.2"},  {0.994, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(PopoverView::fmtMinutes(c.minutes), c.text) << c.minutes;
}

TEST(AlarmVolume, PercentageAndSpeakerSymbol) {
    struct Case {
        float volume;
        const char* pct;
        const char* symbol;
    };
    const Case cases[] = {
        {0, "静音", "speaker.slash.fill"},
        {0.001f, "静音", "speaker.slash.fill"},
        {0.002f, "0%", "speaker.wave.1.fill"},
        {0.2f, "20%", "speaker.wave.1.fill"},
        {0.335f, "34%", "speaker.wave.1.fill"},
        {0.34f, "34%", "speaker.wave.2.fill"},
        {0.5f, "50%", "speaker.wave.2.fill"},
        {0.67f, "67%", "speaker.wave.3.fill"},
        {1, "100%", "speaker.wave.3.fill"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PopoverView::volPctText(c.volume), c.pct) << c.volume;
        EXPECT_EQ(PopoverView::volumeSymbolName(c.volume), c.symbol) << c.volume;
    }
}
