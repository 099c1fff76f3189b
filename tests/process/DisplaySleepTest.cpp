// Reading the display-sleep minutes from a power-management report, and the
// text the panel shows for a number of minutes.

#include "monitor/DisplaySleep.h"
#include "monitor/RunCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplaySleep, ParsesTheReport) {
    const std::string report =
        "System-wide power settings:\n"
        "Currently in use:\n"
        " standby              1\n"
        " Sleep On Power Button 1\n"
        " hibernatefile        /var/vm/sleepimage\n"
        " displaysleep         10 (sleep prevented by coreaudiod)\n"
        " sleep                1 (sleep prevented by sharingd)\n";
    struct Case { std::string text; std::optional<int64_t> minutes; };
    const Case cases[] = {
        {report, 10},
        {" displaysleep 0\n", 0},
        {"displaysleep\t\t25", 25},
        {"displaysleep\n180", 180},                // \s also spans a line break
        {"displaysleep -5", 5},                    // the sign is never part of the number
        {"displaysleep 3 displaysleep 7", 3},      // the first match counts
        {"displaysleep=10", std::nullopt},
        {"displaysleep10", std::nullopt},
        {"DisplaySleep 10", std::nullopt},         // case-sensitive
        {"sleep 10\n", std::nullopt},
        {"", std::nullopt},
        {"displaysleep 99999999999999999999", std::nullopt},  // beyond 64 bits
        {"displaysleep 9223372036854775807", INT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::parseDisplaySleep(c.text), c.minutes) << c.text;
}

// A report is outside input: a long run of blanks (or of anything) must be
// matched in one pass, never by a search that recurses per character.
TEST(DisplaySleep, LongReportsAreMatchedInOnePass) {
    const std::string blanks(30000, ' ');
    struct Case { std::string text; std::optional<int64_t> minutes; };
    const Case cases[] = {
        {"displaysleep" + blanks + "10\n", 10},
        {"displaysleep" + blanks, std::nullopt},
        {"displaysleep" + std::string(200000, '\t') + "-7", 7},
        {"displaysleep" + blanks + "x displaysleep 3", 3},  // the first that matches
        {std::string(200000, 'x') + " displaysleep 45", 45},
        {"displaysleep 1" + std::string(200000, '2'), std::nullopt},  // beyond 64 bits
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::parseDisplaySleep(c.text), c.minutes) << c.text.size();
    // Many keywords without a number: still one pass.
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "displaysleep  \n";
    EXPECT_EQ(monitor::parseDisplaySleep(many + "displaysleep 5"), 5);
}

TEST(DisplaySleep, ReadsPmsetThroughTheRunner) {
    std::vector<std::string> seen;
    std::string output = " displaysleep         15\n";
    monitor::setCommandRunner([&](const std::string& path, const std::vector<std::string>& args,
                                  double timeout, const std::optional<std::string>& cwd) {
        seen.push_back(path);
        for (const auto& a : args) seen.push_back(a);
        EXPECT_DOUBLE_EQ(timeout, 3.0);
        EXPECT_FALSE(cwd.has_value());
        return output;
    });
    EXPECT_EQ(monitor::readSystemDisplaySleep(), 15);
    EXPECT_EQ(seen, (std::vector<std::string>{"/usr/bin/pmset", "-g"}));
    output = "";  // the tool cannot run, or printed nothing
    EXPECT_EQ(monitor::readSystemDisplaySleep(), std::nullopt);
    monitor::setCommandRunner(nullptr);
}

TEST(DisplaySleep, MissingPmsetGivesNone) {
    // There is no pmset on Linux: the real runner returns "" and so none.
    EXPECT_EQ(monitor::readSystemDisplaySleep(), std::nullopt);
}

TEST(DisplaySleep, DescribesMinutes) {
    struct Case { int64_t minutes; std::string text; };
    const Case cases[] = {
        {-1, "永不休眠"},
        {0, "永不休眠"},
        {1, "1 分钟"},
        {59, "59 分钟"},
        {60, "1 小时"},
        {61, "1 小时 1 分钟"},
        {90, "1 小时 30 分钟"},
        {120, "2 小时"},
        {1440, "24 小时"},
        {1500, "25 小时"},
    };
    for (const auto& c : cases) EXPECT_EQ(monitor::displaySleepDesc(c.minutes), c.text) << c.minutes;
}

}  // namespace
