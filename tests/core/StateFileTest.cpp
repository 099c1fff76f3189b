#include "core/AppState.h"
#include "core/Paths.h"
#include "FullState.h"
#include "platform/sys/Files.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>

namespace files = platform::files;
using core::AppState;
using core::resetStateNotSavedLog;

namespace {

const char* const DEFAULT_TEXT =
    R"({"enabled":false,"restartIntervalDays":14,"restartHour":12,"restartMinute":0,)"
    R"("accentColorHex":"#34C759","displaySleepMinutes":-1})";

void makeWorkDir() { ASSERT_TRUE(files::createDirectories(core::WORK_DIR())); }

void writeStateFile(const std::string& text) {
    makeWorkDir();
    ASSERT_TRUE(files::writeAtomic(core::STATE_PATH(), text));
}

std::string stateFile() { return files::read(core::STATE_PATH()).value_or("<none>"); }

// A distinctive in-memory value, to show that a rejected file changes nothing.
AppState sentinel() {
    AppState s = testdata::fullState();
    s.restartIntervalDays = 77;
    return s;
}

}  // namespace

TEST(StateFile, DefaultsSaveExactlySixMembers) {
    makeWorkDir();
    AppState().save();
    EXPECT_EQ(stateFile(), DEFAULT_TEXT);
}

TEST(StateFile, SixMemberFileReadsAsDefaultApartFromThem) {
    writeStateFile(R"({"displaySleepMinutes":5,"accentColorHex":"#FF9500","restartMinute":30,)"
                   R"("restartHour":4,"restartIntervalDays":7,"enabled":true})");
    AppState s = sentinel();
    s.reload();
    AppState expected;
    expected.enabled = true;
    expected.restartIntervalDays = 7;
    expected.restartHour = 4;
    expected.restartMinute = 30;
    expected.accentColorHex = "#FF9500";
    expected.displaySleepMinutes = 5;
    EXPECT_EQ(s, expected);
}

TEST(StateFile, EveryFieldRoundTripsInDeclarationOrder) {
    makeWorkDir();
    const AppState full = testdata::fullState();
    full.save();
    AppState back;
    back.reload();
    EXPECT_EQ(back, full);

    const auto obj = nlohmann::ordered_json::parse(stateFile());
    ASSERT_EQ(obj.size(), static_cast<size_t>(AppState::FIELD_COUNT));
    std::vector<std::string> keys;
    for (const auto& [key, value] : obj.items()) keys.push_back(key);
    EXPECT_EQ(keys.front(), "enabled");
    EXPECT_EQ(keys[8], "nextRestartTarget");
    EXPECT_EQ(keys[18], "displaySleepMinutes");
    EXPECT_EQ(keys.back(), "alarmSubColorHex");

    const std::string text = stateFile();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";
    EXPECT_EQ(text.find("\": "), std::string::npos) << "compact";
    EXPECT_EQ(text.find(", \""), std::string::npos) << "compact";
    EXPECT_NE(text.find(R"("alarmMessage":"该休息了 ☕️")"), std::string::npos) << "UTF-8 kept as is";
    EXPECT_NE(text.find(R"("lastRestartBlockedReason":"Keynote \"未保存\"\n\t\\")"), std::string::npos);
    EXPECT_NE(text.find(R"("scheduleEnd":"")"), std::string::npos) << "empty text is written";
    EXPECT_NE(text.find(R"("countdownAnchor":"2026-11-20T09:12:13.5Z")"), std::string::npos)
        << "an unparsable instant text is kept";
    EXPECT_EQ(text.back(), '}');
}

TEST(StateFile, RealsInShortestFormWholeValuesWithoutFraction) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {6, "6"},         {-1, "-1"},       {0, "0"},
        {0.1, "0.1"},     {-3.5, "-3.5"},   {1.0 / 3.0, "0.3333333333333333"},
        {16.0 / 9.0, "1.7777777777777777"}, {123456789012345, "123456789012345"},
        {1e15, "1e+15"},  {1e20, "1e+20"},  {1e-7, "1e-07"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1234567890123456, "1.234567890123456e+15"},
        // Values whose shortest form is one digit shorter than a plain
        // round-trip writer gives.
        {0.3990535792111016, "0.3990535792111016"}, {0.1673650105354723, "0.1673650105354723"},
        {-3.223839540649372e-236, "-3.223839540649372e-236"},
        {-1.645837086224035e+283, "-1.645837086224035e+283"},
    };
    makeWorkDir();
    for (const Case& c : cases) {
        AppState s;
        s.alarmVolume = c.value;
        s.save();
        EXPECT_NE(stateFile().find(std::string(R"("alarmVolume":)") + c.text + "}"), std::string::npos)
            << c.value << " in " << stateFile();
        AppState back;
        back.reload();
        EXPECT_EQ(back.alarmVolume, c.value);
    }
    // Lists of reals follow the same rules.
    AppState s;
    s.alarmBgCrop = std::vector<double>{0, 0.3990535792111016, 1e-5, 0.5};
    s.save();
    EXPECT_NE(stateFile().find(R"("alarmBgCrop":[0,0.3990535792111016,1e-05,0.5])"), std::string::npos)
        << stateFile();
}

TEST(StateFile, NonFiniteRealWritesNothing) {
    writeStateFile(DEFAULT_TEXT);
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        AppState s;
        s.enabled = true;
        s.countdownElapsed = bad;
        EXPECT_FALSE(s.encode().has_value());
        s.save();
        EXPECT_EQ(stateFile(), DEFAULT_TEXT);
        s.countdownElapsed.reset();
        s.alarmBgCrop = std::vector<double>{0, bad, 1, 1};
        s.save();
        EXPECT_EQ(stateFile(), DEFAULT_TEXT);
    }
}

// Each reading rule, broken once: the whole file is rejected, the value keeps
// every field (even those the file held) and the file is left as it was.
TEST(StateFile, RejectedFilesChangeNothing) {
    const std::string body =
        R"("enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,)"
        R"("accentColorHex":"#123456","displaySleepMinutes":1)";
    const std::string good = "{" + body + "}";
    const std::string rejects[] = {
        "",
        "   ",
        "[]",
        "null",
        "\"{}\"",
        good + " x",
        good + "{}",
        good.substr(0, good.size() / 2),                       // cut short by a concurrent write
        "{" + body + ",}",
        "{" + body + "} // note",
        // a required key missing or null
        R"({"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456"})",
        R"({"enabled":null,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        // a value of the wrong kind
        R"({"enabled":1,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":"true","restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":12.5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":"3","restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":9223372036854775808,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        // 2^63 written as a real: one past the largest integer.
        R"({"enabled":true,"restartIntervalDays":9.223372036854775808e18,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":1e30,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":123456,"displaySleepMinutes":1})",
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456","displaySleepMinutes":[1]})",
        "{" + body + R"(,"countdownActive":"yes"})",
        "{" + body + R"(,"countdownPaused":0})",
        "{" + body + R"(,"alarmVolume":"loud"})",
        "{" + body + R"(,"alarmVolume":true})",
        "{" + body + R"(,"displaySleepOriginal":10.5})",
        "{" + body + R"(,"alarmBgMode":"1"})",
        "{" + body + R"(,"alarmMessage":42})",
        "{" + body + R"(,"nextRestartTarget":{}})",
        "{" + body + R"(,"menuMetrics":"cpu"})",
        "{" + body + R"(,"menuMetrics":["cpu",1]})",
        "{" + body + R"(,"menuMetrics":["cpu",null]})",
        "{" + body + R"(,"alarmBgCrop":[0,0,"1",1]})",
        "{" + body + R"(,"alarmBgCrop":{"x":0}})",
        "{" + body + R"(,"alarmSound":"\xff"})",                // not UTF-8
        // Only white space may follow the object: a NUL is no white space.
        good + std::string("\0", 1),
        good + std::string("\0{\"enabled\":1}", 15),
        good + std::string(" \0 ", 3),
    };
    for (const std::string& text : rejects) {
        writeStateFile(text);
        AppState s = sentinel();
        s.reload();
        EXPECT_EQ(s, sentinel()) << text;
        EXPECT_EQ(stateFile(), text);
        EXPECT_FALSE(AppState::decode(text).has_value()) << text;
    }
    // The good file itself is taken.
    writeStateFile(good);
    AppState s = sentinel();
    s.reload();
    EXPECT_EQ(s.restartIntervalDays, 3);
    EXPECT_FALSE(s.alarmVolume.has_value());
}

TEST(StateFile, LenientWhereTheRulesAllow) {
    // Nulls read as absent, whole reals count as integers, unknown keys are
    // ignored (and dropped at the next save), white space around is fine.
    writeStateFile(
        "\n {\"future\":{\"a\":[1,2]},\"alarmVolume\":null,\"menuMetrics\":null,\"enabled\":false,"
        "\"restartIntervalDays\":14.0,\"restartHour\":1.2e1,\"restartMinute\":-0,\"accentColorHex\":\"\","
        "\"displaySleepMinutes\":-1,\"alarmBgMode\":1E0,\"alarmTextSize\":12,\"alarmBgCrop\":[],"
        "\"displaySleepOriginal\":9223372036854775807} \t\r\n");
    AppState s = sentinel();
    s.reload();
    AppState expected;
    expected.accentColorHex = "";
    expected.alarmBgMode = 1;
    expected.alarmTextSize = 12;
    expected.alarmBgCrop = std::vector<double>{};
    expected.displaySleepOriginal = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(s, expected);
    // Values out of any sensible range are taken over unchanged.
    // The largest real below 2^63 is a whole number that fits.
    writeStateFile(R"({"enabled":true,"restartIntervalDays":0,"restartHour":25,"restartMinute":-7,)"
                   R"("accentColorHex":"x","displaySleepMinutes":-99,"alarmVolume":3,)"
                   R"("alarmBgMode":9.223372036854774784e18})");
    s.reload();
    EXPECT_EQ(s.restartIntervalDays, 0);
    EXPECT_EQ(s.restartHour, 25);
    EXPECT_EQ(s.restartMinute, -7);
    EXPECT_EQ(s.alarmVolume, 3.0);
    EXPECT_EQ(s.alarmBgMode, int64_t{9223372036854774784});

    s.save();
    EXPECT_EQ(stateFile().find("future"), std::string::npos);
}

TEST(StateFile, MidnightWithoutTargetReadsAsNoon) {
    struct Case {
        int hour, minute;
        bool target;
        int expectedHour, expectedMinute;
    } cases[] = {
        {0, 0, false, 12, 0},
        {0, 0, true, 0, 0},
        {0, 30, false, 0, 30},
        {12, 0, false, 12, 0},
        {23, 0, false, 23, 0},
    };
    for (const Case& c : cases) {
        std::string text = R"({"enabled":false,"restartIntervalDays":14,"restartHour":)" +
                           std::to_string(c.hour) + R"(,"restartMinute":)" + std::to_string(c.minute) +
                           R"(,"accentColorHex":"#34C759","displaySleepMinutes":-1)";
        // Even a target that does not parse counts as present.
        if (c.target) text += R"(,"nextRestartTarget":"2026-12-15T16:00:00.000Z")";
        text += "}";
        writeStateFile(text);
        AppState s;
        s.reload();
        EXPECT_EQ(s.restartHour, c.expectedHour) << text;
        EXPECT_EQ(s.restartMinute, c.expectedMinute) << text;
        EXPECT_EQ(stateFile(), text) << "reload never writes";
        // The rule belongs to reading the file, not to decoding text.
        EXPECT_EQ(AppState::decode(text)->restartHour, c.hour);
    }
}

TEST(StateFile, EnsureCreatesOnlyAMissingFile) {
    // Missing: created with the defaults.
    makeWorkDir();
    AppState s;
    s.ensure();
    EXPECT_EQ(s, AppState());
    EXPECT_EQ(stateFile(), DEFAULT_TEXT);

    // Present and rejected: left untouched, the value stays the default.
    writeStateFile("{broken");
    AppState t;
    t.ensure();
    EXPECT_EQ(t, AppState());
    EXPECT_EQ(stateFile(), "{broken");

    // Present and good: read, not rewritten.
    const std::string text = R"({"displaySleepMinutes":-1,"enabled":true,"restartIntervalDays":5,)"
                             R"("restartHour":0,"restartMinute":0,"accentColorHex":"#FF9500"})";
    writeStateFile(text);
    AppState u;
    u.ensure();
    EXPECT_TRUE(u.enabled);
    EXPECT_EQ(u.restartHour, 12);
    EXPECT_EQ(stateFile(), text);
}

TEST(StateFile, SaveReplacesTheFileAtomicallyAndSaysOnceWhenItCannot) {
    // No work folder: nothing is created, and the log says why, once.
    resetStateNotSavedLog();
    testing::internal::CaptureStdout();
    AppState().save();
    AppState().save();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(core::STATE_NOT_SAVED_LOG_LINE) + "无法写入 " +
                                                          core::STATE_PATH() + "（" + std::strerror(ENOENT) + "）\n");
    EXPECT_FALSE(files::exists(core::WORK_DIR()));

    // An existing, longer file is replaced whole by a new one: a reader that
    // opened the old file before the save still reads all of the old text,
    // and the name leads to another file. No temporary file is left.
    const std::string old = std::string(4096, ' ') + "{}";
    writeStateFile(old);
    struct stat before {};
    ASSERT_EQ(::stat(core::STATE_PATH().c_str(), &before), 0);
    std::ifstream reader(core::STATE_PATH(), std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    AppState().save();
    EXPECT_EQ(stateFile(), DEFAULT_TEXT);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), old);
    struct stat after {};
    ASSERT_EQ(::stat(core::STATE_PATH().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    // "{}" lacks the required keys: the replaced file was kept beside it.
    EXPECT_TRUE(files::remove(core::STATE_REJECTED_PATH()));
    EXPECT_EQ(files::list(core::WORK_DIR()), std::vector<std::string>{"auto_restart_state.json"});

    // The path taken by a folder: the save fails quietly and leaves it alone.
    ASSERT_TRUE(files::remove(core::STATE_PATH()));
    ASSERT_TRUE(files::createDirectories(core::STATE_PATH()));
    AppState s = sentinel();
    s.save();
    s.reload();
    EXPECT_EQ(s, sentinel());
    EXPECT_TRUE(files::isDirectory(core::STATE_PATH()));
    EXPECT_EQ(files::list(core::WORK_DIR()), std::vector<std::string>{"auto_restart_state.json"});
}

// ---- Files of any size and shape -------------------------------------------------------

namespace {

const std::string REQUIRED =
    R"("enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,)"
    R"("accentColorHex":"#123456","displaySleepMinutes":1)";

// An object of exactly `size` bytes: the required members, `extra` (members
// with a leading comma), then blanks up to the closing brace.
std::string objectOfSize(const std::string& extra, size_t size = core::STATE_FILE_MAX_BYTES) {
    std::string text = "{" + REQUIRED + extra;
    if (text.size() + 1 <= size) text.append(size - 1 - text.size(), ' ');
    return text + "}";
}

// Members made by `member(i)`, as many as fit in an object of `size` bytes.
std::string membersUpTo(const std::function<std::string(size_t)>& member, size_t size = core::STATE_FILE_MAX_BYTES) {
    std::string extra;
    const size_t room = size - 2 - REQUIRED.size();
    for (size_t i = 0;; ++i) {
        std::string next = "," + member(i);
        if (extra.size() + next.size() > room) break;
        extra += next;
    }
    return extra;
}

// Processor time of this thread, in milliseconds: what a decode costs, not
// how long the machine's other work kept it waiting.
double threadMillis() {
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The cheapest of three decodes, in milliseconds of processor time.
double decodeMillis(const std::string& text) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 3; ++run) {
        const double start = threadMillis();
        auto decoded = AppState::decode(text);
        best = std::min(best, threadMillis() - start);
        (void)decoded;
    }
    return best;
}

}  // namespace

TEST(StateFile, AFileAtTheSizeLimitDecodesQuicklyWhateverItsShape) {
    using std::to_string;
    const std::string longNumber = "0." + std::string(core::STATE_FILE_MAX_BYTES - 200, '7');
    const std::string deepArray =
        std::string((core::STATE_FILE_MAX_BYTES - 200) / 2, '[') + std::string((core::STATE_FILE_MAX_BYTES - 200) / 2, ']');
    struct Case {
        const char* shape;
        std::string text;
        bool taken;
    } cases[] = {
        {"many unknown keys", objectOfSize(membersUpTo([](size_t i) { return "\"k" + to_string(i) + "\":0"; })), true},
        {"many unknown keys beside pinned metrics",
         objectOfSize(R"(,"menuMetrics":["cpu","net"])" +
                      membersUpTo([](size_t i) { return "\"x" + to_string(i) + "\":[1,2]"; },
                                  core::STATE_FILE_MAX_BYTES - 40)),
         true},
        {"unknown keys holding objects",
         objectOfSize(membersUpTo([](size_t i) { return "\"o" + to_string(i) + "\":{\"a\":{\"b\":null}}"; })), true},
        {"one known key many times", objectOfSize(membersUpTo([](size_t) { return R"("alarmVolume":0.5)"; })), true},
        {"one long text", objectOfSize(",\"note\":\"" + std::string(core::STATE_FILE_MAX_BYTES - 200, 'x') + "\""), true},
        {"one long known text",
         objectOfSize(",\"alarmMessage\":\"" + std::string(core::STATE_FILE_MAX_BYTES - 200, 'x') + "\""), true},
        {"one long number", objectOfSize(",\"n\":" + longNumber), true},
        {"deep nesting", objectOfSize(",\"deep\":" + deepArray), true},
        {"a long list", objectOfSize(",\"list\":[0" + membersUpTo([](size_t) { return "0"; }, core::STATE_FILE_MAX_BYTES - 60) + "]"), true},
        {"a long known list",
         objectOfSize(",\"menuMetrics\":[\"cpu\"" +
                      membersUpTo([](size_t) { return "\"net\""; }, core::STATE_FILE_MAX_BYTES - 60) + "]"),
         true},
        {"deep nesting, never closed", "{\"deep\":" + std::string(core::STATE_FILE_MAX_BYTES - 10, '['), false},
    };
    for (const auto& c : cases) {
        ASSERT_LE(c.text.size(), core::STATE_FILE_MAX_BYTES) << c.shape;
        EXPECT_EQ(AppState::decode(c.text).has_value(), c.taken) << c.shape;
        const double ms = decodeMillis(c.text);
        EXPECT_LT(ms, 50.0) << c.shape << ", " << c.text.size() << " bytes";
        std::cout << "[ time ] " << c.shape << ": " << ms << " ms\n";
    }
    // What the long shapes hold is read like any other file.
    auto metrics = AppState::decode(cases[1].text);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->menuMetrics, (std::vector<std::string>{"cpu", "net"}));
    EXPECT_EQ(metrics->restartIntervalDays, 3);
    EXPECT_EQ(AppState::decode(cases[3].text)->alarmVolume, 0.5);
    EXPECT_EQ(AppState::decode(cases[5].text)->alarmMessage->size(), core::STATE_FILE_MAX_BYTES - 200);
    EXPECT_GT(AppState::decode(cases[9].text)->menuMetrics->size(), 100000u);
}

TEST(StateFile, AFileLargerThanTheLimitIsNotRead) {
    // Exactly at the limit: read.
    writeStateFile(objectOfSize(""));
    AppState s = sentinel();
    s.reload();
    EXPECT_EQ(s.restartIntervalDays, 3);
    // One byte more: left alone like any unreadable file.
    writeStateFile(objectOfSize("", core::STATE_FILE_MAX_BYTES + 1));
    AppState t = sentinel();
    t.reload();
    EXPECT_EQ(t, sentinel());
    AppState u;
    u.ensure();
    EXPECT_EQ(u, AppState());
    EXPECT_EQ(stateFile().size(), core::STATE_FILE_MAX_BYTES + 1) << "ensure leaves a present file alone";
}

TEST(StateFile, DuplicateKeysTakeTheLastValue) {
    const std::string text = "{" + REQUIRED + R"(,"alarmVolume":"loud","alarmVolume":0.25,"restartHour":7})";
    auto s = AppState::decode(text);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->alarmVolume, 0.25);
    EXPECT_EQ(s->restartHour, 7);
    EXPECT_FALSE(AppState::decode("{" + REQUIRED + R"(,"alarmVolume":0.25,"alarmVolume":"loud"})"));
}

// Whatever sits at the state path, the application neither hangs nor loses it.
TEST(StateFile, AFifoOrALinkAtTheStatePath) {
    makeWorkDir();
    const std::string path = core::STATE_PATH();

    // A FIFO: reading gives nothing at once, and no save replaces it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    AppState s = sentinel();
    s.reload();
    s.ensure();
    EXPECT_EQ(s, sentinel());
    s.save();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_TRUE(files::remove(path));

    // A link to a state file kept elsewhere: read through it, written through
    // it, and the link and the file's 0600 mode stay.
    const std::string elsewhere = testenv::tempDir() + "/state.json";
    ASSERT_TRUE(files::writeAtomic(elsewhere, DEFAULT_TEXT));
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
    AppState t = sentinel();
    t.reload();
    EXPECT_EQ(t, AppState());
    t.enabled = true;
    t.save();
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(AppState::decode(files::read(elsewhere).value_or(""))->enabled);
}

// ---- A rejected file kept before it is replaced -----------------------------------------

namespace {

std::string rejectedCopy() { return files::read(core::STATE_REJECTED_PATH()).value_or("<none>"); }

// Saves `s` and returns what it logged.
std::string saveLogging(const AppState& s) {
    testing::internal::CaptureStdout();
    s.save();
    return testing::internal::GetCapturedStdout();
}

// The log line of a kept copy (the paths are made once the test's home is set).
std::string keptLineFor(const std::string& path) { return std::string(core::REJECTED_STATE_LOG_LINE) + path + "\n"; }
std::string keptLine() { return keptLineFor(core::STATE_REJECTED_PATH()); }

}  // namespace

// A file rejected whole is still replaced by the next save, but its bytes are
// kept beside it first, with one log line naming the copy; the save after
// that finds a good file and keeps nothing more.
TEST(StateFileRejectedCopy, TheSaveThatReplacesARejectedFileKeepsItsBytesFirst) {
    const std::string body =
        R"("enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,)"
        R"("accentColorHex":"#123456","displaySleepMinutes":1)";
    const std::string good = "{" + body + R"(,"alarmMessage":"起床"})";
    const std::string rejects[] = {
        "{" + body + R"(,"countdownActive":"yes"})",                                   // a value of the wrong kind
        R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,"accentColorHex":"#123456"})",  // a key missing
        good.substr(0, good.size() - 7),                                               // cut short
        "",
        std::string("{\"enabled\":\xff}"),
        // Too large to be read, valid or not: kept whatever its size.
        std::string(core::STATE_FILE_MAX_BYTES + 1, '{'),
        "{" + body + R"(,"alarmMessage":")" + std::string(core::STATE_FILE_MAX_BYTES, 'm') + "\"}",
    };
    for (const std::string& text : rejects) {
        const std::string what = text.substr(0, 60);
        ASSERT_TRUE(files::remove(core::STATE_REJECTED_PATH()) || !files::exists(core::STATE_REJECTED_PATH()));
        writeStateFile(text);
        struct stat before {};
        ASSERT_EQ(::stat(core::STATE_PATH().c_str(), &before), 0);
        AppState s = sentinel();
        s.reload();
        ASSERT_EQ(s, sentinel()) << what;
        EXPECT_EQ(saveLogging(s), keptLine()) << what;
        EXPECT_TRUE(rejectedCopy() == text) << what;
        // Set aside under a second name, not copied.
        struct stat kept {};
        ASSERT_EQ(::lstat(core::STATE_REJECTED_PATH().c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, before.st_ino) << what;
        EXPECT_EQ(AppState::decode(stateFile()), sentinel()) << "the save still replaces it";
        EXPECT_EQ(saveLogging(s), "") << what;
        EXPECT_TRUE(rejectedCopy() == text) << what;
    }
}

// Only a file that was rejected is kept: nothing for a missing or a good
// file, and nothing read from what is no regular file (no wait), which no
// save replaces either.
TEST(StateFileRejectedCopy, NothingIsKeptOfWhatWasNotRejected) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"no file", [](const std::string&) {}},
        {"a good file", [](const std::string& p) { ASSERT_TRUE(files::writeAtomic(p, DEFAULT_TEXT)); }},
        {"a good file of other values",
         [](const std::string& p) { ASSERT_TRUE(files::writeAtomic(p, *testdata::fullState().encode())); }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"a folder", [](const std::string& p) { ASSERT_TRUE(files::createDirectories(p)); }},
    };
    for (const auto& c : cases) {
        makeWorkDir();
        files::removeAll(core::STATE_PATH());
        c.make(core::STATE_PATH());
        resetStateNotSavedLog();
        const std::string log = saveLogging(sentinel());
        EXPECT_EQ(log.find(core::REJECTED_STATE_LOG_LINE), std::string::npos) << c.what;
        // What is no regular file is not written: said once.
        const bool written = AppState::decode(stateFile()) == sentinel();
        EXPECT_EQ(log.empty(), written) << c.what << ": " << log;
        if (!written) EXPECT_NE(log.find("不是普通文件"), std::string::npos) << c.what << ": " << log;
        EXPECT_FALSE(files::exists(core::STATE_REJECTED_PATH())) << c.what;
        files::removeAll(core::STATE_PATH());
    }
}

// A later rejected file replaces the earlier copy whole, by a rename: no
// temporary file is left; a copy path taken by anything else is left alone
// and the bytes go to a free name beside it.
TEST(StateFileRejectedCopy, ALaterRejectedFileReplacesTheEarlierCopy) {
    writeStateFile("first broken");
    EXPECT_EQ(saveLogging(AppState()), keptLine());
    writeStateFile(std::string(3000, 'x'));
    EXPECT_EQ(saveLogging(AppState()), keptLine());
    EXPECT_EQ(rejectedCopy(), std::string(3000, 'x'));
    auto names = files::list(core::WORK_DIR());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"auto_restart_state.json", "auto_restart_state.json.rejected"}));

    ASSERT_TRUE(files::remove(core::STATE_REJECTED_PATH()));
    ASSERT_EQ(::mkfifo(core::STATE_REJECTED_PATH().c_str(), 0600), 0);
    writeStateFile("third broken");
    EXPECT_EQ(saveLogging(AppState()), keptLineFor(core::STATE_REJECTED_PATH() + ".1"));
    EXPECT_EQ(files::read(core::STATE_REJECTED_PATH() + ".1"), "third broken");
    struct stat st {};
    ASSERT_EQ(::lstat(core::STATE_REJECTED_PATH().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(stateFile(), DEFAULT_TEXT);
}

// Whatever stands at the copy's name, the rejected bytes end in a regular
// file in the work folder, the log line names it, and nothing outside the
// folder is written or made through a link.
TEST(StateFileRejectedCopy, WhateverStandsAtTheCopysNameTheBytesStayInTheWorkFolder) {
    const std::string outside = testenv::tempDir();
    const std::string rejected = core::STATE_REJECTED_PATH();
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string keptAt;   // the name after the copy's
        bool earlierCopyAtFirstFreeName = false;
    };
    const Case cases[] = {
        {"a link to a file outside",
         [&] { ASSERT_EQ(::symlink((outside + "/mine").c_str(), rejected.c_str()), 0); }, ".1"},
        {"a dangling link to outside",
         [&] { ASSERT_EQ(::symlink((outside + "/made").c_str(), rejected.c_str()), 0); }, ".1"},
        {"a link to the state file",
         [&] { ASSERT_EQ(::symlink(core::STATE_PATH().c_str(), rejected.c_str()), 0); }, ".1"},
        {"a link to the running marker",
         [&] { ASSERT_EQ(::symlink(core::RUNTIME_LOCK().c_str(), rejected.c_str()), 0); }, ".1"},
        {"a folder", [&] { ASSERT_TRUE(files::createDirectories(rejected)); }, ".1"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(rejected.c_str(), 0600), 0); }, ".1"},
        {"a folder, and a link at the first free name",
         [&] {
             ASSERT_TRUE(files::createDirectories(rejected));
             ASSERT_EQ(::symlink((outside + "/mine").c_str(), (rejected + ".1").c_str()), 0);
         },
         ".2"},
        {"a folder, and an earlier copy at the first free name",
         [&] {
             ASSERT_TRUE(files::createDirectories(rejected));
             ASSERT_TRUE(files::writeAtomic(rejected + ".1", "earlier"));
         },
         ".2", true},
    };
    for (const auto& c : cases) {
        files::removeAll(core::WORK_DIR());
        ASSERT_TRUE(files::writeAtomic(outside + "/mine", "outside"));
        writeStateFile("broken " + std::string(c.what));
        ASSERT_TRUE(files::writeAtomic(core::RUNTIME_LOCK(), "2026-12-16 08:00:00 +0000"));
        c.make();
        EXPECT_EQ(saveLogging(sentinel()), keptLineFor(rejected + c.keptAt)) << c.what;
        struct stat st {};
        ASSERT_EQ(::lstat((rejected + c.keptAt).c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        EXPECT_EQ(files::read(rejected + c.keptAt), "broken " + std::string(c.what));
        EXPECT_EQ(AppState::decode(stateFile()), sentinel()) << c.what;
        EXPECT_EQ(files::read(core::RUNTIME_LOCK()), "2026-12-16 08:00:00 +0000") << c.what;
        EXPECT_EQ(files::read(outside + "/mine"), "outside") << c.what;
        EXPECT_FALSE(files::exists(outside + "/made")) << c.what;
        if (c.earlierCopyAtFirstFreeName) { EXPECT_EQ(files::read(rejected + ".1"), "earlier") << c.what; }
    }
}

// A state file that is a link to the copy's name: the save writes there, so
// the bytes go to a free name beside it.
TEST(StateFileRejectedCopy, NeverKeptUnderTheNameTheSaveReplaces) {
    makeWorkDir();
    ASSERT_TRUE(files::writeAtomic(core::STATE_REJECTED_PATH(), "broken"));
    ASSERT_EQ(::symlink("auto_restart_state.json.rejected", core::STATE_PATH().c_str()), 0);
    EXPECT_EQ(saveLogging(sentinel()), keptLineFor(core::STATE_REJECTED_PATH() + ".1"));
    EXPECT_EQ(files::read(core::STATE_REJECTED_PATH() + ".1"), "broken");
    EXPECT_TRUE(files::isSymbolicLink(core::STATE_PATH()));
    EXPECT_EQ(AppState::decode(stateFile()), sentinel());
}

// Where the bytes cannot be kept anywhere, the rejected file is not replaced
// and one line a run says so: every name for them taken, or a work folder
// that takes no new file. The last free name is as good as the first.
TEST(StateFileRejectedCopy, WhereTheBytesCannotBeKeptTheFileStays) {
    resetStateNotSavedLog();
    writeStateFile("broken");
    ASSERT_TRUE(files::createDirectories(core::STATE_REJECTED_PATH()));
    for (int n = 1; n <= files::KEEP_ALTERNATIVES; ++n)
        ASSERT_TRUE(files::createDirectories(core::STATE_REJECTED_PATH() + "." + std::to_string(n)));
    const std::string notSaved = saveLogging(sentinel());
    EXPECT_EQ(notSaved.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << notSaved;
    EXPECT_NE(notSaved.find("原内容无法另存"), std::string::npos) << notSaved;
    EXPECT_EQ(saveLogging(sentinel()), "") << "once a run";
    EXPECT_EQ(stateFile(), "broken");
    for (int freed : {files::KEEP_ALTERNATIVES, 7}) {
        writeStateFile("broken");
        const std::string name = core::STATE_REJECTED_PATH() + "." + std::to_string(freed);
        ASSERT_TRUE(files::removeAll(name));
        EXPECT_EQ(saveLogging(sentinel()), keptLineFor(name)) << freed;
        EXPECT_EQ(files::read(name), "broken") << freed;
        EXPECT_EQ(AppState::decode(stateFile()), sentinel()) << freed;
    }

    resetStateNotSavedLog();
    files::removeAll(core::WORK_DIR());
    writeStateFile("broken");
    ASSERT_EQ(::chmod(core::WORK_DIR().c_str(), 0555), 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testenv::asUnprivileged({core::WORK_DIR(), core::STATE_PATH()}, [] {
        sentinel().save();
        return true;
    }));
    const std::string readOnly = testing::internal::GetCapturedStdout();
    EXPECT_EQ(readOnly.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << readOnly;
    EXPECT_EQ(stateFile(), "broken");
    ::chmod(core::WORK_DIR().c_str(), 0755);
    EXPECT_EQ(files::list(core::WORK_DIR()), std::vector<std::string>{"auto_restart_state.json"});
}

namespace {

// The names in the work folder, sorted.
std::vector<std::string> workFolder() {
    auto names = files::list(core::WORK_DIR());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

using testenv::FileSizeLimit;

// A value whose file is far larger than a file may grow under the limit.
AppState largeSentinel() {
    AppState s = sentinel();
    s.alarmMessage = std::string(20000, 'm');
    return s;
}

}  // namespace

// A save that fails (the disk is full) leaves the rejected file as it was,
// with no other name in the work folder, claims nothing, leaves no temporary
// file, and says once a run that the settings are not being saved; the
// earlier kept copy stays. The first save that can write keeps the bytes.
TEST(StateFileRejectedCopy, ASaveThatFailsLeavesTheRejectedFileAloneAndSaysSo) {
    resetStateNotSavedLog();
    writeStateFile("broken, and the only copy");
    ASSERT_TRUE(files::writeAtomic(core::STATE_REJECTED_PATH(), "an earlier rejected file"));
    const ino_t inode = statOf(core::STATE_PATH()).st_ino;
    std::string log;
    {
        const FileSizeLimit full(4096);
        log = saveLogging(largeSentinel()) + saveLogging(largeSentinel());
    }
    EXPECT_EQ(log.find(core::REJECTED_STATE_LOG_LINE), std::string::npos) << log;
    EXPECT_EQ(log.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(core::STATE_PATH()), std::string::npos) << "names the file: " << log;
    EXPECT_EQ(stateFile(), "broken, and the only copy");
    EXPECT_EQ(statOf(core::STATE_PATH()).st_ino, inode);
    EXPECT_EQ(statOf(core::STATE_PATH()).st_nlink, 1u) << "no second name of the live file";
    EXPECT_EQ(rejectedCopy(), "an earlier rejected file");
    EXPECT_EQ(workFolder(), (std::vector<std::string>{"auto_restart_state.json", "auto_restart_state.json.rejected"}));

    // With room again the bytes are kept and the file replaced.
    EXPECT_EQ(saveLogging(largeSentinel()), keptLine());
    EXPECT_EQ(rejectedCopy(), "broken, and the only copy");
    EXPECT_EQ(AppState::decode(stateFile()), largeSentinel());
}

// A second name of the state file made by someone else at the copy's name:
// the bytes are already there; one save keeps them there and leaves no
// temporary file.
TEST(StateFileRejectedCopy, ACopyNameThatIsAlreadyTheStateFile) {
    writeStateFile("broken");
    ASSERT_EQ(::link(core::STATE_PATH().c_str(), core::STATE_REJECTED_PATH().c_str()), 0);
    EXPECT_EQ(saveLogging(sentinel()), keptLine());
    EXPECT_EQ(rejectedCopy(), "broken");
    EXPECT_EQ(AppState::decode(stateFile()), sentinel());
    EXPECT_EQ(statOf(core::STATE_PATH()).st_nlink, 1u);
    EXPECT_EQ(workFolder(), (std::vector<std::string>{"auto_restart_state.json", "auto_restart_state.json.rejected"}));
}

// A state file that is a link into a folder that takes no new file: it is
// rewritten in place, so its bytes are copied (a second name would keep the
// rewrite from happening). Where there is no room for the new bytes, nothing
// changes and nothing is copied.
TEST(StateFileRejectedCopy, AStateFileRewrittenInPlaceKeepsACopy) {
    resetStateNotSavedLog();
    makeWorkDir();
    const std::string folder = testenv::tempDir() + "/locked";
    ASSERT_TRUE(files::createDirectories(folder));
    const std::string real = folder + "/state.json";
    ASSERT_TRUE(files::writeAtomic(real, "broken " + std::string(1000, 'b')));
    ASSERT_EQ(::symlink(real.c_str(), core::STATE_PATH().c_str()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string owned[] = {core::WORK_DIR(), folder, real};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testenv::asUnprivileged({std::begin(owned), std::end(owned)}, [] {
        sentinel().save();
        return true;
    }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), keptLine());
    EXPECT_EQ(AppState::decode(files::read(real).value_or("")), sentinel());
    EXPECT_EQ(rejectedCopy(), "broken " + std::string(1000, 'b'));
    EXPECT_EQ(statOf(real).st_nlink, 1u);
    EXPECT_NE(statOf(core::STATE_REJECTED_PATH()).st_ino, statOf(real).st_ino);

    // Again, with room for the copy but not for the new bytes.
    ASSERT_TRUE(files::remove(core::STATE_REJECTED_PATH()));
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(files::writeAtomic(real, "broken " + std::string(1000, 'c')));
    ::chmod(folder.c_str(), 0555);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testenv::asUnprivileged({std::begin(owned), std::end(owned)}, [] {
        const FileSizeLimit full(4096);
        largeSentinel().save();
        return true;
    }));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << log;
    EXPECT_NE(log.find(std::strerror(EFBIG)), std::string::npos) << log;
    EXPECT_EQ(files::read(real), "broken " + std::string(1000, 'c'));
    EXPECT_EQ(rejectedCopy(), "<none>");

    // A file with another name is never rewritten in place: nothing is
    // replaced, so no copy is left either.
    resetStateNotSavedLog();
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(files::writeAtomic(real, "broken"));
    ASSERT_EQ(::link(real.c_str(), (folder + "/other name").c_str()), 0);
    ::chmod(folder.c_str(), 0555);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testenv::asUnprivileged({std::begin(owned), std::end(owned)}, [] {
        sentinel().save();
        return true;
    }));
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << refused;
    EXPECT_EQ(files::read(real), "broken");
    EXPECT_FALSE(files::exists(core::STATE_REJECTED_PATH()));
    ::chmod(folder.c_str(), 0755);
}

// A state file its owner may not read, in a folder that takes no new file,
// is judged as it was found, before the save changes its mode: its bytes are
// kept before it is rewritten in place, in the work folder, where the state
// file is a link into a read-only folder elsewhere. Where they cannot be kept
// (the work folder itself is read-only), or the file may not be written at
// all, it stays exactly as it was, bytes and mode, and one line a run says so.
TEST(StateFileRejectedCopy, AnUnreadableFileSavedInPlaceIsKeptFirstOrLeftAsItWas) {
    const std::string own = R"({"enabled":true,"restartIntervalDays":30,"restartHour":3,"restartMinute":30,)"
                            R"("accentColorHex":"#FF9500","displaySleepMinutes":-1,)"
                            R"("alarmMessage":"my own reminder text"})";
    const std::string damaged = own.substr(0, own.size() / 2);
    const struct {
        const char* what;
        bool throughLink;  // a link into a read-only folder elsewhere; else the work folder is read-only
        const std::string& text;
        mode_t mode;
        bool saved;  // its bytes kept and the file rewritten; else left as it was
    } cases[] = {
        {"valid, 0200, in the work folder", false, own, 0200, false},
        {"valid, 000, in the work folder", false, own, 0000, false},
        {"damaged, 0200, in the work folder", false, damaged, 0200, false},
        {"valid, 0200, through a link", true, own, 0200, true},
        {"valid, 000, through a link", true, own, 0000, false},
        {"damaged, 0200, through a link", true, damaged, 0200, true},
    };
    const std::string folder = testenv::tempDir() + "/locked";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetStateNotSavedLog();
        files::removeAll(core::WORK_DIR());
        ::chmod(folder.c_str(), 0755);
        files::removeAll(folder);
        makeWorkDir();
        const std::string real = c.throughLink ? folder + "/state.json" : core::STATE_PATH();
        const std::string readOnly = c.throughLink ? folder : core::WORK_DIR();
        if (c.throughLink) {
            ASSERT_TRUE(files::createDirectories(folder));
            ASSERT_EQ(::symlink(real.c_str(), core::STATE_PATH().c_str()), 0);
        }
        ASSERT_TRUE(files::writeAtomic(real, c.text));
        ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
        const ino_t inode = statOf(real).st_ino;
        ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
        std::vector<std::string> owned{core::WORK_DIR(), core::STATE_PATH(), real};
        if (c.throughLink) owned.push_back(folder);
        testing::internal::CaptureStdout();
        // As a run does: read the file (unreadable: the defaults), flip a
        // switch, save, save again.
        EXPECT_TRUE(testenv::asUnprivileged(owned, [] {
            AppState s;
            s.reload();
            s.launchAtLogin = true;
            s.save();
            s.alarmVolume = 0.5;
            s.save();
            return true;
        }));
        const std::string log = testing::internal::GetCapturedStdout();
        ::chmod(readOnly.c_str(), 0755);
        EXPECT_EQ(statOf(real).st_ino, inode);
        if (c.saved) {
            EXPECT_EQ(log, keptLine());
            EXPECT_EQ(rejectedCopy(), c.text);
            EXPECT_EQ(statOf(real).st_mode & 07777, c.mode | 0600);
            AppState back;
            back.reload();
            EXPECT_EQ(back.launchAtLogin, true);
            EXPECT_EQ(back.alarmVolume, 0.5);
            EXPECT_EQ(workFolder(),
                      (std::vector<std::string>{"auto_restart_state.json", "auto_restart_state.json.rejected"}));
        } else {
            EXPECT_EQ(log.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_EQ(statOf(real).st_mode & 07777, c.mode);
            ::chmod(real.c_str(), 0600);
            EXPECT_EQ(files::read(real), c.text);
            const std::vector<std::string> alone{"auto_restart_state.json"};
            EXPECT_EQ(workFolder(), alone);
        }
    }
    ::chmod(folder.c_str(), 0755);
}

// A save in place that fails part way (a file-size limit, a full disk)
// leaves the file it did not save exactly as it was: the old bytes are put
// back, and the next start reads every setting.
TEST(StateFile, ASaveInPlaceThatFailsLeavesTheFileAsItWas) {
    resetStateNotSavedLog();
    AppState before = sentinel();
    before.alarmMessage = std::string(9000, 'o');  // a 9 KB file
    writeStateFile(*before.encode());
    const std::string original = stateFile();
    ASSERT_EQ(::chmod(core::WORK_DIR().c_str(), 0555), 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testenv::asUnprivileged({core::WORK_DIR(), core::STATE_PATH()}, [] {
        AppState s;
        s.reload();
        s.enabled = !s.enabled;
        s.alarmMessage = std::string(6000, 'n');  // more than the limit, less than the file
        const FileSizeLimit full(4096);
        s.save();
        return true;
    }));
    const std::string log = testing::internal::GetCapturedStdout();
    ::chmod(core::WORK_DIR().c_str(), 0755);
    EXPECT_EQ(log.rfind(core::STATE_NOT_SAVED_LOG_LINE, 0), 0u) << log;
    EXPECT_TRUE(stateFile() == original) << "the file changed: " << stateFile().substr(0, 200);
    AppState back;
    back.reload();
    EXPECT_EQ(back, before);
    EXPECT_EQ(workFolder(), std::vector<std::string>{"auto_restart_state.json"});
}

// A state file its owner may not read or write is set aside, and the file
// written in its place is one the application can read back: the next start
// reads the settings, and the next save keeps nothing more.
TEST(StateFileRejectedCopy, TheFileWrittenIsOneItsOwnerCanRead) {
    const struct {
        mode_t mode;
        bool rejected;
    } cases[] = {{0000, true}, {0200, true}, {0400, false}};
    for (const auto& [mode, rejected] : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        files::removeAll(core::WORK_DIR());
        writeStateFile(DEFAULT_TEXT);
        ASSERT_EQ(::chmod(core::STATE_PATH().c_str(), mode), 0);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(testenv::asUnprivileged({core::WORK_DIR(), core::STATE_PATH()}, [] {
            AppState s;
            s.reload();  // unreadable: the defaults
            s.restartIntervalDays = 30;
            s.save();
            AppState back;
            back.reload();
            if (back.restartIntervalDays != 30) return false;
            back.save();
            return true;
        }));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), rejected ? keptLine() : "") << "kept once";
        EXPECT_EQ(statOf(core::STATE_PATH()).st_mode & 07777, mode | 0600);
        EXPECT_EQ(rejectedCopy(), rejected ? DEFAULT_TEXT : "<none>") << "the original stays kept";
    }
}

// A state file kept, through a link, on another file system is copied to be
// kept, also when it is larger than what is read.
TEST(StateFileRejectedCopy, ALargeStateFileOnAnotherFileSystemIsCopied) {
    char shared[] = "/dev/shm/tockwell-state-XXXXXX";
    if (!::mkdtemp(shared)) GTEST_SKIP() << "no /dev/shm";
    makeWorkDir();
    const bool other = statOf(shared).st_dev != statOf(core::WORK_DIR()).st_dev;
    const std::string real = std::string(shared) + "/state.json";
    const std::string large(4 * core::STATE_FILE_MAX_BYTES, 'x');
    if (other) {
        ASSERT_TRUE(files::writeAtomic(real, large));
        ASSERT_EQ(::symlink(real.c_str(), core::STATE_PATH().c_str()), 0);
        EXPECT_EQ(saveLogging(sentinel()), keptLine());
        EXPECT_TRUE(rejectedCopy() == large);
        EXPECT_EQ(AppState::decode(files::read(real).value_or("")), sentinel());
    }
    files::removeAll(shared);
    if (!other) GTEST_SKIP() << "/dev/shm is on the same file system";
}

// A read-only work folder with a state file that may be written: saves
// rewrite the file in place, as nothing can be made beside it.
TEST(StateFile, AReadOnlyWorkFolderStillTakesTheSaves) {
    writeStateFile(DEFAULT_TEXT);
    ASSERT_EQ(::chmod(core::WORK_DIR().c_str(), 0555), 0);
    EXPECT_TRUE(testenv::asUnprivileged({core::WORK_DIR(), core::STATE_PATH()}, [] {
        AppState s;
        s.reload();
        s.restartIntervalDays = 30;
        s.save();
        AppState back;
        back.reload();
        return back.restartIntervalDays == 30;
    }));
    ::chmod(core::WORK_DIR().c_str(), 0755);
    AppState back;
    back.reload();
    EXPECT_EQ(back.restartIntervalDays, 30);
    EXPECT_EQ(files::list(core::WORK_DIR()), std::vector<std::string>{"auto_restart_state.json"});
}
