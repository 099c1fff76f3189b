// The restart countdown through the panel's own buttons: begin, pause,
// resume and stop, with the state file and the notifications after each
// step, and what the buttons, texts and the calendar's marquee show.

#include "PanelFixture.h"

#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

using cdtest::iso;
using cdtest::local;
using controls::MonthCalendarView;
using panel::PopoverView;
using platform::nearlyEqual;
using Mode = MonthCalendarView::MarqueeMode;

namespace {

const double COL_W = (820.0 - 60) / 3;
const double COL2_X = 16 + 2 * (COL_W + 14);

class Countdown : public cdtest::PanelTest {
protected:
    // The start button shows exactly this symbol and title.
    void expectStartTitle(const std::string& title, const std::string& symbol) {
        platform::Button reference;
        PopoverView::setIconTitle(reference, title, symbol);
        const platform::Button& b = *panel().startBtn;
        EXPECT_EQ(b.image().pngData(), reference.image().pngData()) << "expected " << title;
        EXPECT_EQ(b.imagePosition(), platform::ImagePosition::ImageOnly);
        EXPECT_EQ(b.imageScaling(), platform::ImageScaling::None);
        EXPECT_EQ(b.title(), "");
        EXPECT_TRUE(b.attributedTitle().isEmpty());
    }
    void expectIdleButtons() {
        auto& p = panel();
        expectStartTitle("开始", "play.fill");
        EXPECT_EQ(p.startBtn->bezelColor(), PopoverView::CDColor::go());
        EXPECT_TRUE(nearlyEqual(p.startBtn->frame().width(), COL_W));
        EXPECT_TRUE(p.stopBtn->isHidden());
        EXPECT_EQ(p.pickHintLabel->stringValue(), "点日历选重启日，点「开始」启动倒计时");
    }
    void expectActiveButtons(bool paused) {
        auto& p = panel();
        if (paused)
            expectStartTitle("继续", "play.fill");
        else
            expectStartTitle("暂停", "pause.fill");
        EXPECT_EQ(p.startBtn->bezelColor(), PopoverView::CDColor::pause());
        EXPECT_TRUE(nearlyEqual(p.startBtn->frame().width(), COL_W - 40));
        EXPECT_FALSE(p.stopBtn->isHidden());
        EXPECT_TRUE(nearlyEqual(p.stopBtn->frame().x(), COL2_X + COL_W - 30));
        EXPECT_EQ(p.stopBtn->frame().y(), p.startBtn->frame().y());
    }
    std::string statusTitle() { return delegate->statusItem->button()->attributedTitle().string(); }
};

}  // namespace

TEST_F(Countdown, BeginPauseResumeStopThroughTheButtons) {
    // The check script left an end of the plan and a blocked restart behind.
    writeState([](core::AppState& s) {
        s.scheduleEnd = "2027-01-10T04:00:00Z";
        s.lastRestartBlockedReason = "Keynote 未保存";
    });
    launchAndOpen();
    auto& p = panel();
    expectIdleButtons();
    EXPECT_EQ(p.midDateLabel->stringValue(), "2027/01/15");
    EXPECT_EQ(p.statLabel->stringValue(), "未启动");
    EXPECT_EQ(p.topHint->stringValue(), "默认当天开始 · 点击「开始」启动自动重启");
    EXPECT_EQ(calendar().marqueeMode, Mode::off);
    EXPECT_FALSE(calendar().hasTicker());

    // --- Begin, with nothing picked and no start day stored.
    click(*p.startBtn);
    core::AppState s = saved();
    EXPECT_EQ(s.scheduleStart, iso(local(2027, 1, 15)));
    EXPECT_EQ(s.scheduleEnd, std::nullopt);
    EXPECT_EQ(s.restartHour, 14);          // the time of the begin, seconds dropped
    EXPECT_EQ(s.restartMinute, 37);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.lastRestartBlockedReason, std::nullopt);
    // 14:37 today has passed: the first restart is an interval later.
    EXPECT_EQ(s.nextRestartTarget, iso(local(2027, 1, 29, 14, 37)));
    EXPECT_EQ(s.countdownActive, true);
    EXPECT_EQ(s.countdownPaused, false);
    EXPECT_EQ(s.countdownFrom, iso(local(2027, 1, 15)));
    EXPECT_EQ(s.countdownAnchor, iso(local(2027, 1, 15, 14, 37, 52)));
    EXPECT_EQ(s.countdownElapsed, 0.0);
    // The restart agent is written and loaded.
    EXPECT_TRUE(platform::files::exists(core::restartAgentPlistPath()));
    ASSERT_EQ(commandLines.size(), 1u);
    EXPECT_NE(commandLines[0].find("launchctl bootstrap"), std::string::npos);
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].title, "✅ 已启动");
    EXPECT_EQ(notes()[0].body, "2027/01/15 开始监测 · 每次重启 01/29 14:37");
    expectActiveButtons(false);
    EXPECT_EQ(p.pickHintLabel->stringValue(), "倒计时运行中 · 跑马灯逐日跑向 01/29");
    EXPECT_EQ(p.statLabel->stringValue(), "距重启 13 天");
    EXPECT_EQ(p.topHint->stringValue(), "已启动 · 2027/01/15 开始监测 · 01/29 14:37 自动重启");
    // The light runs from today to the restart day.
    EXPECT_EQ(calendar().marqueeMode, Mode::running);
    ASSERT_EQ(calendar().marqueeCells().size(), 15u);
    EXPECT_EQ(calendar().marqueeCells().front()->date, local(2027, 1, 15));
    EXPECT_EQ(calendar().marqueeCells().back()->date, local(2027, 1, 29));
    EXPECT_TRUE(calendar().hasTicker());

    // --- Pause after 10 s: the running time is gathered.
    testenv::clock().advance(10);
    EXPECT_EQ(calendar().litCell()->idx, 12);   // 10 / 0.8 = 12.5 steps
    click(*p.startBtn);
    s = saved();
    EXPECT_EQ(s.countdownPaused, true);
    EXPECT_NEAR(s.countdownElapsed.value_or(-1), 10.0, 1e-3);
    EXPECT_EQ(s.countdownAnchor, iso(local(2027, 1, 15, 14, 38, 2)));
    EXPECT_EQ(s.countdownActive, true);
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[1].title, "⏸ 倒计时已暂停");
    EXPECT_EQ(notes()[1].body, "跑马灯停在当前日期原地呼吸，点「继续」恢复");
    expectActiveButtons(true);
    EXPECT_EQ(p.pickHintLabel->stringValue(), "倒计时已暂停 · 跑马灯停在当天呼吸，点「继续」恢复");
    EXPECT_EQ(calendar().marqueeMode, Mode::paused);
    testenv::clock().advance(30);
    EXPECT_EQ(calendar().litCell()->idx, 12);   // stays while paused
    EXPECT_TRUE(calendar().hasTicker());        // and breathes

    // --- Resume: the anchor moves to now, the gathered time stays.
    click(*p.startBtn);
    s = saved();
    EXPECT_EQ(s.countdownPaused, false);
    EXPECT_NEAR(s.countdownElapsed.value_or(-1), 10.0, 1e-3);
    EXPECT_EQ(s.countdownAnchor, iso(local(2027, 1, 15, 14, 38, 32)));
    ASSERT_EQ(notes().size(), 3u);
    EXPECT_EQ(notes()[2].title, "▶️ 倒计时继续");
    EXPECT_EQ(notes()[2].body, "跑马灯从当前日期继续往重启日跑");
    expectActiveButtons(false);
    EXPECT_EQ(calendar().marqueeMode, Mode::running);
    testenv::clock().advance(1.0);
    EXPECT_EQ(calendar().litCell()->idx, 13);   // 11 s of running time

    // --- Stop: the countdown is cleared, the plan stays.
    const std::string target = *s.nextRestartTarget;
    click(*p.stopBtn);
    s = saved();
    EXPECT_EQ(s.countdownActive, false);
    EXPECT_EQ(s.countdownPaused, false);
    EXPECT_EQ(s.countdownFrom, std::nullopt);
    EXPECT_EQ(s.countdownAnchor, std::nullopt);
    EXPECT_EQ(s.countdownElapsed, 0.0);
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.scheduleStart, iso(local(2027, 1, 15)));
    EXPECT_EQ(s.nextRestartTarget, target);
    EXPECT_TRUE(platform::files::exists(core::restartAgentPlistPath()));
    EXPECT_EQ(commandLines.size(), 1u);   // the agent is not touched
    ASSERT_EQ(notes().size(), 4u);
    EXPECT_EQ(notes()[3].title, "⏹ 倒计时已停止");
    EXPECT_EQ(notes()[3].body, "跑马灯与蓝色高亮已全部清除；重启计划仍保留，可再点「开始」");
    expectIdleButtons();
    EXPECT_EQ(calendar().marqueeMode, Mode::off);
    EXPECT_TRUE(calendar().marqueeCells().empty());
    EXPECT_FALSE(calendar().hasTicker());
    for (const auto& c : calendar().dayCells()) EXPECT_EQ(c->view->backgroundColor(), c->baseBG);
    // Every notification is a fresh one with the default sound.
    EXPECT_NE(notes()[0].identifier, notes()[3].identifier);
    EXPECT_TRUE(notes()[3].defaultSound);
    // Closed, the status item shows the time left of the plan.
    delegate->controller->popover()->close();
    EXPECT_EQ(statusTitle(), "13天");
}

TEST_F(Countdown, TheBeginsStartDayAndRestartTime) {
    struct Case {
        const char* what;
        std::optional<double> stored;   // scheduleStart in the file
        std::optional<double> picked;   // a day clicked on the calendar
        double start;
        int hour, minute;
    } cases[] = {
        {"nothing picked or stored", std::nullopt, std::nullopt, local(2027, 1, 15), 14, 37},
        {"stored three days ago", local(2027, 1, 12), std::nullopt, local(2027, 1, 15), 9, 30},
        {"stored in the future", local(2027, 1, 20), std::nullopt, local(2027, 1, 20), 9, 30},
        {"a day picked", local(2027, 1, 12), local(2027, 1, 22), local(2027, 1, 22), 9, 30},
        {"today picked", std::nullopt, local(2027, 1, 15), local(2027, 1, 15), 9, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeState([&](core::AppState& s) {
            s = core::AppState{};
            s.restartHour = 9;
            s.restartMinute = 30;
            if (c.stored) s.scheduleStart = iso(*c.stored);
        });
        launchAndOpen();
        if (c.picked) {
            clickDay(*c.picked);
            EXPECT_EQ(panel().tempSelectedDate, c.picked);
        }
        click(*panel().startBtn);
        const core::AppState s = saved();
        EXPECT_EQ(s.scheduleStart, iso(c.start));
        EXPECT_EQ(s.restartHour, c.hour);
        EXPECT_EQ(s.restartMinute, c.minute);
        EXPECT_EQ(s.countdownFrom, iso(local(2027, 1, 15)));   // the day of the begin, always
        // The pick is used up; the rebuilt calendar highlights the start day.
        EXPECT_FALSE(panel().tempSelectedDate.has_value());
        EXPECT_EQ(calendar().highlightDate(), std::optional<double>(c.start));
        EXPECT_EQ(panel().midDateLabel->stringValue(),
                  platform::dates::Calendar::current().formatYearMonthDay(c.start));
        apptest::dispose(delegate);
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
        commandLines.clear();
    }
}

TEST_F(Countdown, PauseAddsOnlyRunningTimeFromAReadableAnchorInThePast) {
    struct Case {
        const char* what;
        std::optional<std::string> anchor;
        double expected;
    } cases[] = {
        {"anchor 20 s ago", iso(local(2027, 1, 15, 14, 37, 32)), 25},
        {"no anchor", std::nullopt, 5},
        {"unparsable anchor", std::string("yesterday"), 5},
        {"anchor in the future (clock set back)", iso(local(2027, 1, 16)), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeState([&](core::AppState& s) {
            s = core::AppState{};
            s.enabled = true;
            s.countdownActive = true;
            s.countdownPaused = false;
            s.countdownElapsed = 5.0;
            s.countdownAnchor = c.anchor;
        });
        launchAndOpen();
        expectActiveButtons(false);
        click(*panel().startBtn);
        const core::AppState s = saved();
        EXPECT_EQ(s.countdownElapsed, c.expected);
        EXPECT_EQ(s.countdownAnchor, iso(platform::now()));
        EXPECT_EQ(s.countdownPaused, true);
        apptest::dispose(delegate);
        delegate = std::make_shared<app::AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
    }
}

TEST_F(Countdown, APickWhileRunningMovesOnlyTheMarqueesEnd) {
    launchAndOpen();
    click(*panel().startBtn);
    const std::string file = apptest::readFile(core::STATE_PATH());
    const size_t notesBefore = notes().size();
    clickDay(local(2027, 1, 20));
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), file);   // nothing saved
    EXPECT_EQ(notes().size(), notesBefore);
    EXPECT_EQ(panel().midDateLabel->stringValue(), "2027/01/20");
    EXPECT_EQ(calendar().highlightDate(), std::optional<double>(local(2027, 1, 20)));
    EXPECT_EQ(calendar().marqueeCells().back()->date, local(2027, 1, 20));
    EXPECT_EQ(calendar().marqueeMode, Mode::running);
    expectActiveButtons(false);
    // The start button still pauses.
    click(*panel().startBtn);
    EXPECT_EQ(saved().countdownPaused, true);
    EXPECT_EQ(saved().scheduleStart, iso(local(2027, 1, 15)));
}

TEST_F(Countdown, WithoutAnyDayTheHintNamesTheRestartDayAndTheRangeIsToday) {
    // The plan is on without countdown fields: it counts as a running countdown.
    writeState([](core::AppState& s) { s.enabled = true; });
    launchAndOpen();
    EXPECT_EQ(panel().pickHintLabel->stringValue(), "倒计时运行中 · 跑马灯逐日跑向 重启日");
    ASSERT_EQ(calendar().marqueeCells().size(), 1u);
    EXPECT_EQ(calendar().marqueeCells()[0]->date, local(2027, 1, 15));
    EXPECT_FALSE(calendar().hasTicker());   // one cell: lit, no timer
    EXPECT_EQ(calendar().litCell(), calendar().marqueeCells()[0]);
    EXPECT_EQ(panel().statLabel->stringValue(), "未启动");
}

TEST_F(Countdown, TimeLeftIsWrittenInDaysHoursOrMinutes) {
    struct Case {
        bool enabled;
        std::optional<double> inSeconds;   // target from now
        const char* text;
    } cases[] = {
        {false, 3 * 86400.0, "未启动"},
        {true, std::nullopt, "未启动"},
        {true, 30, "距重启 0 分"},
        {true, 90, "距重启 1 分"},
        {true, 2 * 3600 + 59 * 60, "距重启 2 小时"},
        {true, 25 * 3600, "距重启 1 天"},
        {true, 0, "即将重启"},
        {true, -600, "即将重启"},
    };
    launchAndOpen();
    for (const Case& c : cases) {
        core::AppState& s = delegate->controller->state;
        s.enabled = c.enabled;
        s.nextRestartTarget.reset();
        if (c.inSeconds) s.nextRestartTarget = iso(platform::now() + *c.inSeconds);
        EXPECT_EQ(panel().daysUntilRestartDesc(), c.text) << c.text;
        panel().updateHint();
        EXPECT_EQ(panel().statLabel->stringValue(), c.text);
    }
    delegate->controller->state.nextRestartTarget = "not an instant";
    EXPECT_EQ(panel().daysUntilRestartDesc(), "未启动");
}

TEST_F(Countdown, ReturnPressesTheStartButton) {
    launchAndOpen();
    ASSERT_TRUE(platform::performKeyEquivalent(panel(), "\r"));
    EXPECT_EQ(saved().countdownActive, true);
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].title, "✅ 已启动");
}

TEST_F(Countdown, TheMarqueeTimerRunsOnlyWhileThePopoverIsOpen) {
    writeState([](core::AppState& s) {
        s.enabled = true;
        s.scheduleStart = iso(local(2027, 1, 15));
        s.nextRestartTarget = iso(local(2027, 1, 25, 12, 0));
        s.countdownActive = true;
        s.countdownFrom = iso(local(2027, 1, 15));
        s.countdownAnchor = iso(platform::now());
    });
    launchAndOpen();
    const size_t open = testenv::clock().activeTimers();
    ASSERT_TRUE(calendar().hasTicker());
    delegate->controller->popover()->close();
    EXPECT_FALSE(calendar().hasTicker());
    testenv::clock().advance(1);   // past the click guard of the close
    EXPECT_EQ(testenv::clock().activeTimers(), open - 1);
    // Reopened: a new calendar, ticking again.
    delegate->statusItem->button()->mouseDown(platform::MouseEvent{});
    ASSERT_TRUE(delegate->controller->popover()->isShown());
    EXPECT_TRUE(calendar().hasTicker());
    EXPECT_EQ(testenv::clock().activeTimers(), open);
}

TEST_F(Countdown, TheCalendarHangsFromItsLineAndTheButtonsSitOnTheMonitorsBottom) {
    launchAndOpen();
    auto& p = panel();
    auto monitor = delegate->controller->systemMonitor();
    // The layout pass moved everything by the same amount: measure from the
    // column header, which sits at 930 in build coordinates.
    const double dy = p.statLabel->frame().y() - (930 + 2);
    EXPECT_TRUE(nearlyEqual(calendar().frame().maxY() - dy, 1000 - 142));
    EXPECT_TRUE(nearlyEqual(calendar().frame().x(), COL2_X));
    EXPECT_TRUE(nearlyEqual(p.startBtn->frame().y(), monitor->frame().y()));
    EXPECT_TRUE(nearlyEqual(p.stopBtn->frame().y(), monitor->frame().y()));
    // The calendar fills the column down to 10 points above the buttons.
    EXPECT_TRUE(nearlyEqual(calendar().frame().minY(), p.startBtn->frame().maxY() + 10));
    EXPECT_TRUE(nearlyEqual(calendar().frame().width(), COL_W));
}

// The calendar reaches down to 10 points above the 30-point buttons; with
// little room it still gets 160 points (and then reaches below that line).
TEST(CountdownColumn, ACalendarWithLittleRoomStillGetsOneHundredSixtyPoints) {
    struct Case {
        double top, buttonsY, height;
    } cases[] = {
        {858, 400, 418},   // plenty of room
        {858, 658, 160},   // exactly 160 left
        {858, 700, 160},   // 118 left
        {858, 900, 160},   // the buttons above the calendar's top
    };
    for (const Case& c : cases)
        EXPECT_TRUE(nearlyEqual(PopoverView::calendarFillHeight(c.top, c.buttonsY), c.height))
            << c.buttonsY << " " << PopoverView::calendarFillHeight(c.top, c.buttonsY);
}
