// The alarm engine: the countdown's states, its callbacks, the process
// activity, the time formatter and the banner values loaded from the state.

#include "alarm/AlarmBannerView.h"
#include "AlarmFixture.h"

#include "platform/ui/DrawContext.h"
#include "support/ImageFiles.h"

#include <cmath>
#include <limits>

using namespace alarmtest;
using alarms::AlarmManager;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Fixture on AlarmTest, which supplies engine, updates, now() and advance(); it adds two checks
// shared by the countdown tests below.
class EngineTest : public AlarmTest {
protected:
    // Checks every field a stop or expiry must clear, the tick timer and the process activity
    // included, so one call shows the engine is fully back at rest.
    void expectIdle() {
        EXPECT_FALSE(engine->isRunning);
        EXPECT_FALSE(engine->isPaused);
        EXPECT_FALSE(engine->isActive());
        EXPECT_FALSE(engine->endDate);
        EXPECT_EQ(engine->remaining, 0);
        EXPECT_EQ(engine->totalSeconds, 0);
        EXPECT_FALSE(engine->hasTickTimer());
        EXPECT_FALSE(engine->activity());
    }
    // The activities held by the process with the alarm's reason.
    static int alarmActivities() {
        // Counts matches instead of returning a bool, so a restart that took a second activity
        // would show as 2 rather than pass; both reason and options must match, so other
        // activities in the process are not counted.
        int n = 0;
        for (const auto& r : platform::ProcessActivity::active())
            if (r.reason == "闹铃倒计时" && r.options == 0x00EFFFFFULL) ++n;
        return n;
    }
};

}  // namespace

// create() gives an independent engine, compared field by field with its initial values, while
// shared() must hand back one instance on every call, distinct from any created one.
TEST_F(EngineTest, AFreshEngineHoldsTheInitialValuesAndTheSharedOneIsOne) {
    auto fresh = AlarmManager::create();
    EXPECT_FALSE(fresh->isActive());
    EXPECT_EQ(fresh->soundName, "Glass");
    EXPECT_TRUE(fresh->customSounds.empty());
    EXPECT_FALSE(fresh->selectedURL);
    EXPECT_FLOAT_EQ(fresh->volume, 0.5f);
    EXPECT_EQ(fresh->message, "");
    EXPECT_TRUE(fresh->bannerImage.isNull());
    EXPECT_EQ(fresh->bannerColor, core::ALARM_BG_DEFAULT);
    EXPECT_EQ(fresh->bannerRatio, 6);
    EXPECT_EQ(fresh->textSize, 0);
    EXPECT_EQ(fresh->textColor, platform::Color::white());
    EXPECT_EQ(fresh->textStrokeColor, platform::Color::black());
    EXPECT_FALSE(fresh->onUpdate);
    EXPECT_FALSE(fresh->shownAlertPanel());
    EXPECT_EQ(&AlarmManager::shared(), &AlarmManager::shared());
    EXPECT_NE(&AlarmManager::shared(), fresh.get());
}

// ---- Starting ------------------------------------------------------------------

TEST_F(EngineTest, StartRefusesOneSecondOrLessAndLengthsThatAreNoNumberOrInfinite) {
    // 1.0 is refused as well as 0.999, so a start needs strictly more than one second; a refused
    // start must leave no callback, no scheduled timer and no activity behind.
    for (double s : {1.0, 0.999, 0.0, -5.0, NaN, INF, -INF}) {
        engine->start(s);
        expectIdle();
        EXPECT_TRUE(updates.empty()) << s;
        EXPECT_EQ(testenv::clock().activeTimers(), 0u) << s;
    }
    EXPECT_EQ(alarmActivities(), 0);
}

TEST_F(EngineTest, JustOverOneSecondRunsAndExpiresOnTheTickAtOneSecond) {
    // Read before start so endDate can be checked as this wall time plus the length.
    const double t0 = now();
    engine->start(1.01);
    EXPECT_TRUE(engine->isRunning);
    EXPECT_FALSE(engine->isPaused);
    EXPECT_TRUE(engine->isActive());
    EXPECT_DOUBLE_EQ(*engine->endDate, t0 + 1.01);
    EXPECT_DOUBLE_EQ(engine->totalSeconds, 1.01);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_DOUBLE_EQ(updates[0].remaining, 1.01);
    EXPECT_TRUE(updates[0].running);

    // Ticks every 0.25 s, each with the true remainder.
    advance(0.75);
    // Three ticks in 0.75 s give four updates with the start's; 1.01 minus 0.25, 0.5 and 0.75
    // gives 0.76, 0.51 and 0.26, and a tick finding 0.26 s left keeps running.
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_NEAR(updates[1].remaining, 0.76, 1e-6);
    EXPECT_NEAR(updates[2].remaining, 0.51, 1e-6);
    EXPECT_NEAR(updates[3].remaining, 0.26, 1e-6);
    EXPECT_FALSE(engine->shownAlertPanel());

    // 0.01 s left at the fourth tick: that tick expires.
    advance(0.25);
    // The tick at 1.0 s finds only 0.01 s left and expires there instead of waiting for a fifth
    // tick; its update reports zero, not running and not paused, and the activity is released.
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_EQ(updates[4].remaining, 0);
    EXPECT_FALSE(updates[4].running);
    EXPECT_FALSE(updates[4].paused);
    expectIdle();
    EXPECT_TRUE(engine->shownAlertPanel());
    EXPECT_EQ(alarmActivities(), 0);

    // Nothing calls back after expiry until a later operation.
    advance(30);
    // Thirty more seconds bring no update, so expiry leaves no timer ticking.
    EXPECT_EQ(updates.size(), 5u);
}

TEST_F(EngineTest, ExpiryCallsBackWithTheIdleStateBeforeTheAlertShows) {
    // Starts true so the test also fails if the callback never sees the idle triple; when it does,
    // it records whether the alert already existed at that moment.
    bool alertWhenCalled = true;
    engine->onUpdate = [&](double r, bool run, bool pause) {
        if (r == 0 && !run && !pause) alertWhenCalled = bool(engine->shownAlertPanel());
    };
    engine->start(2);
    advance(2);
    EXPECT_FALSE(alertWhenCalled);
    EXPECT_TRUE(engine->shownAlertPanel());
}

TEST_F(EngineTest, StartWhileRunningRestartsWithOneTimerAndTheSameActivity) {
    engine->start(60);
    // Kept to show the restart reuses the held activity rather than releasing it and taking a new
    // one.
    auto token = engine->activity();
    ASSERT_TRUE(token);
    advance(10);
    engine->start(30);
    EXPECT_EQ(engine->activity(), token);
    EXPECT_EQ(alarmActivities(), 1);
    EXPECT_EQ(testenv::clock().activeTimers(), 1u);  // the old tick timer is gone
    EXPECT_DOUBLE_EQ(engine->totalSeconds, 30);
    EXPECT_DOUBLE_EQ(engine->remaining, 30);
    updates.clear();
    advance(1);
    EXPECT_EQ(updates.size(), 4u);  // one tick every 0.25 s, not two
    // Measured from the restart, 30 minus one second of ticks; the ten seconds of the first run
    // play no part.
    EXPECT_NEAR(engine->remaining, 29, 1e-6);
}

TEST_F(EngineTest, StartWhilePausedStartsAfresh) {
    engine->start(100);
    advance(40);
    engine->pause();
    engine->start(20);
    EXPECT_TRUE(engine->isRunning);
    EXPECT_FALSE(engine->isPaused);
    EXPECT_DOUBLE_EQ(engine->remaining, 20);
    // The new end is measured from the restart moment, not from the first start or the paused
    // remainder.
    EXPECT_DOUBLE_EQ(*engine->endDate, now() + 20);
    EXPECT_EQ(alarmActivities(), 1);
}

// ---- Pausing and resuming -----------------------------------------------------

TEST_F(EngineTest, PausedTimeIsNotCountedAndTheAlertShowsTheStartedLength) {
    // 600 s started and 120 s run, so the pause must report 480 s left.
    engine->start(600);
    advance(120);
    updates.clear();
    engine->pause();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NEAR(updates[0].remaining, 480, 1e-6);
    EXPECT_FALSE(updates[0].running);
    EXPECT_TRUE(updates[0].paused);
    EXPECT_FALSE(engine->hasTickTimer());
    EXPECT_TRUE(engine->endDate);            // kept, stale
    EXPECT_EQ(alarmActivities(), 1);          // still held while paused

    advance(300);  // five minutes paused: nothing ticks
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_NEAR(engine->remaining, 480, 1e-6);

    engine->resume();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[1].running);
    // Resume rebuilds endDate from now plus the 480 s left, so the 300 s paused are not counted;
    // totalSeconds keeps the started 600.
    EXPECT_NEAR(*engine->endDate, now() + 480, 1e-6);
    EXPECT_DOUBLE_EQ(engine->totalSeconds, 600);

    // At 479.5 s a tick sees 0.5 s left and keeps running; the tick half a second later reaches
    // zero and shows the alert.
    advance(479.5);
    EXPECT_TRUE(engine->isRunning);
    advance(0.5);
    ASSERT_TRUE(engine->shownAlertPanel());
    auto banner = std::dynamic_pointer_cast<alarms::AlarmBannerView>(engine->shownAlertPanel()->contentView());
    ASSERT_TRUE(banner);
    // The alert text formats totalSeconds, 600 s as 10:00, not the 900 s of wall time that passed
    // including the pause.
    EXPECT_EQ(banner->subText(), "已计时 10:00 · 点击此框关闭并停止铃声");
}

TEST_F(EngineTest, ResumeIsRefusedWithOneSecondOrLessLeft) {
    engine->start(10);
    advance(9.2);  // the tick at 9.0 saw 1.0 left; the pause reads 0.8
    engine->pause();
    EXPECT_NEAR(engine->remaining, 0.8, 1e-6);
    updates.clear();
    // 0.8 s is one second or less, so resume is refused silently: no callback, still paused, and
    // with no timer running it never expires; only stop releases the activity.
    engine->resume();
    EXPECT_TRUE(engine->isPaused);
    EXPECT_FALSE(engine->isRunning);
    EXPECT_TRUE(updates.empty());
    advance(5);  // stays paused, never expires
    EXPECT_TRUE(engine->isPaused);
    EXPECT_FALSE(engine->shownAlertPanel());
    engine->stop();
    expectIdle();
    EXPECT_EQ(alarmActivities(), 0);
}

// Each case resets with stop, builds its state, snapshots the fields a caller can see and checks
// the operation leaves them and the callback untouched; the last case shows a refused start does
// not stop a running countdown.
TEST_F(EngineTest, OperationsOutOfTheirStateChangeNothingAndCallNothing) {
    struct Case {
        const char* name;
        std::function<void(AlarmManager&)> setUp;
        std::function<void(AlarmManager&)> op;
    };
    auto idle = [](AlarmManager&) {};
    auto running = [](AlarmManager& m) { m.start(50); };
    auto paused = [](AlarmManager& m) {
        m.start(50);
        m.pause();
    };
    const Case cases[] = {
        {"pause while idle", idle, [](AlarmManager& m) { m.pause(); }},
        {"pause while paused", paused, [](AlarmManager& m) { m.pause(); }},
        {"resume while idle", idle, [](AlarmManager& m) { m.resume(); }},
        {"resume while running", running, [](AlarmManager& m) { m.resume(); }},
        {"start 1 s while running", running, [](AlarmManager& m) { m.start(1); }},
    };
    for (const Case& c : cases) {
        engine->stop();
        c.setUp(*engine);
        const bool run = engine->isRunning, pause = engine->isPaused;
        const double rem = engine->remaining;
        const auto end = engine->endDate;
        updates.clear();
        c.op(*engine);
        EXPECT_TRUE(updates.empty()) << c.name;
        EXPECT_EQ(engine->isRunning, run) << c.name;
        EXPECT_EQ(engine->isPaused, pause) << c.name;
        EXPECT_EQ(engine->remaining, rem) << c.name;
        EXPECT_EQ(engine->endDate, end) << c.name;
    }
}

TEST_F(EngineTest, StopFromEveryStateClearsAllAndCallsBack) {
    // State 0 is idle, 1 running, 2 paused; even from idle a stop calls back exactly once with the
    // idle triple.
    for (int state = 0; state < 3; ++state) {
        if (state >= 1) engine->start(30);
        if (state == 2) engine->pause();
        updates.clear();
        engine->stop();
        expectIdle();
        ASSERT_EQ(updates.size(), 1u) << state;
        EXPECT_EQ(updates[0].remaining, 0);
        EXPECT_FALSE(updates[0].running);
        EXPECT_FALSE(updates[0].paused);
        EXPECT_EQ(alarmActivities(), 0);
    }
}

TEST_F(EngineTest, ACountdownWhoseEndPassedWhileAsleepExpiresOnTheFirstTick) {
    engine->start(3600);
    advance(0.25);
    // Remaining is read from the wall clock against endDate, so jumping two hours ahead puts it
    // below zero and the next tick expires instead of counting down 3600 s of ticks.
    testenv::clock().setWallClock(now() + 7200);  // the machine slept two hours
    advance(0.25);
    EXPECT_TRUE(engine->shownAlertPanel());
    EXPECT_FALSE(engine->isActive());
}

TEST_F(EngineTest, WithoutAListenerNothingIsCalledAndAllStillWorks) {
    // With no listener, every path that would call back must skip the call, including expiry.
    engine->onUpdate = nullptr;
    engine->start(2);
    engine->pause();
    engine->resume();
    advance(2);
    EXPECT_TRUE(engine->shownAlertPanel());
}

TEST_F(EngineTest, TheTickDoesNothingOnceTheEngineIsGone) {
    engine->start(5);
    std::weak_ptr<AlarmManager> weak = engine;
    // The weak pointer expiring shows the fixture holds no other strong reference, so the reset
    // really destroys the engine, which must release its activity and stop its timer.
    engine.reset();
    EXPECT_TRUE(weak.expired());
    advance(10);  // the tick timer was stopped with the engine; nothing runs
    EXPECT_EQ(alarmActivities(), 0);
    EXPECT_EQ(updates.size(), 1u);  // only the start's
}

// ---- fmtHMS ------------------------------------------------------------------------

TEST(FmtHMS, Examples) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounds to the nearest second with halves going up: 59.4 gives 00:59, 59.5 gives 01:00, 0.5
    // gives 00:01. Negatives and NaN give 00:00. Under an hour it is MM:SS; from an hour on,
    // H:MM:SS with unpadded hours, so 25 h 1 min 1 s is 25:01:01. Infinity and 1e300 give the same
    // text: 2562047788015215 h 30 min 7 s is 9223372036854775807 s, the largest signed 64-bit
    // value.
    const Case cases[] = {
        {0, "00:00"},          {59.4, "00:59"},        {59.5, "01:00"},
        {3599, "59:59"},       {3599.5, "1:00:00"},    {3600, "1:00:00"},
        {25 * 3600 + 61, "25:01:01"}, {-7, "00:00"},  {-0.4, "00:00"},
        {0.5, "00:01"},        {600, "10:00"},         {3725, "1:02:05"},
        {NaN, "00:00"},        {-INF, "00:00"},        {INF, "2562047788015215:30:07"},
        {1e300, "2562047788015215:30:07"},
    };
    for (const Case& c : cases) EXPECT_EQ(AlarmManager::fmtHMS(c.seconds), c.text) << c.seconds;
}

// ---- Banner values -------------------------------------------------------------

namespace {

class BannerValuesTest : public AlarmTest {
protected:
    // Draws a flat 40x20 image and writes it as JPEG; parent folders are created first so nested
    // paths such as sub/y.jpg can be written. A failed ASSERT here leaves only this helper.
    static void writeImage(const std::string& path) {
        auto img = platform::Image::draw({40, 20}, [](platform::DrawContext& ctx) {
            ctx.fillRect({0, 0, 40, 20}, platform::Color(0.1, 0.6, 0.3));
        });
        platform::files::createDirectories(std::filesystem::path(path).parent_path().string());
        ASSERT_TRUE(img.writeJpeg(path, 0.9));
    }
};

}  // namespace

TEST_F(BannerValuesTest, AnEmptyStateGivesEveryDefault) {
    // Values left from an earlier load must not survive.
    engine->bannerImage = platform::Image::draw({4, 4}, [](platform::DrawContext&) {});
    // Non-default values are set first so that a loader which only sets the fields present in the
    // state would fail.
    engine->bannerRatio = 3;
    engine->textPosX = 0.5;
    engine->subGap = 4;
    engine->textFontName = "X";
    engine->message = "kept";
    engine->volume = 0.8f;

    // A default-constructed AppState has every alarm field absent.
    engine->loadBannerBackground(core::AppState());
    EXPECT_TRUE(engine->bannerImage.isNull());
    EXPECT_EQ(engine->bannerColor, core::ALARM_BG_DEFAULT);
    EXPECT_FALSE(engine->bannerCrop);
    EXPECT_EQ(engine->bannerMode, 0);
    EXPECT_EQ(engine->bannerRatio, 6);
    EXPECT_EQ(engine->textSize, 0);
    EXPECT_EQ(engine->textColor, platform::Color::white());
    EXPECT_EQ(engine->textStroke, 0);
    EXPECT_EQ(engine->textStrokeColor, platform::Color::black());
    EXPECT_FALSE(engine->textFontName);
    EXPECT_EQ(engine->textPosX, 0);
    EXPECT_EQ(engine->textPosY, 0);
    EXPECT_FALSE(engine->subGap);
    EXPECT_FALSE(engine->subColor);
    // Not a banner value: untouched.
    EXPECT_EQ(engine->message, "kept");
    EXPECT_FLOAT_EQ(engine->volume, 0.8f);
    EXPECT_TRUE(updates.empty());
}

TEST_F(BannerValuesTest, ValuesAreCopiedColoursParsedRatioAndPositionKeptInRange) {
    core::AppState s;
    // Parses to 16, 32 and 48 over 255 with alpha 1.
    s.alarmBgColorHex = "#102030";
    s.alarmBgCrop = std::vector<double>{0.1, 0.2, 0.3};  // unchecked
    s.alarmBgMode = 7;                                   // unchecked
    s.alarmTextSize = 40;
    // Unparseable text falls back to the default white rather than failing the load.
    s.alarmTextColorHex = "not a colour";
    s.alarmTextStroke = 2.5;
    // Surrounding spaces are accepted, and the sub colour below is accepted without a leading '#'.
    s.alarmTextStrokeColorHex = " #ff0000 ";
    s.alarmTextFont = "DejaVu Serif";
    // 3 is clamped to 1; the negative Y stays as it is.
    s.alarmTextPosX = 3;
    s.alarmTextPosY = -0.25;
    s.alarmSubGap = -4;  // as stored; the banner keeps it at 0 or more
    s.alarmSubColorHex = "00FF00";
    engine->loadBannerBackground(s);
    EXPECT_EQ(engine->bannerColor, (platform::Color{16 / 255.0, 32 / 255.0, 48 / 255.0, 1}));
    EXPECT_EQ(engine->bannerCrop, (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(engine->bannerMode, 7);
    EXPECT_EQ(engine->textSize, 40);
    EXPECT_EQ(engine->textColor, platform::Color::white());
    EXPECT_EQ(engine->textStroke, 2.5);
    EXPECT_EQ(engine->textStrokeColor, (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(engine->textFontName, "DejaVu Serif");
    EXPECT_EQ(engine->textPosX, 1);
    EXPECT_EQ(engine->textPosY, -0.25);
    EXPECT_EQ(engine->subGap, -4);
    EXPECT_EQ(engine->subColor, (platform::Color{0, 1, 0, 1}));

    struct Ratio {
        std::optional<double> stored;
        double used;
    };
    // Strictly above 1 and below 10: taken as stored, also where the editor
    // offers no such ratio.
    const Ratio ratios[] = {{std::nullopt, 6}, {10, 6},     {1, 6},     {0.5, 6},   {-3, 6},
                            {1.5, 1.5},        {9.99, 9.99}, {1.01, 1.01}, {2.5, 2.5}, {16.0 / 9, 16.0 / 9},
                            {NaN, 6},          {INF, 6},    {-INF, 6}};
    // The bounds 1 and 10 themselves are excluded; absent, NaN and both infinities all give the
    // default 6.
    for (const Ratio& r : ratios) {
        core::AppState st;
        st.alarmBgRatio = r.stored;
        engine->loadBannerBackground(st);
        EXPECT_EQ(engine->bannerRatio, r.used) << r.stored.value_or(-1);
    }
    struct Position {
        std::optional<double> stored;
        double used;
    };
    // Positions are clamped to -1 through 1; absent and NaN give 0, and each infinity goes to its
    // nearer end.
    const Position positions[] = {{std::nullopt, 0}, {-3, -1},  {-1, -1}, {0.4, 0.4}, {1, 1},
                                  {2, 1},            {3, 1},    {NaN, 0}, {INF, 1},   {-INF, -1}};
    for (const Position& p : positions) {
        // -42 marks an absent value in the failure trace.
        SCOPED_TRACE(p.stored.value_or(-42));
        core::AppState st;
        st.alarmTextPosX = p.stored;
        st.alarmTextPosY = p.stored;
        engine->loadBannerBackground(st);
        EXPECT_EQ(engine->textPosX, p.used);
        EXPECT_EQ(engine->textPosY, p.used);
    }
}

TEST_F(BannerValuesTest, TheBannersNumbersAreTakenAsStoredWithinTheirBounds) {
    // Title size, outline and gap as stored, also beyond the editor's
    // controls; within +-bound, not a number as absent (automatic, none,
    // automatic). A title size of 1 or less stays as it is: automatic.
    const double SIZE = alarms::ALARM_TEXT_SIZE_BOUND, STROKE = alarms::ALARM_TEXT_STROKE_BOUND,
                 GAP = alarms::ALARM_SUB_GAP_BOUND;
    struct Case {
        std::optional<double> stored;
        double size, stroke;
        std::optional<double> gap;
    } cases[] = {
        {std::nullopt, 0, 0, std::nullopt},
        {150, 150, 150, 150},
        {70, 70, 70, 70},
        {90, 90, 90, 90},
        {30, 30, 30, 30},
        {0, 0, 0, 0},
        {-3, -3, -3, -3},
        {999, 999, 999, 999},
        {1e6, SIZE, STROKE, GAP},
        {5000, SIZE, STROKE, GAP},
        {-1e9, -SIZE, -STROKE, -GAP},
        {INF, SIZE, STROKE, GAP},
        {-INF, -SIZE, -STROKE, -GAP},
        {NaN, 0, 0, std::nullopt},
    };
    // Since 999 is kept and 5000 clamped, each bound is at least 999 and below 5000; negatives are
    // kept down to minus the bound, and NaN acts as absent for all three fields.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-42));
        core::AppState st;
        st.alarmTextSize = c.stored;
        st.alarmTextStroke = c.stored;
        st.alarmSubGap = c.stored;
        engine->loadBannerBackground(st);
        EXPECT_EQ(engine->textSize, c.size);
        EXPECT_EQ(engine->textStroke, c.stroke);
        EXPECT_EQ(engine->subGap, c.gap);
    }
}

TEST_F(BannerValuesTest, AStoredPhonePhotoIsReadScaledToTheStoredWidth) {
    // Written by another program: a 48-megapixel photo, read scaled down
    // while it is decoded rather than refused.
    touch(core::ALARM_BG_DIR() + "/alarm_bg.jpg", imagefiles::flatJpeg(8000, 6000));
    core::AppState s;
    s.alarmBgImage = "alarm_bg.jpg";
    engine->loadBannerBackground(s);
    // 8000x6000 becomes 1600x1200, both sides divided by 5, so the 4:3 shape is kept.
    EXPECT_EQ(engine->bannerImage.pixelWidth(), 1600);
    EXPECT_EQ(engine->bannerImage.pixelHeight(), 1200);
}

TEST_F(BannerValuesTest, TheImageComesOnlyFromAPlainNameOfARegularFileInTheBannerFolder) {
    const std::string dir = core::ALARM_BG_DIR();
    writeImage(dir + "/alarm_bg.jpg");
    writeImage(core::WORK_DIR() + "/x.jpg");  // beside the folder, not in it
    writeImage(dir + "/sub/y.jpg");
    // A directory named like an image, which must not be loaded.
    platform::files::createDirectories(dir + "/folder.jpg");
    makeFifo(dir + "/pipe.jpg");
    touch(dir + "/broken.jpg", "not an image");
    // A link inside the folder pointing to a regular file there.
    std::filesystem::create_symlink(dir + "/alarm_bg.jpg", dir + "/link.jpg");

    struct Case {
        std::optional<std::string> name;
        bool image;
    };
    const Case cases[] = {
        {"alarm_bg.jpg", true},
        {"link.jpg", true},  // a link to a regular file in the folder
        {std::nullopt, false},
        {"", false},
        {"missing.jpg", false},
        {"../x.jpg", false},
        {"sub/y.jpg", false},
        {dir + "/alarm_bg.jpg", false},  // a whole path is no plain name
        {".", false},
        {"..", false},
        {"folder.jpg", false},
        {"pipe.jpg", false},  // a FIFO is never opened (it would block)
        {"broken.jpg", false},
    };
    // Each load starts from a fresh AppState; a refused name must leave bannerImage null, so one
    // case's image never survives into the next.
    for (const Case& c : cases) {
        core::AppState s;
        s.alarmBgImage = c.name;
        engine->loadBannerBackground(s);
        EXPECT_EQ(!engine->bannerImage.isNull(), c.image) << c.name.value_or("(none)");
        if (c.image) {
            // Small images keep their 40x20 size; only large ones are scaled.
            EXPECT_EQ(engine->bannerImage.size(), (platform::Size{40, 20}));
        }
    }
}
