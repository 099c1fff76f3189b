// The alert at expiry: where and how its panel shows, its looping sound or
// beep, the shake (times and offsets through the panel's frames), the click
// that closes it, and a second alert replacing the first.

#include "AlarmFixture.h"

#include "alarm/AlarmBannerView.h"
#include "core/AppState.h"
#include "core/ColorText.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"
#include "support/ImageFiles.h"
#include "support/UiHarness.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

using namespace alarmtest;
using alarms::AlarmBannerView;
using alarms::AlarmPanel;
using platform::Rect;

namespace {

class AlertTest : public AlarmTest {
protected:
    // Starts a countdown that expires on the tick at 2 s and runs to it. The
    // monotonic time of presentation is kept in `shownAt`.
    void present() {
        engine->start(2);
        advance(2);
        ASSERT_TRUE(engine->shownAlertPanel());
        shownAt = testenv::clock().monotonic();
    }
    // Moves the clock to `t` seconds after the presentation.
    void at(double t) {
        const double step = shownAt + t - testenv::clock().monotonic();
        ASSERT_GE(step, -1e-9);
        advance(std::max(0.0, step));
    }
    std::shared_ptr<AlarmBannerView> banner() const {
        auto p = engine->shownAlertPanel();
        return p ? std::dynamic_pointer_cast<AlarmBannerView>(p->contentView()) : nullptr;
    }
    double offset() const { return engine->shownAlertPanel()->frame().x() - engine->alertBaseX(); }

    double shownAt = 0;
};

}  // namespace

TEST_F(AlertTest, ThePanelShowsAtTheTopCentreAboveEverythingOnEverySpace) {
    const int activations = platform::Application::shared().activationCount();
    engine->message = "  喝水  ";
    present();
    auto panel = engine->shownAlertPanel();
    const auto lay = alarms::AlarmManager::layout("喝水", 6, 0);
    EXPECT_EQ(lay.size, (platform::Size{500, 83}));
    // Centred on the visible area, its top 10 points below the visible top.
    EXPECT_TRUE(nearlyEqual(panel->frame(), Rect{720 - 250, 875 - 83 - 10, 500, 83}));
    EXPECT_EQ(engine->alertBaseX(), 470);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->styleMask(), platform::WINDOW_STYLE_BORDERLESS);
    EXPECT_EQ(panel->level(), platform::WINDOW_LEVEL_MAXIMUM);
    EXPECT_EQ(panel->level(), 2147483631);
    EXPECT_FALSE(panel->hidesOnDeactivate());
    EXPECT_FALSE(panel->isOpaque());
    EXPECT_EQ(panel->backgroundColor(), platform::Color::clear());
    EXPECT_TRUE(panel->hasShadow());
    EXPECT_FALSE(panel->isReleasedWhenClosed());
    EXPECT_EQ(panel->collectionBehavior(), 0x151u);
    EXPECT_TRUE(panel->canBecomeKey());
    EXPECT_TRUE(panel->canBecomeMain());
    EXPECT_EQ(platform::Window::orderedWindows().front(), panel);
    EXPECT_EQ(platform::Application::shared().activationCount(), activations + 1);
    // Deactivation does not hide it.
    platform::Application::shared().deactivate();
    EXPECT_TRUE(panel->isVisible());

    auto b = banner();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->frame(), (Rect{0, 0, 500, 83}));
    EXPECT_EQ(b->titleText(), "喝水");
    EXPECT_EQ(b->titleFontSize(), lay.font);
    EXPECT_EQ(b->subText(), "已计时 00:02 · 点击此框关闭并停止铃声");
}

TEST_F(AlertTest, TheBannerTakesTheEngineValuesAsTheyAreAtExpiry) {
    const platform::Image img = platform::Image::draw({30, 30}, [](platform::DrawContext&) {});
    engine->bannerRatio = 3;
    engine->textSize = 40;
    engine->textColor = platform::Color(0, 0, 1);
    engine->textStroke = 2;
    engine->textStrokeColor = platform::Color(1, 1, 0);
    engine->textFontName = "DejaVu Serif";
    engine->textPosX = -1;
    engine->textPosY = 0.5;
    engine->subGap = 4;
    engine->subColor = platform::Color(0, 1, 1);
    engine->bannerImage = img;
    engine->bannerColor = platform::Color(0.3, 0.3, 0.3);
    engine->bannerCrop = std::vector<double>{0, 0, 1, 1};
    engine->bannerMode = 1;
    present();
    auto b = banner();
    ASSERT_TRUE(b);
    const auto lay = alarms::AlarmManager::layout("", 3, 40);
    EXPECT_EQ(engine->shownAlertPanel()->frame().size, lay.size);
    EXPECT_EQ(b->titleFontSize(), lay.font);
    EXPECT_EQ(b->titleColor(), platform::Color(0, 0, 1));
    EXPECT_EQ(b->strokeW(), 2);
    EXPECT_EQ(b->strokeColor(), platform::Color(1, 1, 0));
    EXPECT_EQ(b->titleFontName(), "DejaVu Serif");
    EXPECT_EQ(b->posX(), -1);
    EXPECT_EQ(b->posY(), 0.5);
    EXPECT_EQ(b->subGapOverride(), 4);
    EXPECT_EQ(b->subColorOverride(), platform::Color(0, 1, 1));
    EXPECT_FALSE(b->bgImage().isNull());
    EXPECT_EQ(b->bgColor(), platform::Color(0.3, 0.3, 0.3));
    EXPECT_EQ(b->bgMode(), 1);
    // Later changes do not reach a shown banner.
    engine->textColor = platform::Color(1, 0, 0);
    engine->message = "changed";
    EXPECT_EQ(b->titleColor(), platform::Color(0, 0, 1));
    EXPECT_EQ(b->titleText(), "⏰ 时间已经到了");
}

TEST_F(AlertTest, NumbersInTheStateFileBuildTheBannerAsStoredWithinTheBounds) {
    // Another program wrote one number into the state file (or, for what JSON
    // cannot hold, into the state in memory); the banner of the next alarm
    // takes it by the engine's rules: the ratio when strictly between 1 and
    // 10, title size, outline and gap as stored within their bounds, the
    // position within -1...1.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double INF = std::numeric_limits<double>::infinity();
    using Read = std::function<double(const AlarmBannerView&)>;
    const Read stroke = [](const AlarmBannerView& b) { return b.strokeW(); };
    const Read gap = [](const AlarmBannerView& b) { return b.subGapOverride().value_or(-1); };  // -1: automatic
    const Read posX = [](const AlarmBannerView& b) { return b.posX(); };
    const Read posY = [](const AlarmBannerView& b) { return b.posY(); };
    const Read ratio = [this](const AlarmBannerView&) { return engine->bannerRatio; };
    const Read size = [this](const AlarmBannerView&) { return engine->textSize; };
    const double SIZE_BOUND = alarms::ALARM_TEXT_SIZE_BOUND, STROKE_BOUND = alarms::ALARM_TEXT_STROKE_BOUND,
                 GAP_BOUND = alarms::ALARM_SUB_GAP_BOUND;
    using Field = std::optional<double> core::AppState::*;
    const Field STROKE = &core::AppState::alarmTextStroke, SIZE = &core::AppState::alarmTextSize,
                GAP = &core::AppState::alarmSubGap, RATIO = &core::AppState::alarmBgRatio,
                POS_X = &core::AppState::alarmTextPosX, POS_Y = &core::AppState::alarmTextPosY;
    struct Case {
        const char* key;
        Field field;
        const char* literal;  // in the file; null: set in memory
        double stored;
        Read used;
        double expected;
    } cases[] = {
        // As stored: beyond the editor's controls, not beyond the bounds.
        {"alarmBgRatio", RATIO, "1.5", 1.5, ratio, 1.5},
        {"alarmBgRatio", RATIO, "1.2", 1.2, ratio, 1.2},
        {"alarmBgRatio", RATIO, "7.5", 7.5, ratio, 7.5},
        {"alarmTextSize", SIZE, "150", 150, size, 150},
        {"alarmTextSize", SIZE, "0", 0, size, 0},  // automatic
        {"alarmTextStroke", STROKE, "70", 70, stroke, 70},
        {"alarmSubGap", GAP, "90", 90, gap, 90},
        // The ratio's rule and the position's range.
        {"alarmBgRatio", RATIO, "10", 10, ratio, 6},
        {"alarmBgRatio", RATIO, "1", 1, ratio, 6},
        {"alarmBgRatio", RATIO, "5000", 5000, ratio, 6},
        {"alarmTextPosX", POS_X, "3", 3, posX, 1},
        {"alarmTextPosX", POS_X, "1e6", 1e6, posX, 1},
        {"alarmTextPosY", POS_Y, "-1e9", -1e9, posY, -1},
        // At the bounds (the banner takes a negative outline or gap as 0).
        {"alarmTextStroke", STROKE, "1e6", 1e6, stroke, STROKE_BOUND},
        {"alarmTextStroke", STROKE, "5000", 5000, stroke, STROKE_BOUND},
        {"alarmTextStroke", STROKE, "-1e9", -1e9, stroke, 0},
        {"alarmTextSize", SIZE, "1e6", 1e6, size, SIZE_BOUND},
        {"alarmTextSize", SIZE, "-1e9", -1e9, size, -SIZE_BOUND},  // automatic
        {"alarmSubGap", GAP, "1e6", 1e6, gap, GAP_BOUND},
        {"alarmSubGap", GAP, "-1e9", -1e9, gap, 0},
        // Not numbers, not finite.
        {"alarmBgRatio", RATIO, nullptr, NaN, ratio, 6},
        {"alarmBgRatio", RATIO, nullptr, INF, ratio, 6},
        {"alarmTextSize", SIZE, nullptr, NaN, size, 0},  // automatic
        {"alarmTextSize", SIZE, nullptr, INF, size, SIZE_BOUND},
        {"alarmTextStroke", STROKE, nullptr, NaN, stroke, 0},
        {"alarmTextStroke", STROKE, nullptr, INF, stroke, STROKE_BOUND},
        {"alarmTextStroke", STROKE, nullptr, -INF, stroke, 0},
        {"alarmSubGap", GAP, nullptr, NaN, gap, -1},  // automatic
        {"alarmSubGap", GAP, nullptr, INF, gap, GAP_BOUND},
        {"alarmSubGap", GAP, nullptr, -INF, gap, 0},
        {"alarmTextPosX", POS_X, nullptr, NaN, posX, 0},
        {"alarmTextPosY", POS_Y, nullptr, INF, posY, 1},
    };
    ASSERT_TRUE(platform::files::createDirectories(core::WORK_DIR()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.literal ? c.literal : std::to_string(c.stored)));
        engine->dismissAlert();
        core::AppState().save();
        std::string text = *platform::files::read(core::STATE_PATH());
        core::AppState state;
        if (c.literal) {
            text.insert(1, "\"" + std::string(c.key) + "\":" + c.literal + ",");
            ASSERT_TRUE(platform::files::writeAtomic(core::STATE_PATH(), text));
            state.reload();
            ASSERT_EQ(state.*c.field, c.stored);  // the file was taken
        } else {
            state.*c.field = c.stored;
        }

        engine->loadBannerBackground(state);
        present();
        auto b = banner();
        ASSERT_TRUE(b);
        EXPECT_EQ(c.used(*b), c.expected);
        // The box and title size laid out for the engine's numbers.
        const auto lay = alarms::AlarmManager::layout("", engine->bannerRatio, engine->textSize);
        EXPECT_EQ(engine->shownAlertPanel()->frame().size, lay.size);
        EXPECT_EQ(b->titleFontSize(), std::max(8.0, lay.font));
        // Nothing that is not a number reaches the banner.
        for (double v : {engine->bannerRatio, engine->textSize, engine->textStroke, engine->textPosX,
                         engine->textPosY, engine->subGap.value_or(0), b->strokeW(), b->titleFontSize(), b->posX(),
                         b->posY(), b->lineGap(), lay.size.width, lay.size.height})
            EXPECT_TRUE(std::isfinite(v)) << v;
        // Drawn at a cost of the banner's pixels, whatever the outline.
        uitest::host(*b);
        const std::uint64_t before = platform::textOutlinePixelCount();
        EXPECT_FALSE(b->snapshot().isNull());
        const std::uint64_t work = platform::textOutlinePixelCount() - before;
        EXPECT_LE(work, std::uint64_t(4 * lay.size.width * lay.size.height));
        if (b->strokeW() > alarms::BANNER_STROKE_MIN) {
            EXPECT_GT(work, 0u);
        }
        // The file keeps its value until the user applies in the editor.
        EXPECT_EQ(*platform::files::read(core::STATE_PATH()), text);
    }
}

TEST_F(AlertTest, ACutShortStoredImageLeavesTheBannerItsColour) {
    const std::string jpeg = imagefiles::jpegBytes(640, 480);
    const std::string arithmetic = imagefiles::jpegBytes(640, 480, imagefiles::JpegCoding::Arithmetic);
    struct Case {
        std::string what;
        std::string bytes;
        bool image;
    } cases[] = {
        {"whole", jpeg, true},
        {"cut short", jpeg.substr(0, jpeg.size() * 2 / 3), false},
        {"arithmetic coded, cut short", arithmetic.substr(0, arithmetic.size() * 9 / 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->dismissAlert();
        touch(core::ALARM_BG_DIR() + "/alarm_bg.jpg", c.bytes);
        core::AppState state;
        state.alarmBgImage = "alarm_bg.jpg";
        state.alarmBgColorHex = "#2E5299";
        engine->loadBannerBackground(state);
        EXPECT_EQ(engine->bannerImage.isNull(), !c.image);
        present();
        auto b = banner();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->bgImage().isNull(), !c.image);
        EXPECT_EQ(core::hexString(b->bgColor()), "#2E5299");
    }
}

TEST_F(AlertTest, AStateWithRatioOnePointFiveShowsABannerOneAndAHalfTimesAsWideAsHigh) {
    core::AppState state;
    state.alarmBgRatio = 1.5;
    engine->loadBannerBackground(state);
    present();
    EXPECT_EQ(engine->shownAlertPanel()->frame().size, (platform::Size{450, 300}));
}

TEST_F(AlertTest, WithoutAScreenThePanelGoesOnA1440By900Area) {
    platform::Screen::setScreensForTesting(std::vector<platform::Screen>{});
    present();
    EXPECT_TRUE(nearlyEqual(engine->shownAlertPanel()->frame(), Rect{720 - 250, 900 - 83 - 10, 500, 83}));
}

TEST_F(AlertTest, TheSoundLoopsAtTheVolumeOrTheBeepSoundsOrNothingAtSilence) {
    struct Case {
        float volume;
        std::string sound;  // a system sound name; "" chooses a missing file
        int plays;
        float played;
        int beeps;
    };
    const Case cases[] = {
        {0.5f, "Glass", 1, 0.5f, 0}, {0.002f, "Glass", 1, 0.002f, 0}, {3, "Glass", 1, 1, 0},
        {0.001f, "Glass", 0, 0, 0},  {0, "Glass", 0, 0, 0},           {-1, "Glass", 0, 0, 0},
        {0.5f, "Nope", 0, 0, 1},     {0.5f, "", 0, 0, 1},             {0, "Nope", 0, 0, 0},
    };
    auto& app = platform::Application::shared();
    for (const Case& c : cases) {
        engine->dismissAlert();
        sounds->plays.clear();
        app.resetBeepCount();
        engine->volume = c.volume;
        engine->soundName = c.sound;
        engine->selectedURL.reset();
        if (c.sound.empty()) engine->selectedURL = core::ALARM_DIR() + "/missing.mp3";
        present();
        ASSERT_EQ(int(sounds->plays.size()), c.plays) << c.volume << " " << c.sound;
        if (c.plays) {
            EXPECT_TRUE(sounds->plays[0].loops);
            EXPECT_FLOAT_EQ(sounds->plays[0].volume, c.played);
            EXPECT_TRUE(engine->isAlertSounding());
        }
        EXPECT_EQ(app.beepCount(), c.beeps) << c.volume << " " << c.sound;
        EXPECT_TRUE(banner());  // the banner shows either way
    }
}

TEST_F(AlertTest, OneClickClosesTheAlertAndSilencesTheSound) {
    present();
    auto panel = engine->shownAlertPanel();
    auto b = banner();
    ASSERT_EQ(sounds->playingCount(), 1);
    uitest::click(*b, {b->bounds().width() / 2, b->bounds().height() / 2});
    EXPECT_FALSE(engine->shownAlertPanel());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(sounds->playingCount(), 0);
    EXPECT_FALSE(engine->isAlertSounding());
    // Clicked within the first 5 s: the delayed start finds no alert.
    at(20);
    EXPECT_FALSE(engine->isShaking());
    EXPECT_EQ(sounds->plays.size(), 1u);
}

TEST_F(AlertTest, AClickOnTheIconClosesItToo) {
    present();
    auto b = banner();
    ASSERT_TRUE(b->showIcon());
    uitest::click(*b, {20 + b->iconSide() / 2, b->bounds().height() / 2});
    EXPECT_FALSE(engine->shownAlertPanel());
}

TEST_F(AlertTest, ItShakesFiveSecondsAfterShowingThenEveryTwoPointSix) {
    present();
    const double base = engine->alertBaseX();
    at(4.99);
    EXPECT_EQ(offset(), 0);
    EXPECT_FALSE(engine->isShaking());

    // The steps of one shake: time after the shake began, offset in points.
    struct Step {
        double t, offset;
    };
    const Step steps[] = {{0, 0},          {0.075, 23.60},  {0.2, -19.12}, {0.35, 15.23},
                          {0.425, 0},      {0.5, -10.66},   {0.625, 6.62}, {0.85, 0}};
    for (double start : {5.0, 7.6, 10.2, 12.8}) {
        for (const Step& s : steps) {
            at(start + s.t);
            EXPECT_NEAR(offset(), s.offset, 0.005) << start << " + " << s.t;
        }
        at(start + 0.87);
        EXPECT_EQ(engine->shownAlertPanel()->frame().x(), base) << start;  // exactly back
        EXPECT_TRUE(engine->isShaking());
        at(start + 2.59);
        EXPECT_EQ(offset(), 0) << "still between shakes " << start;
    }
    // The panel only moves sideways.
    EXPECT_EQ(engine->shownAlertPanel()->frame().y(), 875 - 83 - 10);
}

TEST_F(AlertTest, EveryMoveOfAShakeIsOneTwentyFifthOfASecondApart) {
    present();
    at(5);
    std::vector<double> seen;
    for (int i = 1; i <= 34; ++i) {
        at(5 + i * 0.025 - 0.001);
        const double before = offset();
        at(5 + i * 0.025);
        seen.push_back(offset());
        EXPECT_NE(offset(), before) << i;  // moved exactly at its time
    }
    // Three swings, the first to the right, each peak smaller than the last
    // and on the other side.
    const int peaks[] = {3, 8, 14, 20, 25, 30};
    EXPECT_GT(seen[2], 20);
    for (int k = 1; k < 6; ++k) {
        const double prev = seen[peaks[k - 1] - 1], cur = seen[peaks[k] - 1];
        EXPECT_LT(std::abs(cur), std::abs(prev)) << peaks[k];
        EXPECT_LT(cur * prev, 0) << peaks[k];
    }
}

TEST_F(AlertTest, StoppingOrRestartingTheCountdownLeavesTheAlertAlone) {
    present();
    auto panel = engine->shownAlertPanel();
    engine->start(100);
    engine->pause();
    engine->stop();
    EXPECT_EQ(engine->shownAlertPanel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(engine->isAlertSounding());
    at(5.075);
    EXPECT_TRUE(engine->isShaking());
    engine->stop();
    EXPECT_TRUE(engine->isShaking());
    EXPECT_NEAR(offset(), 23.60, 0.005);
}

TEST_F(AlertTest, DismissingMidShakeLeavesThePendingMovesNothingToDo) {
    present();
    at(5.1);
    auto panel = engine->shownAlertPanel();
    const Rect shaken = panel->frame();
    engine->dismissAlert();
    EXPECT_FALSE(engine->isShaking());
    at(30);  // the rest of the moves and the return run and find no panel
    EXPECT_EQ(panel->frame(), shaken);
    EXPECT_FALSE(panel->isVisible());
    engine->dismissAlert();  // nothing shown: nothing happens
    EXPECT_EQ(testenv::clock().activeTimers(), 0u);
}

TEST_F(AlertTest, ASecondAlertReplacesTheFirst) {
    present();
    auto first = engine->shownAlertPanel();
    const double firstAt = shownAt;
    engine->message = "第二个";
    present();  // two seconds later, within the first one's 5 s
    auto second = engine->shownAlertPanel();
    ASSERT_NE(first, second);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(banner()->titleText(), "第二个");
    EXPECT_EQ(sounds->plays.size(), 2u);
    EXPECT_EQ(sounds->playingCount(), 1);  // the first sound stopped

    // The first alert's delayed start shakes the second one early ...
    const double gap = shownAt - firstAt;
    ASSERT_NEAR(gap, 2, 1e-9);
    at(5 - gap + 0.075);
    EXPECT_TRUE(engine->isShaking());
    EXPECT_NEAR(offset(), 23.60, 0.005);
    // ... and the second's own start replaces that timer: one shake timer runs.
    at(5 + 0.9);
    EXPECT_EQ(testenv::clock().activeTimers(), 1u);
    EXPECT_EQ(offset(), 0);
    at(5 + 2.6 + 0.075);
    EXPECT_NEAR(offset(), 23.60, 0.005);
    // The first panel never moved again.
    EXPECT_FALSE(first->isVisible());
}
