// The alarm section in the real panel, driven through its controls: start,
// the label running down, pause, resume, stop, the dial, the volume, the
// sound pop-up and the message, with the engine and the state file checked
// after each step.

#include "PanelFixture.h"

#include "alarm/AlarmBackgroundWindow.h"
#include "platform/ui/Symbols.h"

using paneltest::buttonTitled;
using paneltest::clickCentre;
using paneltest::dialPoint;
using paneltest::PanelTest;
using paneltest::pressReturn;
using paneltest::typeInto;
using platform::SystemColor;

namespace {

platform::Color color(SystemColor c) { return platform::systemColor(c); }

class AlarmControls : public PanelTest {
protected:
    // What the section shows, in one line, to compare with a row of the
    // state table.
    struct Shown {
        std::string label;
        SystemColor labelColor;
        bool dialEnabled;
        std::string start;
        bool startEnabled;
        double startAlpha;
        std::string pause;
        bool pauseEnabled;
        bool stopEnabled;
        double stopAlpha;
    };
    void expectShown(const Shown& s) {
        auto& p = *panel;
        EXPECT_EQ(p.alarmCountdown->stringValue(), s.label);
        EXPECT_EQ(p.alarmCountdown->textColor(), color(s.labelColor));
        EXPECT_EQ(p.alarmDial->isEnabled(), s.dialEnabled);
        EXPECT_EQ(paneltest::buttonText(*p.alarmStartBtn), s.start);
        EXPECT_EQ(p.alarmStartBtn->isEnabled(), s.startEnabled);
        EXPECT_EQ(p.alarmStartBtn->alpha(), s.startAlpha);
        EXPECT_EQ(p.alarmPauseBtn->title(), s.pause);
        EXPECT_EQ(p.alarmPauseBtn->isEnabled(), s.pauseEnabled);
        EXPECT_EQ(p.alarmStopBtn->isEnabled(), s.stopEnabled);
        EXPECT_EQ(p.alarmStopBtn->alpha(), s.stopAlpha);
    }
    void expectEngine(bool running, bool paused, double remaining) {
        EXPECT_EQ(engine().isRunning, running);
        EXPECT_EQ(engine().isPaused, paused);
        EXPECT_NEAR(engine().remaining, remaining, 1e-6);
    }
    // The speaker symbol is read out as "音量", whichever symbol it shows.
    void expectVolumeIconDescribed() {
        EXPECT_EQ(panel->alarmVolumeIcon->image().accessibilityDescription(), "音量");
        ASSERT_TRUE(panel->alarmVolumeIcon->qtWidget());
        EXPECT_EQ(panel->alarmVolumeIcon->qtWidget()->accessibleName().toStdString(), "音量");
    }
    void start(const std::string& typed) {
        typeInto(*panel->alarmMinutesField, typed);
        clickCentre(*panel->alarmStartBtn);
    }
};

}  // namespace

TEST_F(AlarmControls, TheSectionIsBuiltAsTheColumnExpectsIt) {
    auto& p = open();
    // Build coordinates are moved by the layout pass; the top bar's buttons
    // (up to 987) are the content's top, 12 below the panel's, so undo that
    // one shift.
    const double dy = p.frame().height() - 12 - 987;
    auto at = [&](const platform::View& v) { return platform::Rect{v.frame().x(), v.frame().y() - dy, v.frame().width(), v.frame().height()}; };
    const double w = (820.0 - 60) / 3, b = (w - 12) / 3;
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmSoundPopup), platform::Rect{134, 903, w - 149, 22}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmDeleteBtn), platform::Rect{16 + w - 26, 902, 26, 22}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmVolumeIcon), platform::Rect{16, 876, 16, 20}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmDial), platform::Rect{16, 810, 60, 60}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmCountdown), platform::Rect{86, 848, w - 70, 22}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmMinutesField), platform::Rect{86, 810, 64, 20}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmMessageField), platform::Rect{16, 760, w, 24}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmStartBtn), platform::Rect{16, 724, b, 28}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmPauseBtn), platform::Rect{16 + b + 6, 724, b, 28}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmStopBtn), platform::Rect{16 + 2 * (b + 6), 724, b, 28}));
    EXPECT_TRUE(platform::nearlyEqual(at(*p.alarmStopBtn).maxX(), 16 + w));
    // The display-sleep header after the 76-point band.
    EXPECT_TRUE(platform::nearlyEqual(at(*p.displaySleepPopup), platform::Rect{16, 604, w, 26}));

    EXPECT_EQ(p.alarmMinutesField->stringValue(), "25");
    EXPECT_EQ(p.alarmMinutesField->placeholderString(), "25");
    EXPECT_EQ(p.alarmMessageField->placeholderString(), "例如：会议开始了，快休息一下");
    EXPECT_EQ(p.alarmSoundPopup->itemTitles(), paneltest::SYSTEM_SOUNDS);
    EXPECT_EQ(p.alarmSoundPopup->titleOfSelectedItem(), "Basso");  // the first item
    EXPECT_EQ(engine().soundName, "Basso");
    EXPECT_EQ(p.alarmDial->minutes(), 25);
    EXPECT_EQ(p.alarmVolPct->stringValue(), "50%");
    for (const char* title : {"🖼 背景", "📁 铃声", "🗑"}) EXPECT_TRUE(buttonTitled(p, title)) << title;
    expectShown({"25 分钟", SystemColor::TertiaryLabel, true, "开始计时", true, 1, "暂停", false, false, 0.6});
    // Building wrote nothing.
    EXPECT_FALSE(saved().alarmSound);
}

TEST_F(AlarmControls, StartPauseResumeStopThroughTheButtons) {
    open();
    typeInto(*panel->alarmMessageField, "  开会了  ");
    start("90");
    // The field and the dial take the duration; the engine runs 5400 s.
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "90");
    EXPECT_EQ(panel->alarmMinutesText, "90");
    EXPECT_EQ(panel->alarmDial->minutes(), 60);
    EXPECT_EQ(engine().totalSeconds, 5400);
    expectEngine(true, false, 5400);
    EXPECT_EQ(engine().message, "开会了");
    EXPECT_EQ(saved().alarmMessage, "开会了");
    expectShown({"1:30:00", SystemColor::Label, false, "计时中", false, 0.6, "暂停", true, true, 1});

    // The label runs down with the engine's ticks.
    advance(10.25);
    expectEngine(true, false, 5389.75);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "1:29:50");
    advance(1790);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "1:00:00");
    advance(0.5);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "59:59");

    // Pause: frozen, in the secondary colour; the start button offers a new run.
    clickCentre(*panel->alarmPauseBtn);
    expectEngine(false, true, 3599.25);
    expectShown({"59:59", SystemColor::SecondaryLabel, false, "继续计时", true, 1, "继续", true, true, 1});
    advance(100);
    expectEngine(false, true, 3599.25);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "59:59");

    // Resume with the same button.
    clickCentre(*panel->alarmPauseBtn);
    expectEngine(true, false, 3599.25);
    expectShown({"59:59", SystemColor::Label, false, "计时中", false, 0.6, "暂停", true, true, 1});
    advance(0.25);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "59:59");

    // Stop: idle again; the label names the duration of the field.
    clickCentre(*panel->alarmStopBtn);
    expectEngine(false, false, 0);
    EXPECT_FALSE(engine().hasTickTimer());
    expectShown({"90 分钟", SystemColor::TertiaryLabel, true, "开始计时", true, 1, "暂停", false, false, 0.6});
    // The duration is never saved; the message is.
    EXPECT_EQ(saved().alarmMessage, "开会了");
    EXPECT_EQ(platform::Application::shared().beepCount(), 0);
}

TEST_F(AlarmControls, StartTakesFractionsAndHoursAndMinutes) {
    struct Case {
        const char* typed;
        const char* field;
        double dial;
        double seconds;
    };
    const Case cases[] = {
        {"1.5", "1.5", 1.5, 90},
        {"1:30", "90", 60, 5400},
        {"25 分钟", "25", 25, 1500},
        {"0.02", "0.0", 0.02, 1.2},  // just over a second: the engine takes it
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        start(c.typed);
        EXPECT_EQ(panel->alarmMinutesField->stringValue(), c.field);
        EXPECT_NEAR(panel->alarmDial->minutes(), c.dial, 1e-9);
        EXPECT_TRUE(engine().isRunning);
        EXPECT_NEAR(engine().totalSeconds, c.seconds, 1e-9);
        clickCentre(*panel->alarmStopBtn);
    }
}

TEST_F(AlarmControls, AnUnreadableOrTooShortDurationIsRefusedWithABeepButTheMessageIsSaved) {
    open();
    const char* refused[] = {"", "abc", "-5", "0.016", "0:0.01", "1e300", "inf"};
    int beepsSoFar = 0;
    for (const char* typed : refused) {
        SCOPED_TRACE(typed);
        typeInto(*panel->alarmMessageField, std::string("提醒") + typed);
        start(typed);
        EXPECT_EQ(beeps(), ++beepsSoFar);
        EXPECT_FALSE(engine().isActive());
        EXPECT_EQ(panel->alarmCountdown->stringValue(), "请输入分钟");
        EXPECT_EQ(panel->alarmCountdown->textColor(), color(SystemColor::Red));
        EXPECT_EQ(panel->alarmMinutesText, "25");  // untouched
        EXPECT_EQ(saved().alarmMessage, std::string("提醒") + typed);
    }
    // The complaint lasts until the next dial change.
    uitest::click(*panel->alarmDial, dialPoint(*panel->alarmDial, 15));
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "15 分钟");
}

TEST_F(AlarmControls, StartWhilePausedAndReturnWhileRunningStartAfresh) {
    open();
    start("10");
    advance(60);
    clickCentre(*panel->alarmPauseBtn);
    expectEngine(false, true, 540);
    // The start button while paused: a new run of the field's duration.
    typeInto(*panel->alarmMinutesField, "3");
    clickCentre(*panel->alarmStartBtn);
    expectEngine(true, false, 180);
    EXPECT_EQ(engine().totalSeconds, 180);
    // Return in the minutes field while running: afresh again.
    advance(30);
    typeInto(*panel->alarmMinutesField, "2");
    pressReturn(*panel->alarmMinutesField);
    expectEngine(true, false, 120);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "02:00");
}

TEST_F(AlarmControls, APauseWithASecondOrLessLeftCannotBeResumedButStopWorks) {
    open();
    start("0.05");  // 3 s
    advance(2.25);
    clickCentre(*panel->alarmPauseBtn);
    expectEngine(false, true, 0.75);
    EXPECT_EQ(panel->alarmPauseBtn->title(), "继续");
    clickCentre(*panel->alarmPauseBtn);
    expectEngine(false, true, 0.75);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "00:01");
    clickCentre(*panel->alarmStopBtn);
    expectEngine(false, false, 0);
    // The field was rewritten as "0.1" (one decimal): six seconds, under a minute.
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "0.1");
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "未设定");
}

TEST_F(AlarmControls, IdleTextsAfterAStopAndAfterDialMoves) {
    open();
    struct Case {
        const char* typed;
        const char* idle;
    };
    const Case cases[] = {{"0.5", "未设定"}, {"90.4", "90.4 分钟"}, {"1", "1 分钟"}, {"1:30", "90 分钟"}};
    for (const auto& c : cases) {
        start(c.typed);
        clickCentre(*panel->alarmStopBtn);
        EXPECT_EQ(panel->alarmCountdown->stringValue(), c.idle) << c.typed;
    }
    // The dial writes whole minutes into the field and names them.
    auto& dial = *panel->alarmDial;
    uitest::drag(dial, dialPoint(dial, 45), dialPoint(dial, 30));
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "30");
    EXPECT_EQ(panel->alarmMinutesText, "30");
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "30 分钟");
    uitest::drag(dial, dialPoint(dial, 2), dialPoint(dial, 0));
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "0");
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "未设定");
    uitest::click(dial, dialPoint(dial, 1.1));
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "1");
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "1 分钟");
    // The field's text outlives a rebuild and sets the new dial.
    panel->refresh();
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "1");
    EXPECT_EQ(panel->alarmDial->minutes(), 1);
}

TEST_F(AlarmControls, TheDialIsDisabledWhileACountdownExists) {
    open();
    start("20");
    auto& dial = *panel->alarmDial;
    EXPECT_FALSE(dial.isEnabled());
    uitest::click(dial, dialPoint(dial, 45));
    EXPECT_EQ(dial.minutes(), 20);
    EXPECT_EQ(panel->alarmMinutesField->stringValue(), "20");
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "20:00");
}

TEST_F(AlarmControls, ACountdownRunsAcrossARebuildAndShowsAtOnce) {
    open();
    start("5");
    advance(61);
    auto oldLabel = panel->alarmCountdown;
    panel->refresh();
    EXPECT_NE(panel->alarmCountdown, oldLabel);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "03:59");
    EXPECT_FALSE(panel->alarmDial->isEnabled());
    advance(1);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "03:58");
    // The panel is held weakly: once it is gone the engine runs on alone.
    std::weak_ptr<panel::PopoverView> weak = panel;
    controller.reset();
    panel.reset();
    EXPECT_TRUE(weak.expired());
    advance(1);
    EXPECT_TRUE(engine().isRunning);
}

TEST_F(AlarmControls, AtExpiryTheLabelGoesIdleAndTheBannerShows) {
    open();
    typeInto(*panel->alarmMessageField, "喝水");
    start("0.05");
    advance(3.25);
    expectEngine(false, false, 0);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "未设定");
    ASSERT_TRUE(engine().shownAlertPanel());
    EXPECT_TRUE(engine().isAlertSounding());
    engine().dismissAlert();
    EXPECT_FALSE(engine().shownAlertPanel());
}

TEST_F(AlarmControls, SavedVolumeIsLimitedAndTheSliderSavesAndPreviews) {
    struct Case {
        std::optional<double> saved;
        float engineVolume;
        const char* pct;
        const char* symbol;
    };
    const Case cases[] = {
        {std::nullopt, 0.5f, "50%", "speaker.wave.2.fill"},
        {3.5, 1.0f, "100%", "speaker.wave.3.fill"},
        {-2, 0.0f, "静音", "speaker.slash.fill"},
        {0.2, 0.2f, "20%", "speaker.wave.1.fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pct);
        writeState([&](core::AppState& s) { s.alarmVolume = c.saved; });
        open();
        EXPECT_EQ(engine().volume, c.engineVolume);
        EXPECT_EQ(panel->alarmVolPct->stringValue(), c.pct);
        EXPECT_TRUE(panel->alarmVolumeIcon->image().pngData() == platform::symbolImage(c.symbol, 13).pngData());
        expectVolumeIconDescribed();
        EXPECT_EQ(saved().alarmVolume, c.saved);  // kept until the slider moves
    }

    // The slider sends once, when released: engine, state, icon, percentage, preview.
    writeState([](core::AppState& s) { s.alarmSound = "Ping"; });
    open();
    platform::Slider* slider = nullptr;
    // The volume slider: the left column's one slider.
    for (const auto& v : panel->subviews())
        if (auto s = dynamic_cast<platform::Slider*>(v.get()); s && s->frame().x() < 100) slider = s;
    ASSERT_TRUE(slider);
    const double y = slider->bounds().height() / 2;
    uitest::click(*slider, {slider->knobCenterX(1) + 5, y});
    EXPECT_EQ(engine().volume, 1.0f);
    EXPECT_EQ(saved().alarmVolume, 1.0);
    EXPECT_EQ(panel->alarmVolPct->stringValue(), "100%");
    EXPECT_TRUE(panel->alarmVolumeIcon->image().pngData() ==
                platform::symbolImage("speaker.wave.3.fill", 13).pngData());
    expectVolumeIconDescribed();
    ASSERT_EQ(sounds->plays.size(), 1u);
    EXPECT_EQ(sounds->plays[0].path, systemSounds + "/Ping.aiff");
    EXPECT_EQ(sounds->plays[0].volume, 1.0f);
    // The preview plays once more from its start 1.4 s later.
    advance(1.4);
    EXPECT_EQ(sounds->plays.size(), 2u);

    // At 0: muted, nothing plays.
    uitest::click(*slider, {slider->knobCenterX(0) - 5, y});
    EXPECT_EQ(engine().volume, 0.0f);
    EXPECT_EQ(saved().alarmVolume, 0.0);
    EXPECT_EQ(panel->alarmVolPct->stringValue(), "静音");
    advance(2);
    EXPECT_EQ(sounds->plays.size(), 2u);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(AlarmControls, TheSoundPopUpChoosesSavesAndPreviews) {
    open();
    auto& popup = *panel->alarmSoundPopup;
    popup.userSelect(2);
    EXPECT_EQ(engine().soundName, "Ping");
    EXPECT_FALSE(engine().selectedURL);
    EXPECT_EQ(saved().alarmSound, "Ping");
    EXPECT_FALSE(panel->alarmDeleteBtn->isEnabled());
    ASSERT_EQ(sounds->plays.size(), 1u);
    EXPECT_EQ(sounds->plays[0].path, systemSounds + "/Ping.aiff");
    EXPECT_EQ(sounds->plays[0].volume, 0.5f);
    // The next build selects the saved sound again.
    panel->refresh();
    EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), "Ping");
    EXPECT_EQ(engine().soundName, "Ping");
}

TEST_F(AlarmControls, TheBuildTakesTheSavedSoundOrFallsBackToTheFirstItem) {
    paneltest::writeFile(core::ALARM_DIR() + "/tune.m4a", "ftyp");
    struct Case {
        std::optional<std::string> saved;
        const char* selected;
        const char* soundName;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"Glass", "Glass", "Glass", std::nullopt},
        {"tune", "tune", "", core::ALARM_DIR() + "/tune.m4a"},
        {"gone", "Basso", "Basso", std::nullopt},   // an imported file removed outside
        {std::nullopt, "Basso", "Basso", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        writeState([&](core::AppState& s) { s.alarmSound = c.saved; });
        engine().selectedURL = "/elsewhere.mp3";
        open();
        EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), c.selected);
        EXPECT_EQ(engine().soundName, c.soundName);
        EXPECT_EQ(engine().selectedURL, c.url);
        EXPECT_EQ(saved().alarmSound, c.saved);  // nothing written, nothing played
        EXPECT_TRUE(sounds->plays.empty());
    }
}

// A message of any length in the state file (another program's, or a long
// paste) stays whole through the field: shown, started with and saved again.
TEST_F(AlarmControls, ALongStoredMessageIsNeitherCutNorLost) {
    for (size_t length : {size_t(32767), size_t(32768), size_t(40000), size_t(70000)}) {
        std::string message;
        for (size_t i = 0; i < length; ++i) message += i % 2 ? "字" : "a";
        writeState([&](core::AppState& s) { s.alarmMessage = message; });
        open();
        EXPECT_EQ(panel->alarmMessageField->stringValue().size(), message.size()) << length;
        start("1");
        EXPECT_TRUE(engine().message == message) << length;
        EXPECT_TRUE(saved().alarmMessage == message) << length;
        clickCentre(*panel->alarmStopBtn);
        // Typed on at its end, it grows past any default limit of the field.
        panel->alarmMessageField->lineEdit()->end(false);
        paneltest::key(panel->alarmMessageField->lineEdit(), Qt::Key_Exclam, "!");
        pressReturn(*panel->alarmMessageField);
        EXPECT_TRUE(saved().alarmMessage == message + "!") << length;
    }
}

TEST_F(AlarmControls, TheMessageIsSavedOnReturnAndWhenEditingEnds) {
    open();
    typeInto(*panel->alarmMessageField, " 下班 \n");
    pressReturn(*panel->alarmMessageField);
    EXPECT_EQ(saved().alarmMessage, "下班");
    EXPECT_EQ(engine().message, "下班");

    // Without Return: the focus moves on.
    typeInto(*panel->alarmMessageField, "开会");
    EXPECT_EQ(saved().alarmMessage, "下班");
    paneltest::leaveField(*panel->alarmMessageField);
    EXPECT_EQ(saved().alarmMessage, "开会");
    EXPECT_EQ(engine().message, "开会");

    // Emptied: absent, the banner's default title.
    typeInto(*panel->alarmMessageField, "   ");
    paneltest::leaveField(*panel->alarmMessageField);
    EXPECT_FALSE(saved().alarmMessage);
    EXPECT_EQ(engine().message, "");

    // The end of editing of another field says nothing about the message.
    panel->alarmMessageField->setStringValue("未保存");
    panel->controlTextDidEndEditing(*panel->alarmMinutesField);
    EXPECT_FALSE(saved().alarmMessage);

    // The next build shows the saved message and gives it to the engine.
    writeState([](core::AppState& s) { s.alarmMessage = "午饭"; });
    open();
    EXPECT_EQ(panel->alarmMessageField->stringValue(), "午饭");
    EXPECT_EQ(engine().message, "午饭");
}

TEST_F(AlarmControls, TheBackgroundButtonOpensTheBannerEditor) {
    open();
    ASSERT_FALSE(alarms::AlarmBackgroundWindow::isOpen());
    panel->alarmMessageField->setStringValue("还没保存的提醒");
    clickCentre(*buttonTitled(*panel, "🖼 背景"));
    EXPECT_TRUE(alerts->shown.empty());
    auto editor = alarms::AlarmBackgroundWindow::shared();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(alarms::AlarmBackgroundWindow::isOpen());
    EXPECT_EQ(editor->host.lock(), controller);
    // The preview shows what is being typed in the panel.
    EXPECT_EQ(editor->stage->previewTitle(), "还没保存的提醒");
    // A second press brings the same editor to the front.
    clickCentre(*buttonTitled(*panel, "🖼 背景"));
    EXPECT_EQ(alarms::AlarmBackgroundWindow::shared(), editor);
    editor->closeWindow();
    testenv::clock().runPending();
    EXPECT_FALSE(alarms::AlarmBackgroundWindow::isOpen());
}

TEST_F(AlarmControls, SnapshotWithAnAlarmRunning) {
    writeState([](core::AppState& s) {
        s.alarmMessage = "站起来活动一下";
        s.alarmVolume = 0.7;
        s.displaySleepMinutes = 10;
        s.displaySleepOriginal = 2;
    });
    open();
    start("25");
    advance(83);
    EXPECT_EQ(panel->alarmCountdown->stringValue(), "23:37");
    paneltest::snapshotPanel(*panel, "alarm_running");
}
