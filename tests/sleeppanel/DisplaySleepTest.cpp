// The display-sleep section in the real panel: presets and custom minutes,
// apply and restore through a fake administrator with every outcome, the
// notifications' exact texts and the state file after each step.

#include "alarmpanel/PanelFixture.h"

#include "monitor/RunCommand.h"
#include "platform/sys/AdminCommand.h"

using paneltest::buttonTitled;
using paneltest::clickCentre;
using paneltest::PanelTest;
using paneltest::pressReturn;
using paneltest::typeInto;
using platform::admin::AdminOutcome;

namespace {

// Records every command line and answers with the next scripted outcome.
class FakeAdmin : public platform::admin::AdminExecutor {
public:
    // Records the command line and returns whatever next holds at that moment, so a test can
    // script one outcome per step by assigning next before the click.
    platform::admin::AdminResult run(const std::string& command) override {
        commands.push_back(command);
        return next;
    }
    std::vector<std::string> commands;
    // Success by default, so apply and restore go through unless a test sets otherwise.
    platform::admin::AdminResult next{AdminOutcome::Success, ""};
};

struct Note {
    std::string title, body;
    // Defaulted equality lets EXPECT_EQ compare whole notifications, and the stream operator below
    // prints them when a check fails.
    friend bool operator==(const Note&, const Note&) = default;
};
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << n.title << " / " << n.body; }

class DisplaySleep : public PanelTest {
protected:
    // Installs the fake executor and a command runner that answers every read of the machine's
    // setting with pmsetReport. The runner counts its calls in reads and checks that only pmset -g
    // is asked for.
    void SetUp() override {
        PanelTest::SetUp();
        admin = std::make_shared<FakeAdmin>();
        platform::admin::setAdminExecutor(admin);
        // What "pmset -g" reports about the machine.
        monitor::setCommandRunner([this](const std::string& path, const std::vector<std::string>& args, double,
                                         const std::optional<std::string>&) {
            ++reads;
            EXPECT_EQ(path, "/usr/bin/pmset");
            EXPECT_EQ(args, std::vector<std::string>{"-g"});
            return pmsetReport;
        });
    }
    void TearDown() override {
        // The runner's lambda captures this, so it is cleared before the fixture goes away.
        monitor::setCommandRunner({});
        PanelTest::TearDown();
    }
    void apply() { clickCentre(*buttonTitled(*panel, "应用设置")); }
    void restore() { clickCentre(*panel->displaySleepRestoreBtn); }
    // Selects the preset by its title through the user path, so the panel's own handler runs; a
    // later test shows this empties the custom field.
    void choose(const char* preset) {
        auto& popup = *panel->displaySleepPopup;
        popup.userSelect(popup.indexOfItem(preset));
    }
    std::vector<Note> notes() const {
        std::vector<Note> out;
        // Every notification the fixture's sink has received, in delivery order, reduced to title
        // and body.
        for (const auto& n : PanelTest::notes.sink->delivered) out.push_back({n.title, n.body});
        return out;
    }
    Note lastNote() const {
        auto all = notes();
        // Gives an empty Note when nothing was posted, so comparisons fail plainly instead of
        // reading past the end.
        return all.empty() ? Note{} : all.back();
    }
    std::string selected() const { return panel->displaySleepPopup->titleOfSelectedItem(); }

    std::shared_ptr<FakeAdmin> admin;
    // Parses to 10 minutes, the machine value recorded on the first apply in most tests.
    std::string pmsetReport = "System-wide power settings:\n displaysleep         10\n sleep 1\n";
    int reads = 0;
};

// Pop-up titles in menu order. Their tags, checked below, are -1 for following the system and 0
// for never.
const char* const PRESET_TITLES[] = {"跟随系统（不修改）", "2 分钟", "5 分钟", "10 分钟", "15 分钟", "30 分钟", "1 小时", "永不休眠"};

}  // namespace

TEST_F(DisplaySleep, TheSectionShowsTheStoredMinutes) {
    struct Case {
        int64_t stored;
        std::optional<int64_t> original;
        const char* selected;
        const char* custom;
    };
    // Stored minutes below zero select following the system with an empty field. A value that
    // matches a preset selects it, and one that does not leaves the pop-up blank; the field shows
    // any value of zero or more. Restore is enabled exactly when an original is recorded.
    const Case cases[] = {
        {-1, std::nullopt, "跟随系统（不修改）", ""},
        {-7, std::nullopt, "跟随系统（不修改）", ""},
        {10, 3, "10 分钟", "10"},
        {0, 3, "永不休眠", "0"},
        {60, 3, "1 小时", "60"},
        {45, 3, "", "45"},        // no preset: nothing selected
        {7, 3, "", "7"},
        {120, 3, "", "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeState([&](core::AppState& s) {
            s.displaySleepMinutes = c.stored;
            s.displaySleepOriginal = c.original;
        });
        open();
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(panel->displaySleepCustomField->stringValue(), c.custom);
        EXPECT_EQ(panel->displaySleepCustomField->placeholderString(), "如 20");
        EXPECT_EQ(panel->displaySleepRestoreBtn->isEnabled(), c.original.has_value());
    }
    // The eight presets in order, each tagged with its minutes.
    auto& popup = *panel->displaySleepPopup;
    ASSERT_EQ(popup.numberOfItems(), 8);
    const int tags[] = {-1, 2, 5, 10, 15, 30, 60, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(popup.item(i)->title, PRESET_TITLES[i]);
        EXPECT_EQ(popup.item(i)->tag, tags[i]);
    }
    // Opening the panel neither runs a command nor reads the machine's value.
    EXPECT_TRUE(admin->commands.empty());
    EXPECT_EQ(reads, 0);
}

TEST_F(DisplaySleep, ApplyTakesTheCustomNumberElseThePreset) {
    struct Case {
        const char* preset;   // chosen before typing
        const char* custom;
        int64_t minutes;
        const char* body;
    };
    // The trimmed field wins when it parses as a whole number of zero or more, a leading plus
    // included. Letters, a minus sign, a fraction or a value beyond 64 bits fall back to the
    // chosen preset.
    const Case cases[] = {
        {"5 分钟", " 20 ", 20, "系统将在闲置 20 分钟 后关闭显示器"},
        {"跟随系统（不修改）", "0", 0, "系统将在闲置 永不休眠 后关闭显示器"},
        {"1 小时", "90", 90, "系统将在闲置 1 小时 30 分钟 后关闭显示器"},
        {"10 分钟", "abc", 10, "系统将在闲置 10 分钟 后关闭显示器"},
        {"10 分钟", "-5", 10, "系统将在闲置 10 分钟 后关闭显示器"},
        {"10 分钟", "12.5", 10, "系统将在闲置 10 分钟 后关闭显示器"},
        {"1 小时", "", 60, "系统将在闲置 1 小时 后关闭显示器"},
        {"永不休眠", "", 0, "系统将在闲置 永不休眠 后关闭显示器"},
        {"2 分钟", "+3", 3, "系统将在闲置 3 分钟 后关闭显示器"},
        {"2 分钟", "99999999999999999999", 2, "系统将在闲置 2 分钟 后关闭显示器"},   // beyond 64 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " + \"" + c.custom + "\"");
        writeState([](core::AppState&) {});
        open();
        admin->commands.clear();
        choose(c.preset);
        // The field's text without Return, so the preset stays selected.
        typeInto(*panel->displaySleepCustomField, c.custom);
        apply();
        ASSERT_EQ(admin->commands.size(), 1u);
        EXPECT_EQ(admin->commands[0], "/usr/bin/pmset -a displaysleep " + std::to_string(c.minutes));
        EXPECT_EQ(lastNote(), (Note{"✅ 显示器休眠已设置", c.body}));
        const core::AppState s = saved();
        EXPECT_EQ(s.displaySleepMinutes, c.minutes);
        // 10 is read from pmsetReport at this apply, because the state written above has no
        // original.
        EXPECT_EQ(s.displaySleepOriginal, 10);
        // Synchronised with what was applied.
        EXPECT_EQ(panel->displaySleepCustomField->stringValue(), std::to_string(c.minutes));
        EXPECT_TRUE(panel->displaySleepRestoreBtn->isEnabled());
    }
    // After 90 the pop-up shows no preset.
    writeState([](core::AppState& s) { s.displaySleepMinutes = 90; });
    open();
    // 90 matches no preset tag, so reopening shows no title.
    EXPECT_EQ(selected(), "");
}

TEST_F(DisplaySleep, ChoosingAPresetEmptiesTheFieldAndTypingClearsThePreset) {
    writeState([](core::AppState& s) {
        s.displaySleepMinutes = 10;
        s.displaySleepOriginal = 15;
    });
    open();
    EXPECT_EQ(panel->displaySleepCustomField->stringValue(), "10");
    choose("5 分钟");
    EXPECT_EQ(panel->displaySleepCustomField->stringValue(), "");
    EXPECT_EQ(selected(), "5 分钟");
    apply();
    EXPECT_EQ(admin->commands, std::vector<std::string>{"/usr/bin/pmset -a displaysleep 5"});
    EXPECT_EQ(saved().displaySleepMinutes, 5);
    // 15 was stored beforehand, so apply reads nothing and keeps it.
    EXPECT_EQ(saved().displaySleepOriginal, 15);   // recorded once, never replaced
    EXPECT_EQ(reads, 0);

    // Return in the field with text: the preset goes. Emptied again, the
    // choice is -1: nothing is changed, the user is told so.
    typeInto(*panel->displaySleepCustomField, "20");
    // Return with text in the field drops the preset selection.
    pressReturn(*panel->displaySleepCustomField);
    EXPECT_EQ(selected(), "");
    typeInto(*panel->displaySleepCustomField, "  ");
    // A blank field with no preset gives -1, so apply only posts the informational note, and the
    // command count and saved minutes stay as the earlier apply left them.
    pressReturn(*panel->displaySleepCustomField);
    EXPECT_EQ(selected(), "");
    apply();
    EXPECT_EQ(lastNote(), (Note{"显示器休眠", "已选择「跟随系统」，未修改系统设置"}));
    EXPECT_EQ(admin->commands.size(), 1u);
    EXPECT_EQ(saved().displaySleepMinutes, 5);
}

TEST_F(DisplaySleep, FollowingTheSystemChangesNothing) {
    open();
    // On a fresh state the default choice is following the system: nothing runs, nothing is read
    // and no original is saved.
    apply();
    EXPECT_EQ(notes(), (std::vector<Note>{{"显示器休眠", "已选择「跟随系统」，未修改系统设置"}}));
    EXPECT_TRUE(admin->commands.empty());
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(saved().displaySleepOriginal);
}

TEST_F(DisplaySleep, AFailedApplySavesNothing) {
    struct Case {
        AdminOutcome outcome;
        const char* message;
        const char* body;
    };
    const Case cases[] = {
        {AdminOutcome::Cancelled, "", "已取消（未输入密码）"},
        {AdminOutcome::Failed, "pmset: bad value", "pmset: bad value"},
        {AdminOutcome::Failed, "", "未知错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        writeState([](core::AppState& s) { s.displaySleepMinutes = 30; });
        open();
        // The file's bytes before the attempt; a failed apply must leave them identical.
        const std::string before = platform::files::read(core::STATE_PATH()).value_or("");
        // Set before choosing, so the single apply below meets this outcome.
        admin->next = {c.outcome, c.message};
        choose("2 分钟");
        apply();
        EXPECT_EQ(lastNote(), (Note{"⚠️ 设置失败", c.body}));
        EXPECT_EQ(platform::files::read(core::STATE_PATH()).value_or(""), before);
        // The machine's value was read into memory only; the controls stay.
        EXPECT_EQ(controller->state.displaySleepOriginal, 10);
        EXPECT_EQ(controller->state.displaySleepMinutes, 30);
        EXPECT_EQ(selected(), "2 分钟");
        // An original is now in memory, yet restore stays disabled after the failure.
        EXPECT_FALSE(panel->displaySleepRestoreBtn->isEnabled());
    }
}

TEST_F(DisplaySleep, AnUnreadableMachineValueIsReadAgainAtTheNextApply) {
    pmsetReport = "";
    open();
    choose("15 分钟");
    apply();
    // The empty report was read once and gave no value, yet the chosen 15 is still applied and
    // saved, without an original.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(saved().displaySleepMinutes, 15);
    EXPECT_FALSE(saved().displaySleepOriginal);
    EXPECT_FALSE(panel->displaySleepRestoreBtn->isEnabled());
    const size_t posted = notes().size();
    restore();   // disabled: nothing
    EXPECT_EQ(notes().size(), posted);
    // Called directly, past the disabled button, the restore action reports that no original was
    // recorded and runs nothing.
    panel->displaySleepRestore();
    EXPECT_EQ(lastNote(), (Note{"无法恢复", "未记录系统原始设置"}));
    EXPECT_EQ(admin->commands.size(), 1u);

    pmsetReport = " displaysleep 3\n";
    choose("30 分钟");
    apply();
    // With no original saved, this apply reads the machine again and now records 3.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(saved().displaySleepOriginal, 3);
    EXPECT_TRUE(panel->displaySleepRestoreBtn->isEnabled());
}

TEST_F(DisplaySleep, RestorePutsTheRecordedValueBackAsOftenAsAsked) {
    open();
    choose("5 分钟");
    apply();
    EXPECT_EQ(saved().displaySleepOriginal, 10);
    for (int i = 0; i < 2; ++i) {
        // Each restore runs the command again from the kept original, sets the stored minutes to
        // -1 and leaves the original in place, so it can be repeated.
        restore();
        EXPECT_EQ(admin->commands.back(), "/usr/bin/pmset -a displaysleep 10");
        EXPECT_EQ(lastNote(), (Note{"✅ 已恢复系统默认", "显示器休眠恢复为 10 分钟"}));
        const core::AppState s = saved();
        EXPECT_EQ(s.displaySleepMinutes, -1);
        EXPECT_EQ(s.displaySleepOriginal, 10);
        EXPECT_EQ(selected(), "跟随系统（不修改）");
        EXPECT_EQ(panel->displaySleepCustomField->stringValue(), "");
        EXPECT_TRUE(panel->displaySleepRestoreBtn->isEnabled());
    }
    // One apply plus two restores, and the machine was read only at the first apply.
    EXPECT_EQ(admin->commands.size(), 3u);
    EXPECT_EQ(reads, 1);

    // A failed restore reports and keeps everything.
    choose("2 分钟");
    apply();
    admin->next = {AdminOutcome::Cancelled, ""};
    // Cancellation and failure both leave the saved 2 minutes. The body is the cancellation text
    // or the executor's message.
    restore();
    EXPECT_EQ(lastNote(), (Note{"⚠️ 恢复失败", "已取消（未输入密码）"}));
    EXPECT_EQ(saved().displaySleepMinutes, 2);
    admin->next = {AdminOutcome::Failed, "no rights"};
    restore();
    EXPECT_EQ(lastNote(), (Note{"⚠️ 恢复失败", "no rights"}));
    EXPECT_EQ(saved().displaySleepMinutes, 2);
}

TEST_F(DisplaySleep, ARecordedValueFromTheFileIsRestoredAndOneBelowZeroCountsAsNoRecord) {
    struct Case {
        int64_t original;
        const char* command;   // none: nothing is run
        Note note;
    };
    // Any original below zero, down to INT64_MIN, counts as none: no command runs and the file is
    // left untouched.
    const Case cases[] = {
        {90, "/usr/bin/pmset -a displaysleep 90", {"✅ 已恢复系统默认", "显示器休眠恢复为 1 小时 30 分钟"}},
        {0, "/usr/bin/pmset -a displaysleep 0", {"✅ 已恢复系统默认", "显示器休眠恢复为 永不休眠"}},
        {-1, nullptr, {"无法恢复", "未记录系统原始设置"}},
        {-5, nullptr, {"无法恢复", "未记录系统原始设置"}},
        {INT64_MIN, nullptr, {"无法恢复", "未记录系统原始设置"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        writeState([&](core::AppState& s) {
            s.displaySleepMinutes = 15;
            s.displaySleepOriginal = c.original;
        });
        open();
        admin->commands.clear();
        const std::string before = apptest::readFile(core::STATE_PATH());
        restore();
        EXPECT_EQ(lastNote(), c.note);
        if (c.command) {
            EXPECT_EQ(admin->commands, std::vector<std::string>{c.command});
            EXPECT_EQ(saved().displaySleepMinutes, -1);
        } else {
            EXPECT_TRUE(admin->commands.empty());
            EXPECT_EQ(apptest::readFile(core::STATE_PATH()), before);
            EXPECT_EQ(selected(), "15 分钟");
            // With no record, the next apply reads the machine's value first.
            const int readsBefore = reads;
            choose("2 分钟");
            apply();
            // Lacking a usable record, apply reads the machine's 10 and saves it over the negative
            // value.
            EXPECT_EQ(reads, readsBefore + 1);
            EXPECT_EQ(saved().displaySleepOriginal, 10);
        }
    }
}

TEST_F(DisplaySleep, SnapshotWithACustomValue) {
    writeState([](core::AppState& s) {
        s.displaySleepMinutes = 45;
        s.displaySleepOriginal = 10;
    });
    open();
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(panel->displaySleepCustomField->stringValue(), "45");
    paneltest::snapshotPanel(*panel, "display_sleep_custom");
    // The picture shows it: the minutes written in the custom field, no title
    // in the pop-up, the apply button in the accent colour.
    const platform::Image shot = panel->snapshot();
    const platform::Rect field = panel->displaySleepCustomField->frame().insetBy(4, 3);
    // Light ink inside the inset field frame shows the digits were drawn.
    EXPECT_GT(uitest::countPixels(shot, field, uitest::isLightInk), 20);
    const platform::Rect popup = panel->displaySleepPopup->frame();
    const platform::Rect popupTitle{popup.minX() + 6, popup.minY() + 4, popup.width() * 0.7, popup.height() - 8};
    // The title area is the pop-up frame less 6 on the left and 4 at top and bottom, over 70% of
    // its width. Finding no light ink there shows no item title is drawn.
    EXPECT_EQ(uitest::countPixels(shot, popupTitle, uitest::isLightInk), 0);
    const platform::Rect applyBtn = buttonTitled(*panel, "应用设置")->frame();
    // The pixel 8 points in from the apply button's left edge, at its vertical middle, must match
    // the accent colour.
    EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(shot, {applyBtn.minX() + 8, applyBtn.midY()}),
                                platform::systemColor(platform::SystemColor::ControlAccent)));
}
