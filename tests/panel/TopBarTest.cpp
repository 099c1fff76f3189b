// The top bar: its controls, the status line, quitting, restarting at once
// after a warning, launch at login and the full reset.
#include "PanelFixtures.h"

#include "alarm/AlarmManager.h"
#include "core/ColorText.h"
#include "panel/AlarmEngineReset.h"
#include "platform/ui/DrawContext.h"
#include "platform/sys/Files.h"
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <map>

using paneltest::button;
using paneltest::clickMiddle;
using paneltest::findAll;
using platform::ALERT_FIRST_BUTTON_RETURN;
using platform::ALERT_SECOND_BUTTON_RETURN;
using platform::nearlyEqual;
using platform::Rect;

namespace files = platform::files;
namespace fs = std::filesystem;

namespace {

class TopBar : public paneltest::LaunchedPanel {
protected:
    // Where the layout pass moved the build's frames: the top bar's buttons
    // end 12 points below the panel's top (their build top is H0 - 13).
    double shift() { return panel()->frame().height() - 12 - (panel::PopoverView::H0 - 13); }
    std::shared_ptr<platform::Button> noticeButton() {
        // The notice button shows only an image, so it is found by its exact tooltip. Exactly one
        // must match.
        auto found = findAll<platform::Button>(*panel(), [](const platform::Button& b) {
            return b.toolTip() == "放大显示本段文字（弹窗位于「联系Velmoran」处）";
        });
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
};

}  // namespace

TEST_F(TopBar, ControlsStandFromRightToLeftAtTheirPlaces) {
    auto p = panel();
    const double dy = shift();
    struct Case {
        std::shared_ptr<platform::View> view;
        Rect build;
    };
    auto loginLabel = paneltest::labels(*p, "开机自启");
    ASSERT_EQ(loginLabel.size(), 1u);
    // Each case holds a build frame. The expected frame is that build frame offset vertically by
    // dy, right to left from the notice button to the status line.
    const Case cases[] = {
        {noticeButton(), {774, 959, 30, 28}},
        {button(*p, "退出图克维"), {612, 959, 152, 28}},
        {button(*p, "立刻重启"), {502, 959, 100, 28}},
        {loginLabel.front(), {388, 965, 54, 16}},
        {p->launchAtLoginSwitch, {446, 963, 46, 20}},
        {button(*p, "重置"), {322, 959, 56, 28}},
        {p->topHint, {16, 963, 286, 20}},
    };
    for (const auto& c : cases) {
        // This stops the case when a lookup found nothing, since button() returns null in that
        // case.
        ASSERT_TRUE(c.view);
        // The message prints the build x to name the failing case, and the actual position with
        // the shift taken back out.
        EXPECT_TRUE(nearlyEqual(c.view->frame(), c.build.offsetBy(0, dy)))
            << c.build.x() << ": " << c.view->frame().x() << ", " << c.view->frame().y() - dy;
    }
    // The buttons are the highest controls of the panel.
    EXPECT_TRUE(nearlyEqual(button(*p, "重置")->frame().maxY(), p->frame().height() - 12));

    auto quit = button(*p, "退出图克维");
    EXPECT_EQ(quit->bezelColor(), platform::systemColor(platform::SystemColor::Red));
    EXPECT_EQ(button(*p, "立刻重启")->bezelColor(), platform::systemColor(platform::SystemColor::Orange));
    // Only the first run of the attributed title is checked, for its semibold 12-point font and
    // white ink.
    const auto& run = quit->attributedTitle().runs().front();
    EXPECT_EQ(run.attributes.font, platform::Font::system(12, platform::FontWeight::Semibold));
    EXPECT_EQ(run.attributes.foregroundColor, platform::Color::white());
    EXPECT_EQ(button(*p, "重置")->toolTip(), "重置整个软件：恢复默认设置、清除已上传铃声、关闭自动重启与开机自启");
    EXPECT_FALSE(noticeButton()->image().isNull());
    // The image-only button is named for a screen reader by its image's description.
    EXPECT_EQ(noticeButton()->qtWidget()->accessibleName().toStdString(), "放大镜");
    EXPECT_EQ(p->launchAtLoginSwitch->controlSize(), platform::ControlSize::Small);
}

TEST_F(TopBar, StatusLineFollowsThePlan) {
    const auto secondary = platform::systemColor(platform::SystemColor::SecondaryLabel);
    const auto label = platform::systemColor(platform::SystemColor::Label);
    struct Case {
        bool enabled;
        std::optional<std::string> start;
        std::string text;
        platform::Color color;
    };
    // The first case is disabled and uses the secondary colour. The other two are enabled and use
    // the label colour. With no start set, a placeholder stands where the start date would be.
    const Case cases[] = {
        {false, "2024-09-09T16:00:00Z", "默认当天开始 · 点击「开始」启动自动重启", secondary},
        {true, "2024-09-09T16:00:00Z", "已启动 · 2024/09/10 开始监测 · 09/24 12:00 自动重启", label},
        {true, std::nullopt, "已启动 · 未设置 开始监测 · 09/24 12:00 自动重启", label},
    };
    for (const auto& c : cases) {
        // writeState saves through a fresh AppState, then reloads the controller and refreshes the
        // panel, so each case is read from a rebuilt status line.
        writeState([&](core::AppState& s) {
            s.enabled = c.enabled;
            s.scheduleStart = c.start;
            s.nextRestartTarget = "2024-09-24T04:00:00Z";
        });
        EXPECT_EQ(panel()->topHint->stringValue(), c.text);
        EXPECT_EQ(panel()->topHint->textColor(), c.color) << c.text;
        EXPECT_EQ(panel()->topHint->alignment(), platform::TextAlignment::Center);
    }
}

TEST_F(TopBar, RestartNowRunsTheCheckScriptOnlyAfterTheWarningIsConfirmed) {
    // This stub check script appends its arguments to now-args in its working directory. The file
    // therefore exists only if the script ran, and it is read from WORK_DIR below.
    ASSERT_TRUE(files::writeAtomic(core::CHECK_SCRIPT(), "printf '%s' \"$*\" >> now-args\n"));
    const std::string argsFile = core::WORK_DIR() + "/now-args";
    auto alerts = platform::ScriptedAlerts::install();

    alerts->answers = {ALERT_SECOND_BUTTON_RETURN};   // "取消"
    clickMiddle(*button(*panel(), "立刻重启"));
    ASSERT_EQ(alerts->shown.size(), 1u);
    // After a cancel, the script has not run at all.
    EXPECT_FALSE(files::exists(argsFile));

    alerts->answers = {ALERT_FIRST_BUTTON_RETURN};    // "立即重启"
    clickMiddle(*button(*panel(), "立刻重启"));
    // printf '%s' adds no newline, so the file holds exactly the arguments of the one run.
    EXPECT_EQ(apptest::readFile(argsFile), "--now");

    ASSERT_EQ(alerts->shown.size(), 2u);
    // Only the first of the two identical prompts is inspected.
    const auto& shown = alerts->shown.front();
    EXPECT_EQ(shown.style, platform::AlertStyle::Warning);
    EXPECT_EQ(shown.message, "立刻重启 Mac？");
    EXPECT_EQ(shown.informative, "将跳过计划倒计时立即重启，重启前仍会温柔关闭浏览器等应用。请先保存正在进行的工作。");
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"立即重启", "取消"}));
    // The script runs by another path than runCommandLine, so no launchctl line is recorded.
    EXPECT_TRUE(commandLines.empty());
}

TEST_F(TopBar, LaunchAtLoginSwitchSavesItsPositionAndInstallsOrRemovesTheLoginAgent) {
    // The expected launchctl lines come from the same core helpers, built from this user's id and
    // the plist path.
    const unsigned uid = platform::process::currentUserId();
    const std::string plist = core::loginAgentPlistPath();
    EXPECT_FALSE(panel()->launchAtLoginSwitch->isOn());

    clickMiddle(*panel()->launchAtLoginSwitch);
    // savedState decodes the file on disk, so this checks that the position was written, not only
    // held in memory.
    EXPECT_EQ(savedState().launchAtLogin, std::optional<bool>(true));
    EXPECT_TRUE(files::exists(plist));
    EXPECT_EQ(commandLines, (std::vector<std::string>{core::loginAgentOnCommandLine(uid, plist)}));

    clickMiddle(*panel()->launchAtLoginSwitch);
    // Off is written as false, not left absent.
    EXPECT_EQ(savedState().launchAtLogin, std::optional<bool>(false));
    EXPECT_FALSE(files::exists(plist));
    // The second click adds exactly one line, the off command, which takes the user id and no
    // path.
    ASSERT_EQ(commandLines.size(), 2u);
    EXPECT_EQ(commandLines[1], core::loginAgentOffCommandLine(uid));

    // The next build shows what was saved.
    writeState([](core::AppState& s) { s.launchAtLogin = true; });
    // writeState rebuilds the panel, so the switch here shows the state file and not the last
    // click.
    EXPECT_TRUE(panel()->launchAtLoginSwitch->isOn());
}

TEST_F(TopBar, QuitEndsTheApplicationAndRemovesTheMarker) {
    // The popover is opened first so that its closing on quit can be checked.
    openPopover();
    ASSERT_TRUE(files::exists(core::RUNTIME_LOCK()));
    clickMiddle(*button(*panel(), "退出图克维"));
    // terminations is the AppTest fixture's count of termination requests.
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(popover()->isShown());
    EXPECT_FALSE(files::exists(core::RUNTIME_LOCK()));
}

TEST_F(TopBar, QuitWithoutAControllerDoesNothing) {
    // A standalone panel is built on the controller and its appDel is dropped, so quitApp finds
    // nothing to act on and no termination is counted.
    auto p = panel::PopoverView::create(controller());
    p->appDel.reset();
    p->quitApp();
    EXPECT_EQ(terminations, 0);
}

// --- The full reset -----------------------------------------------------------------

namespace {

// An alarm engine with every setting the reset touches away from its reset
// value, recording how it was stopped.
struct FakeAlarmEngine {
    // onStop lets a test look at the files and the state at the moment the reset stops the engine.
    std::function<void()> onStop;
    int stops = 0;
    void stop() {
        ++stops;
        if (onStop) onStop();
    }
    // Every value below differs from what expectResetSettings expects, so each of its checks shows
    // the reset really wrote that field.
    std::map<std::string, std::string> customSounds{{"bell", "/x/bell.mp3"}};
    std::optional<std::string> selectedURL = "/x/bell.mp3";
    std::string soundName = "Ping";
    float volume = 0.9f;
    std::string message = "喝水";
    platform::Image bannerImage = platform::Image::draw({4, 4}, [](platform::DrawContext&) {});
    platform::Color bannerColor{0, 0, 1, 1};
    std::optional<std::vector<double>> bannerCrop = std::vector<double>{0, 0, 0.5, 0.5};
    int bannerMode = 1;
    double bannerRatio = 3;
    double textSize = 40;
    platform::Color textColor{1, 0, 0, 1};
    double textStroke = 3;
    platform::Color textStrokeColor{0, 1, 0, 1};
    std::optional<std::string> textFontName = "DejaVu Sans";
    double textPosX = 0.5;
    double textPosY = -0.5;
    // Not the reset's business.
    double subGap = 7;
};

// Every sound and banner setting of an engine at its reset value.
template <class Engine>
void expectResetSettings(const Engine& engine) {
    EXPECT_TRUE(engine.customSounds.empty());
    EXPECT_FALSE(engine.selectedURL);
    EXPECT_EQ(engine.soundName, "Glass");
    EXPECT_EQ(engine.volume, 0.5f);
    EXPECT_EQ(engine.message, "");
    EXPECT_TRUE(engine.bannerImage.isNull());
    EXPECT_EQ(engine.bannerColor, core::ALARM_BG_DEFAULT);
    EXPECT_FALSE(engine.bannerCrop);
    EXPECT_EQ(engine.bannerMode, 0);
    EXPECT_EQ(engine.bannerRatio, 6);
    EXPECT_EQ(engine.textSize, 0);
    EXPECT_EQ(engine.textColor, platform::Color::white());
    EXPECT_EQ(engine.textStroke, 0);
    EXPECT_EQ(engine.textStrokeColor, platform::Color::black());
    EXPECT_FALSE(engine.textFontName);
    EXPECT_EQ(engine.textPosX, 0);
    EXPECT_EQ(engine.textPosY, 0);
}

class Reset : public TopBar {
protected:
    void SetUp() override {
        TopBar::SetUp();
        // The resetter applies panel::resetAlarmEngine to the fake instead of the shared engine.
        // TearDown clears it again.
        panel::setAlarmEngineResetter([this] { panel::resetAlarmEngine(engine); });
        outside = testenv::tempDir();
        // Everything the reset takes away, and some things it must leave.
        ASSERT_TRUE(files::writeAtomic(core::DISABLE_SCRIPT(),
                                       "if [ -e \"$HOME/Library/LaunchAgents/com.mac.tockwell.plist\" ]; then "
                                       "echo agent-present; else echo agent-gone; fi > disable-ran\n"));
        // This check script does nothing and succeeds.
        ASSERT_TRUE(files::writeAtomic(core::CHECK_SCRIPT(), "exit 0\n"));
        // These create both the restart agent's and the login agent's property lists, which the
        // reset must remove. Both are asserted just below.
        controller()->installAgent();
        controller()->setAppLogin(true);
        ASSERT_TRUE(files::exists(core::restartAgentPlistPath()));
        ASSERT_TRUE(files::exists(core::loginAgentPlistPath()));
        ASSERT_TRUE(files::createDirectories(core::ALARM_DIR() + "/folder"));
        ASSERT_TRUE(files::createDirectories(core::ALARM_BG_DIR()));
        ASSERT_TRUE(files::writeAtomic(core::ALARM_DIR() + "/song.mp3", "mp3"));
        ASSERT_TRUE(files::writeAtomic(core::ALARM_DIR() + "/folder/inner.wav", "wav"));
        ASSERT_TRUE(files::writeAtomic(core::ALARM_BG_DIR() + "/alarm_bg.jpg", "jpg"));
        ASSERT_TRUE(files::writeAtomic(outside + "/keep.mp3", "mine"));
        ASSERT_TRUE(files::createDirectories(outside + "/dir"));
        ASSERT_TRUE(files::writeAtomic(outside + "/dir/keep.wav", "mine too"));
        // These three links point outside the app's folders. The reset must delete the links and
        // keep their targets. The alarm folder now lists four entries and the banner folder two,
        // which is what CancelledResetChangesNothing counts.
        fs::create_symlink(outside + "/keep.mp3", core::ALARM_DIR() + "/linked.mp3");
        fs::create_symlink(outside + "/dir", core::ALARM_DIR() + "/linked-dir");
        fs::create_symlink(outside + "/keep.mp3", core::ALARM_BG_DIR() + "/linked.jpg");
        // Every field is set away from its default, so a reset shows in each one.
        writeState([](core::AppState& s) {
            s.enabled = true;
            s.restartIntervalDays = 30;
            s.restartHour = 3;
            s.accentColorHex = "#123456";
            s.launchAtLogin = true;
            s.scheduleStart = "2024-09-09T16:00:00Z";
            s.nextRestartTarget = "2024-10-09T19:00:00Z";
            s.alarmVolume = 0.2;
            s.alarmBgImage = "alarm_bg.jpg";
        });
        // The launchctl line from setAppLogin above is cleared, so only the reset's own lines are
        // compared.
        commandLines.clear();
        alerts = platform::ScriptedAlerts::install();
    }
    void TearDown() override {
        panel::setAlarmEngineResetter({});
        TopBar::TearDown();
    }
    // Sets the single answer the confirmation prompt will get, then clicks Reset.
    void clickReset(int answer) {
        alerts->answers = {answer};
        clickMiddle(*button(*panel(), "重置"));
    }
    // What the reset should leave behind: a default AppState whose only change is the orange
    // accent.
    core::AppState resetState() {
        core::AppState s;
        s.accentColorHex = "#FF9500";
        return s;
    }

    FakeAlarmEngine engine;
    std::string outside;
    std::shared_ptr<platform::ScriptedAlerts> alerts;
};

}  // namespace

TEST_F(Reset, ConfirmedResetTakesEverythingBackInOrderAndReports) {
    openPopover();
    // What the engine sees when the reset stops it: the folders are empty
    // already, the old state is still in place.
    bool foldersEmptyAtStop = false;
    std::string accentAtStop;
    // This records, at the moment of the stop, whether both folders are already empty and which
    // accent the controller still holds.
    engine.onStop = [&] {
        foldersEmptyAtStop = files::list(core::ALARM_DIR()).empty() && files::list(core::ALARM_BG_DIR()).empty();
        accentAtStop = controller()->state.accentColorHex;
    };

    clickReset(ALERT_FIRST_BUTTON_RETURN);

    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].style, platform::AlertStyle::Warning);
    EXPECT_EQ(alerts->shown[0].message, "重置整个软件？");
    EXPECT_EQ(alerts->shown[0].informative, "将恢复默认设置、清除全部已上传铃声、关闭自动重启与开机自启。此操作不可撤销。");
    EXPECT_EQ(alerts->shown[0].buttons, (std::vector<std::string>{"重置", "取消"}));

    // 2-3. The disable script ran while the agent's property list still stood;
    // then the list went.
    EXPECT_EQ(apptest::readFile(core::WORK_DIR() + "/disable-ran"), "agent-present\n");
    EXPECT_FALSE(files::exists(core::restartAgentPlistPath()));
    // 4. The login agent: its list deleted and one launchctl line, nothing else
    // (no path of ours is put into a shell line).
    EXPECT_FALSE(files::exists(core::loginAgentPlistPath()));
    // There is exactly one line, the off command, and it carries only the user id.
    EXPECT_EQ(commandLines,
              (std::vector<std::string>{core::loginAgentOffCommandLine(platform::process::currentUserId())}));
    // 5-6. Both folders are empty and still there; links went, not their targets.
    EXPECT_TRUE(files::isDirectory(core::ALARM_DIR()));
    EXPECT_TRUE(files::isDirectory(core::ALARM_BG_DIR()));
    EXPECT_TRUE(files::list(core::ALARM_DIR()).empty());
    EXPECT_TRUE(files::list(core::ALARM_BG_DIR()).empty());
    EXPECT_EQ(apptest::readFile(outside + "/keep.mp3"), "mine");
    EXPECT_EQ(apptest::readFile(outside + "/dir/keep.wav"), "mine too");
    // 7. The engine: stopped once, after the folders, before the state.
    EXPECT_EQ(engine.stops, 1);
    EXPECT_TRUE(foldersEmptyAtStop);
    // The old accent at stop time proves the state was written after the engine stopped.
    EXPECT_EQ(accentAtStop, "#123456");
    expectResetSettings(engine);
    // subGap is outside the reset's scope and keeps its value.
    EXPECT_EQ(engine.subGap, 7);
    // 8. The defaults with the orange accent, in the file and in memory.
    EXPECT_EQ(savedState(), resetState());
    EXPECT_EQ(controller()->state, resetState());
    // 9-11. Rebuilt, repainted, the popover fits the panel.
    EXPECT_FALSE(panel()->launchAtLoginSwitch->isOn());
    EXPECT_EQ(panel()->topHint->stringValue(), "默认当天开始 · 点击「开始」启动自动重启");
    // After the rebuild, the popover's content size matches the panel's new frame.
    EXPECT_EQ(popover()->contentSize(), panel()->frame().size);
    EXPECT_EQ(delegate->statusItem->button()->toolTip(), "图克维 · 未启动");
    // 12.
    ASSERT_EQ(notes.sink->delivered.size(), 1u);
    EXPECT_EQ(notes.sink->delivered[0].title, "已重置");
    EXPECT_EQ(notes.sink->delivered[0].body, "所有设置已恢复默认");
    // The work folder keeps its scripts.
    EXPECT_TRUE(files::exists(core::DISABLE_SCRIPT()));
    EXPECT_TRUE(files::exists(core::CHECK_SCRIPT()));
}

TEST_F(Reset, CancelledResetChangesNothing) {
    // These are the raw bytes of the state file, compared byte for byte after the cancel.
    const std::string before = apptest::readFile(core::STATE_PATH());
    clickReset(ALERT_SECOND_BUTTON_RETURN);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), before);
    EXPECT_FALSE(files::exists(core::WORK_DIR() + "/disable-ran"));
    EXPECT_TRUE(files::exists(core::restartAgentPlistPath()));
    EXPECT_TRUE(files::exists(core::loginAgentPlistPath()));
    EXPECT_TRUE(commandLines.empty());
    // These are the four entries from SetUp (song, folder, two links) and the two in the banner
    // folder (image, link).
    EXPECT_EQ(files::list(core::ALARM_DIR()).size(), 4u);
    EXPECT_EQ(files::list(core::ALARM_BG_DIR()).size(), 2u);
    EXPECT_EQ(engine.stops, 0);
    EXPECT_EQ(engine.soundName, "Ping");
    EXPECT_EQ(controller()->state.accentColorHex, "#123456");
    EXPECT_TRUE(notes.sink->delivered.empty());
}

TEST_F(Reset, MissingFoldersAndScriptStillCompleteTheReset) {
    // Both folders, the disable script and the restart plist are removed. The reset must still
    // save the defaults, stop the engine once and notify.
    fs::remove_all(core::ALARM_DIR());
    fs::remove_all(core::ALARM_BG_DIR());
    files::remove(core::DISABLE_SCRIPT());
    files::remove(core::restartAgentPlistPath());
    clickReset(ALERT_FIRST_BUTTON_RETURN);
    // Nothing is created in their place.
    EXPECT_FALSE(files::exists(core::ALARM_DIR()));
    EXPECT_FALSE(files::exists(core::ALARM_BG_DIR()));
    EXPECT_EQ(savedState(), resetState());
    EXPECT_EQ(engine.stops, 1);
    ASSERT_EQ(notes.sink->delivered.size(), 1u);
    EXPECT_EQ(notes.sink->delivered[0].title, "已重置");
}

TEST_F(Reset, AFolderThatIsALinkElsewhereIsNotFollowed) {
    // The banner folder replaced by a link to a folder of someone else's.
    fs::remove_all(core::ALARM_BG_DIR());
    ASSERT_TRUE(files::createDirectories(outside + "/pictures"));
    ASSERT_TRUE(files::writeAtomic(outside + "/pictures/holiday.jpg", "photo"));
    fs::create_directory_symlink(outside + "/pictures", core::ALARM_BG_DIR());

    clickReset(ALERT_FIRST_BUTTON_RETURN);
    EXPECT_EQ(apptest::readFile(outside + "/pictures/holiday.jpg"), "photo");
    EXPECT_TRUE(files::isSymbolicLink(core::ALARM_BG_DIR()));
    EXPECT_TRUE(files::list(core::ALARM_DIR()).empty());
    EXPECT_EQ(savedState(), resetState());
}

TEST_F(Reset, ThePanelOpenedAfterAResetShowsTheDefaults) {
    // The reset runs with the popover closed, so opening it afterwards builds a fresh panel from
    // the reset state.
    clickReset(ALERT_FIRST_BUTTON_RETURN);
    openPopover();
    EXPECT_FALSE(panel()->launchAtLoginSwitch->isOn());
    ASSERT_TRUE(panel()->colorSwatch);
    EXPECT_EQ(panel()->colorSwatch->backgroundColor(), core::colorFromHex("#FF9500"));
    // The defaults of AppState give 14 days and hour 12.
    EXPECT_EQ(controller()->state.restartIntervalDays, 14);
    EXPECT_EQ(controller()->state.restartHour, 12);
    EXPECT_FALSE(controller()->state.enabled);
}

TEST_F(Reset, TheApplicationsOwnAlarmEngineIsStoppedAndReset) {
    // With the resetter cleared, the reset falls back to the shared AlarmManager.
    panel::setAlarmEngineResetter({});   // the shared engine, as in the application
    auto& engine = alarms::AlarmManager::shared();
    engine.customSounds = {{"bell", "/x/bell.mp3"}};
    engine.selectedURL = "/x/bell.mp3";
    // An empty name still differs from the expected "Glass".
    engine.soundName = "";
    engine.volume = 0.9f;
    engine.message = "喝水";
    engine.bannerImage = platform::Image::draw({4, 4}, [](platform::DrawContext&) {});
    engine.bannerColor = platform::Color{0, 0, 1, 1};
    engine.bannerCrop = std::vector<double>{0, 0, 0.5, 0.5};
    engine.bannerMode = 1;
    engine.bannerRatio = 3;
    engine.textSize = 40;
    engine.textColor = platform::Color{1, 0, 0, 1};
    engine.textStroke = 3;
    engine.textStrokeColor = platform::Color{0, 1, 0, 1};
    engine.textFontName = "DejaVu Sans";
    engine.textPosX = 0.5;
    engine.textPosY = -0.5;
    engine.subGap = 7;
    // Starting a 600-second run gives the reset a running timer to stop. Afterwards the engine
    // must be inactive, with no tick timer and nothing remaining.
    engine.start(600);
    ASSERT_TRUE(engine.isRunning);

    clickReset(ALERT_FIRST_BUTTON_RETURN);
    EXPECT_FALSE(engine.isActive());
    EXPECT_FALSE(engine.hasTickTimer());
    EXPECT_EQ(engine.remaining, 0);
    expectResetSettings(engine);
    // The reset leaves the sub-line gap alone; the rebuild after it loads the
    // banner again from the saved defaults, which have none.
    EXPECT_FALSE(engine.subGap);
}
