// The banner's box and title size, measured through a fixed text measurer
// (so the toolkit's metrics do not move the numbers), the real measurer's
// relations, and the title font lookup.

#include "alarm/AlarmBannerView.h"
#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using alarms::AlarmManager;
using alarms::BannerLayout;
using alarms::TextMeasure;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A text `perPoint` points wide per point of size, whatever it says.
TextMeasure proportional(double perPoint) {
    return [perPoint](const std::string&, double size) { return perPoint * size; };
}

// Remembers every text and size it was asked for.
struct CountingMeasure {
    double perPoint;
    std::vector<std::pair<std::string, double>> calls;
    TextMeasure fn() {
        return [this](const std::string& t, double size) {
            calls.push_back({t, size});
            return perPoint * size;
        };
    }
};

}  // namespace

TEST(BannerLayout, ShortMessagesGiveTheRatioBoxesAtSizeSixteen) {
    struct Case {
        double ratio;
        double w, h;
    };
    const Case cases[] = {
        {6, 500, 83},       {4, 500, 125},   {3, 500, 167},     {2, 500, 250},     {16.0 / 9, 500, 281},
        {8, 500, 63},       {12, 500, 63},   {1.05, 315, 300},  {1.0, 315, 300},   {0, 315, 300},
        {-4, 315, 300},     {NaN, 500, 63},
    };
    // 456 points at 16 is the widest text that still gives the 500-point box.
    for (double perPoint : {10.0, 456.0 / 16}) {
        for (const Case& c : cases) {
            for (double desired : {16.0, 0.0, 1.0, -3.0, NaN}) {
                BannerLayout l = AlarmManager::layout("休息一下", c.ratio, desired, proportional(perPoint));
                EXPECT_EQ(l.size, (platform::Size{c.w, c.h})) << c.ratio << " " << desired << " " << perPoint;
                // The 315-point box of the smallest ratio leaves 271 points
                // for the text: a text wider than that at 16 shrinks to fit.
                const double fitW = 271 * 16 / (16 * perPoint);
                const double want = c.w == 315 && fitW * 1.01 < 16 ? fitW : 16;
                EXPECT_NEAR(l.font, want, 1e-9) << c.ratio << " " << desired << " " << perPoint;
            }
        }
    }
}

TEST(BannerLayout, TheRatioBoxesOfTheBannerMenu) {
    const double heights[] = {83, 125, 167, 250, 281};
    for (size_t i = 0; i < core::ALARM_BG_RATIOS.size(); ++i) {
        BannerLayout l = AlarmManager::layout("", core::ALARM_BG_RATIOS[i].ratio, 0, proportional(10));
        EXPECT_EQ(l.size, (platform::Size{500, heights[i]})) << core::ALARM_BG_RATIOS[i].title;
    }
}

TEST(BannerLayout, SmallDesiredSizesThatFitAreKept) {
    for (double desired : {1.5, 5.0, 7.9, 8.0, 12.0, 30.0})
        EXPECT_EQ(AlarmManager::layout("x", 6, desired, proportional(10)).font, desired) << desired;
}

TEST(BannerLayout, ALongMessageWidensTheBoxToTheCapThenShrinksTheTitle) {
    CountingMeasure m{1000.0 / 16, {}};  // 1000 points at 16
    BannerLayout l = AlarmManager::layout("long", 6, 0, m.fn());
    EXPECT_EQ(l.size, (platform::Size{900, 150}));
    EXPECT_NEAR(l.font, 856.0 * 16 / 1000, 1e-9);  // about 13.7
    // First box, then pass 1 (fit + new box), then pass 2 stops.
    EXPECT_EQ(m.calls.size(), 4u);
}

TEST(BannerLayout, ShrinkingStopsAtEightAndAfterEightPasses) {
    // Far too long for any box: the title ends at 8.
    BannerLayout l = AlarmManager::layout("x", 6, 0, proportional(5000));
    EXPECT_EQ(l.font, 8);
    EXPECT_EQ(l.size, (platform::Size{900, 150}));

    // A measurer that never lets the size settle: at most 17 measurements.
    int calls = 0;
    TextMeasure unruly = [&](const std::string&, double size) {
        ++calls;
        return 2000.0 + 100 * std::sin(size * 17) * size;
    };
    AlarmManager::layout("x", 6, 200, unruly);
    EXPECT_LE(calls, 17);
}

TEST(BannerLayout, BlankMessagesAreLaidOutAsTheDefaultTitleAndMessagesAreTrimmed) {
    struct Case {
        std::string message;
        std::string measured;
    };
    const Case cases[] = {
        {"", "⏰ 时间已经到了"},
        {"   \n\t ", "⏰ 时间已经到了"},
        {"\u3000\u00a0\r\n", "⏰ 时间已经到了"},
        {"  起来走走 \n", "起来走走"},
        {"\u3000喝水\u3000", "喝水"},
        {"a  b", "a  b"},
    };
    for (const Case& c : cases) {
        CountingMeasure m{10, {}};
        AlarmManager::layout(c.message, 6, 0, m.fn());
        ASSERT_FALSE(m.calls.empty());
        for (const auto& call : m.calls) EXPECT_EQ(call.first, c.measured) << c.message;
    }
}

namespace {

std::string repeat(const std::string& piece, std::size_t n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// Lines from..to (1-based, inclusive) of `lines`, each followed by its break
// in `breaks` (cycled) but the last.
std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to,
                   const std::vector<std::string>& breaks = {"\n"}) {
    std::string s;
    for (std::size_t i = from; i <= to; ++i) {
        s += lines[i - 1];
        if (i < to) s += breaks[(i - 1) % breaks.size()];
    }
    return s;
}

// "第1行" ... "第n行".
std::vector<std::string> numbered(std::size_t n) {
    std::vector<std::string> lines;
    for (std::size_t i = 1; i <= n; ++i) lines.push_back("第" + std::to_string(i) + "行");
    return lines;
}

// Where two long texts first differ, for a message that does not print them.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(i);
}

}  // namespace

// Of a message longer than any banner shows, only what a banner can show of
// it is measured (and shown): its last lines, whole, and of each its start,
// cut between characters as a reader sees them. A message of any length
// costs what those cost.
TEST(BannerLayout, OfALongMessageOnlyWhatAnyBannerCanShowIsMeasured) {
    const std::size_t MAX = alarms::BANNER_TITLE_MAX_CHARACTERS;
    const std::size_t LINES = alarms::BANNER_TITLE_MAX_LINES;
    const std::size_t POINTS = alarms::BANNER_TITLE_MAX_CODE_POINTS_PER_CHARACTER;
    const std::string FAMILY = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // one character
    const std::string CN = "\U0001F1E8\U0001F1F3", JP = "\U0001F1EF\U0001F1F5";               // flags
    const std::string ACUTE = "\u0301";

    std::vector<std::string> list;  // a pasted list of reminders
    for (int i = 1; i <= 300; ++i) list.push_back("第" + std::to_string(i) + "行提醒");
    list.push_back("最后一行：该喝水了");
    const std::string marked = repeat("a" + repeat(ACUTE, 20), 60);
    const std::vector<std::string> longLines(40, repeat("字", MAX + 200));
    const std::vector<std::string> many = numbered(50);
    const std::vector<std::string> everyBreak = {"\n", "\r", "\u2028", "\u2029", "\r\n"};
    std::vector<std::string> indented = numbered(LINES + 5);
    indented[5] = "   第6行";

    struct Case {
        const char* what;
        std::string message;
        std::string title;
        bool oneLongLine = false;  // fills the widest banner at the smallest size
    };
    const Case cases[] = {
        {"at the limit", repeat("字", MAX), repeat("字", MAX), true},
        {"one more", repeat("字", MAX + 1), repeat("字", MAX), true},
        {"a state file's worth on one line", "  " + repeat("a字", std::size_t(1) << 18), repeat("a字", MAX / 2), true},
        // Never within a character: a four-byte one, an emoji sequence, a
        // flag at the cut stay whole.
        {"a wide character at the cut", repeat("a", MAX - 1) + "😀😀", repeat("a", MAX - 1) + "😀", true},
        {"an emoji sequence at the cut", repeat("a", MAX - 1) + FAMILY + "b", repeat("a", MAX - 1) + FAMILY, true},
        {"an emoji sequence at the cut after wide characters", repeat("😀", MAX - 1) + FAMILY + "b",
         repeat("😀", MAX - 1) + FAMILY, true},
        {"a flag at the cut", repeat("a", MAX - 1) + CN + JP, repeat("a", MAX - 1) + CN, true},
        {"a line of emoji sequences", "a" + repeat(FAMILY, MAX + 5), "a" + repeat(FAMILY, MAX - 1)},
        {"letters carrying marks", marked, marked},
        {"a letter carrying more marks than can show", "a" + repeat(ACUTE, 5000) + "b",
         "a" + repeat(ACUTE, POINTS - 1) + "b"},
        // The last lines, whole.
        {"a pasted list", joined(list, 1, list.size()), joined(list, list.size() - LINES + 1, list.size())},
        {"as many lines as are kept", joined(many, 1, LINES), joined(many, 1, LINES)},
        {"lines beyond them dropped from the top", joined(many, 1, LINES + 2), joined(many, 3, LINES + 2)},
        {"CR LF line ends", joined(many, 1, 50, {"\r\n"}), joined(many, 50 - LINES + 1, 50, {"\r\n"})},
        {"every line break the layout makes", joined(many, 1, 50, everyBreak),
         // The last lines, each with the break that followed it.
         [&] {
             std::string t;
             for (std::size_t i = 50 - LINES + 1; i <= 50; ++i) {
                 t += many[i - 1];
                 if (i < 50) t += everyBreak[(i - 1) % everyBreak.size()];
             }
             return t;
         }()},
        {"breaks the layout does not make", joined(many, 1, 50, {"\v", "\f", "\u0085"}),
         joined(many, 1, 50, {"\v", "\f", "\u0085"})},
        {"long lines", joined(longLines, 1, 40),
         joined(std::vector<std::string>(40, repeat("字", MAX)), 40 - LINES + 1, 40)},
        {"the first line kept trimmed", joined(indented, 1, LINES + 5), "第6行\n" + joined(indented, 7, LINES + 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string title = alarms::bannerTitle(c.message);
        EXPECT_TRUE(title == c.title) << firstDifference(title, c.title);
        EXPECT_TRUE(alarms::bannerTitle(title) == title) << "the title of the title";
        // Half a point per point of size for every character measured.
        std::vector<std::string> measured;
        const BannerLayout l = AlarmManager::layout(c.message, 6, 0, [&](const std::string& t, double size) {
            measured.push_back(t);
            const auto characters = std::count_if(t.begin(), t.end(), [](char b) { return (b & 0xC0) != 0x80; });
            return 0.5 * size * double(characters);
        });
        ASSERT_FALSE(measured.empty());
        for (const auto& t : measured) EXPECT_TRUE(t == c.title) << firstDifference(t, c.title);
        if (c.oneLongLine) {
            EXPECT_EQ(l.size, (platform::Size{900, 150}));
            EXPECT_EQ(l.font, 8);
        }
    }
    // With the real metrics the smallest title of a line's first characters
    // already runs past the widest banner.
    EXPECT_GT(AlarmManager::textWidth(repeat("i", MAX), 8), 900 * 1.5);
}

TEST(BannerLayout, ATallTitleRaisesTheBoxUntilTheHeightCap) {
    // Desired 100 at 6:1 in a short text: the line asks 143.5 high, the
    // ratio makes it 861 wide.
    BannerLayout l = AlarmManager::layout("x", 6, 100, proportional(1));
    EXPECT_EQ(l.size, (platform::Size{861, 144}));
    EXPECT_EQ(l.font, 100);
    // Desired 120 would be 1009 wide: the width cap holds the box at 900 x 150
    // and the title shrinks to the height that leaves.
    BannerLayout capped = AlarmManager::layout("x", 6, 120, proportional(1));
    EXPECT_EQ(capped.size, (platform::Size{900, 150}));
    EXPECT_NEAR(capped.font, 130 / 1.235, 1e-9);
    // At 2:1 the height cap of 300 holds a title of 300 points.
    BannerLayout tall = AlarmManager::layout("x", 2, 300, proportional(1));
    EXPECT_EQ(tall.size, (platform::Size{600, 300}));
    EXPECT_NEAR(tall.font, (300 - 20) / 1.235, 1e-9);
}

TEST(BannerLayout, MaxTextSizeLiesBetweenEightAndTheHeightFitOfTheCap) {
    const double cap = (300 - 20) / 1.235;  // about 226.7
    std::vector<double> ratios = {1.05, 8, 1.0, 20};
    for (const auto& r : core::ALARM_BG_RATIOS) ratios.push_back(r.ratio);
    for (double perPoint : {0.5, 10.0, 62.5, 5000.0}) {
        for (double ratio : ratios) {
            double f = AlarmManager::maxTextSize("m", ratio, proportional(perPoint));
            EXPECT_GE(f, 8) << perPoint << " " << ratio;
            EXPECT_LE(f, cap + 1e-9) << perPoint << " " << ratio;
        }
    }
    // A wish beyond the probe size (infinity too) ends where the probe does.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(AlarmManager::layout("m", 6, inf, proportional(10)).font,
              AlarmManager::maxTextSize("m", 6, proportional(10)));
    EXPECT_EQ(AlarmManager::layout("m", 6, 1e12, proportional(10)).size,
              AlarmManager::layout("m", 6, 9999, proportional(10)).size);
    // A short text at 2:1 reaches the cap; a long one stays far below it.
    EXPECT_NEAR(AlarmManager::maxTextSize("m", 2, proportional(0.5)), cap, 0.01 * cap);
    EXPECT_LT(AlarmManager::maxTextSize("m", 2, proportional(62.5)), 20);
}

TEST(BannerLayout, ATitleWishAtTheEnginesBoundEndsWhereAnyLargerWishDoes) {
    // The engine holds a stored title size at ALARM_TEXT_SIZE_BOUND: the
    // banner is the one of any larger wish, and of the largest fitting size.
    std::vector<double> ratios = {1.05, 1.5, 7.5, 8};
    for (const auto& r : core::ALARM_BG_RATIOS) ratios.push_back(r.ratio);
    for (double perPoint : {0.5, 10.0, 62.5}) {
        for (double ratio : ratios) {
            SCOPED_TRACE(testing::Message() << perPoint << " " << ratio);
            const auto atBound =
                AlarmManager::layout("m", ratio, alarms::ALARM_TEXT_SIZE_BOUND, proportional(perPoint));
            const auto larger = AlarmManager::layout("m", ratio, 1e12, proportional(perPoint));
            EXPECT_EQ(atBound.size, larger.size);
            EXPECT_EQ(atBound.font, larger.font);
            EXPECT_EQ(atBound.font, AlarmManager::maxTextSize("m", ratio, proportional(perPoint)));
        }
    }
}

// ---- The real measurer -------------------------------------------------------------

TEST(BannerLayoutMetrics, TextWidthGrowsWithTheTextAndTheSize) {
    const double w16 = AlarmManager::textWidth("时间到了", 16);
    EXPECT_GT(w16, 40);
    EXPECT_NEAR(AlarmManager::textWidth("时间到了", 32) / w16, 2, 0.1);
    EXPECT_GT(AlarmManager::textWidth("时间到了，起来走走", 16), w16);
    EXPECT_GT(AlarmManager::textWidth("⏰", 16), 5);  // the emoji is measured too
    EXPECT_EQ(AlarmManager::textWidth("", 16), 0);
}

TEST(BannerLayoutMetrics, RealMessagesKeepTheBoxRules) {
    const std::string messages[] = {
        "", "喝水", "该休息一下了，站起来走走，看看远处",
        "这是一条非常非常长的提醒消息，它会一直写下去，直到横幅放不下为止，然后标题就必须缩小才能放进去",
    };
    for (const auto& msg : messages) {
        for (const auto& r : core::ALARM_BG_RATIOS) {
            for (double desired : {0.0, 24.0, 60.0, 9999.0}) {
                BannerLayout l = AlarmManager::layout(msg, r.ratio, desired);
                EXPECT_LE(l.size.width, 900);
                EXPECT_LE(l.size.height, 300);
                EXPECT_NEAR(l.size.width / l.size.height, r.ratio, 0.02 * r.ratio);
                EXPECT_GE(l.font, 8);
                // The title fits the box it was given (within the 1 % tolerance).
                const double tw = AlarmManager::textWidth(msg.empty() ? "⏰ 时间已经到了" : msg, l.font);
                if (l.font > 8) {
                    EXPECT_LE(tw, (l.size.width - 44) * 1.01 + 0.5) << msg << " " << r.title << " " << desired;
                    EXPECT_LE(l.font * 1.235, (l.size.height - 20) * 1.01 + 0.01);
                }
            }
            const double max = AlarmManager::maxTextSize(msg, r.ratio);
            EXPECT_GE(max, 8);
            EXPECT_LE(max, (300 - 20) / 1.235 + 1e-9);
        }
    }
}

// The lines a title keeps fill the tallest banner at the smallest size in
// every font a banner may use: a line is at least as high as its size, so the
// lines above the last one kept stand wholly above the tallest banner.
TEST(BannerLayoutMetrics, TheLinesKeptFillTheTallestBannerInEveryFont) {
    const std::size_t LINES = alarms::BANNER_TITLE_MAX_LINES;
    std::vector<std::string> families = platform::Font::availableFamilies();
    families.push_back("");  // the bold system font
    for (const std::string& family : families) {
        SCOPED_TRACE(family);
        const platform::TextAttributes attrs(alarms::resolveAlarmFont(family, alarms::BANNER_MIN_TITLE_SIZE));
        const double line = platform::AttributedString("字a", attrs).size().height;
        EXPECT_GE(line, alarms::BANNER_MIN_TITLE_SIZE);
        const double above = platform::AttributedString(joined(numbered(LINES - 1), 1, LINES - 1), attrs).size().height;
        EXPECT_GE(above, alarms::BANNER_MAX_HEIGHT);
    }
}

namespace {

// How high above the bottom of its line the ink of `text` set in `font`
// reaches, in points, looked at up to `limit` points.
double inkAbove(const std::string& text, const platform::Font& font, double limit) {
    const double baseline = 20;
    const platform::Image img = platform::Image::draw({40, baseline + limit}, [&](platform::DrawContext& ctx) {
        const platform::TextAttributes white(font, platform::Color::white());
        platform::AttributedString(text, white).draw(ctx, {5, baseline});
    });
    const double perPoint = img.pixelHeight() / (baseline + limit);
    for (int y = img.pixelHeight() - 1; y >= 0; --y)  // rows count from the bottom
        for (int x = 0; x < img.pixelWidth(); ++x)
            if (img.pixelColor(x, y).a > 0.5) return (y + 1) / perPoint - baseline;
    return 0;
}

}  // namespace

// A character's code points past the ones kept never show: the marks kept
// already stack from the farthest line kept across the tallest banner and
// beyond, or lie on one another, in every font a banner may use.
TEST(BannerLayoutMetrics, TheMarksKeptOfACharacterStackPastAnyBanner) {
    const std::size_t POINTS = alarms::BANNER_TITLE_MAX_CODE_POINTS_PER_CHARACTER;
    const std::string DOT = "\u0307";  // the flattest mark found stacking in these fonts
    std::vector<std::string> families = platform::Font::availableFamilies();
    families.push_back("");
    for (const std::string& family : families) {
        SCOPED_TRACE(family);
        const platform::Font font = alarms::resolveAlarmFont(family, alarms::BANNER_MIN_TITLE_SIZE);
        const double line = platform::AttributedString("字a", platform::TextAttributes(font)).size().height;
        const double across = double(alarms::BANNER_TITLE_MAX_LINES) * line + alarms::BANNER_MAX_HEIGHT;
        const double kept = inkAbove("a" + repeat(DOT, POINTS - 1), font, across + 10);
        if (kept < across) {
            EXPECT_NEAR(kept, inkAbove("a" + repeat(DOT, 3), font, across + 10), 1.5) << "marks that stack";
        }
    }
}

// ---- Fonts -------------------------------------------------------------------------

TEST(AlarmFont, NameThenFamilyAtWeightFiveThenTheBoldSystemFont) {
    using platform::Font;
    EXPECT_EQ(alarms::resolveAlarmFont("", 20), Font::boldSystem(20));
    EXPECT_EQ(alarms::resolveAlarmFont("No Such Font 42", 20), Font::boldSystem(20));
    Font serif = alarms::resolveAlarmFont("DejaVu Serif", 20);
    EXPECT_EQ(serif.familyName(), "DejaVu Serif");
    EXPECT_EQ(serif.pointSize(), 20);
    EXPECT_FALSE(serif.isSystemFont());
    Font bold = alarms::resolveAlarmFont("DejaVuSans-Bold", 13);
    EXPECT_EQ(bold.familyName(), "DejaVu Sans");
    EXPECT_EQ(bold.weight(), platform::FontWeight::Bold);

    // The order of the lookups, with lookups that answer as told.
    struct Case {
        bool byName, byFamily;
        std::string want;
    };
    const Case cases[] = {{true, true, "name"}, {false, true, "family"}, {false, false, "system"},
                          {true, false, "name"}};
    for (const Case& c : cases) {
        int familyWeight = -1;
        alarms::FontLookup lookup{
            [&](const std::string&, double size) -> std::optional<Font> {
                if (!c.byName) return std::nullopt;
                return Font::named("DejaVu Serif", size);
            },
            [&](const std::string&, int weight, double size) -> std::optional<Font> {
                familyWeight = weight;
                if (!c.byFamily) return std::nullopt;
                return Font::fromFamily("DejaVu Sans Mono", weight, size);
            },
        };
        Font f = alarms::resolveAlarmFont("Some Family", 18, lookup);
        if (c.want == "name") {
            EXPECT_EQ(f.familyName(), "DejaVu Serif");
        }
        if (c.want == "family") {
            EXPECT_EQ(f.familyName(), "DejaVu Sans Mono");
            EXPECT_EQ(familyWeight, 5);
        }
        if (c.want == "system") {
            EXPECT_EQ(f, Font::boldSystem(18));
        }
        EXPECT_EQ(f.pointSize(), 18);
    }
    // An empty name asks nothing.
    bool asked = false;
    alarms::FontLookup spy{[&](const std::string&, double) -> std::optional<Font> {
                               asked = true;
                               return std::nullopt;
                           },
                           [&](const std::string&, int, double) -> std::optional<Font> {
                               asked = true;
                               return std::nullopt;
                           }};
    EXPECT_EQ(alarms::resolveAlarmFont("", 9, spy), Font::boldSystem(9));
    EXPECT_FALSE(asked);
}
