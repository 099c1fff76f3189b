// Imported alarm sounds: the file dialog, the free name in the alarm folder,
// the sound list, deleting with its confirmation, the delete button's state.

#include "PanelFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using paneltest::buttonTitled;
using paneltest::clickCentre;
using paneltest::PanelTest;
using paneltest::writeFile;

namespace {

// Fixture for the alarm-sound import tests. It adds a scratch folder for source files that lies
// outside the alarm folder, so a test can check that an import copies the file and leaves the
// original in place.
class SoundFiles : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // A fresh temporary folder per test, so source names such as song.mp3 never collide
        // between tests.
        sources = testenv::tempDir();
    }
    // A source file outside the alarm folder.
    std::string source(const std::string& name, const std::string& bytes = "ID3 sound") {
        const std::string path = sources + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    // Clicks "📁 铃声" and answers the dialog with `paths` (none: cancel).
    void importThroughDialog(const std::vector<std::string>& paths) {
        // The answer is queued before the click because the fake open panel hands out its queued
        // answers to the dialogs it shows. runPending then runs whatever the click scheduled on
        // the test clock, so the import's effects are in place when the caller checks them.
        openPanels->answers.push_back(paths);
        clickCentre(*buttonTitled(*panel, "📁 铃声"));
        testenv::clock().runPending();
    }
    std::vector<std::string> folder() const {
        auto names = platform::files::list(core::ALARM_DIR());
        // Sorted by byte value, so the order is fixed. For example "SONG.MP3" comes before "song
        // (1).mp3" because 'S' is below 's', and "song (1).mp3" comes before "song.mp3" because a
        // space is below '.'.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> items() const { return panel->alarmSoundPopup->itemTitles(); }
    // The list as "Basso Glass Ping | a b" (the separator as "|").
    std::string list() const {
        std::string out;
        // Items are joined by single spaces, with a separator written as "|". The three system
        // sounds, a separator and an item "a" therefore give "Basso Glass Ping | a".
        for (const auto& it : panel->alarmSoundPopup->items()) out += (out.empty() ? "" : " ") + (it.separator ? "|" : it.title);
        return out;
    }
    std::string sources;
};

}  // namespace

TEST_F(SoundFiles, TheDialogAsksForOneSoundFile) {
    open();
    // An empty answer stands for pressing Cancel in the dialog.
    importThroughDialog({});
    ASSERT_EQ(openPanels->shown.size(), 1u);
    const auto& shown = openPanels->shown[0];
    EXPECT_EQ(shown.title, "选择闹铃音频文件");
    EXPECT_TRUE(shown.canChooseFiles);
    EXPECT_FALSE(shown.canChooseDirectories);
    EXPECT_FALSE(shown.allowsMultipleSelection);
    EXPECT_EQ(shown.allowedExtensions, (std::vector<std::string>{"mp3", "m4a", "wav", "aiff", "caf", "aac"}));
    // Cancelled: nothing changed.
    EXPECT_FALSE(platform::files::exists(core::ALARM_DIR()));
    EXPECT_EQ(list(), "Basso Glass Ping");
    EXPECT_FALSE(saved().alarmSound);
    EXPECT_TRUE(sounds->plays.empty());
}

TEST_F(SoundFiles, EachImportGetsANameWhoseKeyIsFreeAndIsChosenAndPlayed) {
    open();
    const std::string mp3 = source("song.mp3", "first");
    struct Step {
        std::string source;
        const char* file;
        const char* key;
    };
    // Traced in order. The first copy takes song.mp3. The same source again finds song.mp3 taken
    // and gets song (1).mp3. song.wav would have the key song and song (1).wav the key song (1),
    // both in use, so it becomes song (2).wav. SONG is a different key from song, so it keeps its
    // name.
    const Step steps[] = {
        {mp3, "song.mp3", "song"},
        {mp3, "song (1).mp3", "song (1)"},
        // song.wav would share the key "song" with song.mp3, and song (1).wav
        // the key of song (1).mp3.
        {source("song.wav", "wave"), "song (2).wav", "song (2)"},
        {source("SONG.MP3"), "SONG.MP3", "SONG"},   // extensions compare in lower case
    };
    // Each successful import previews exactly once, so the expected play count grows by one per
    // step.
    size_t plays = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.file);
        importThroughDialog({s.source});
        const std::string path = core::ALARM_DIR() + "/" + s.file;
        EXPECT_TRUE(platform::files::isRegularFile(path));
        EXPECT_EQ(platform::files::read(path), platform::files::read(s.source));
        EXPECT_TRUE(platform::files::exists(s.source));   // the source stays
        EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), s.key);
        EXPECT_EQ(engine().selectedURL, path);
        // While an imported file is selected by URL, the engine's system sound name stays empty.
        EXPECT_EQ(engine().soundName, "");
        EXPECT_EQ(saved().alarmSound, s.key);
        EXPECT_TRUE(panel->alarmDeleteBtn->isEnabled());
        ASSERT_EQ(sounds->plays.size(), ++plays);
        EXPECT_EQ(sounds->plays.back().path, path);
    }
    EXPECT_EQ(folder(), (std::vector<std::string>{"SONG.MP3", "song (1).mp3", "song (2).wav", "song.mp3"}));
    // System sounds come first, then the separator, then the imported keys in the same byte order
    // as the folder, with SONG first.
    EXPECT_EQ(list(), "Basso Glass Ping | SONG song song (1) song (2)");
    // Every key stands for exactly the file it was imported as.
    EXPECT_EQ(engine().customSounds.size(), 4u);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(SoundFiles, ANameIsTakenByAnyEntryAFolderOrADanglingLink) {
    const std::string dir = core::ALARM_DIR();
    ASSERT_TRUE(platform::files::createDirectories(dir + "/beep"));
    // A link to a path that does not exist, so only the name is present in the folder.
    ASSERT_EQ(::symlink("/nowhere/at/all.mp3", (dir + "/tune.mp3").c_str()), 0);
    writeFile(dir + "/notes.txt", "not a sound");
    open();
    struct Case {
        const char* name;
        const char* file;
    };
    // The expected names: the folder "beep" makes beep.wav move to beep (1).wav. The link holds
    // the key tune, so tune.mp3 gets tune (1) and tune.m4a goes on to tune (2). notes.txt blocks
    // the key notes even though txt is not a sound extension.
    const Case cases[] = {
        {"beep.wav", "beep (1).wav"},    // the folder "beep" has the key beep
        {"tune.mp3", "tune (1).mp3"},    // a dangling link is taken
        {"tune.m4a", "tune (2).m4a"},    // ... and so is its key
        {"notes.aac", "notes (1).aac"},  // a file of any extension holds its key
    };
    for (const auto& c : cases) {
        importThroughDialog({source(c.name)});
        EXPECT_TRUE(platform::files::isRegularFile(dir + "/" + c.file)) << c.file;
    }
    // The link still leads nowhere, the folder is still a folder.
    EXPECT_TRUE(platform::files::isDirectory(dir + "/beep"));
    struct stat st {};
    // lstat is used rather than stat because stat would follow the dangling link and fail.
    EXPECT_EQ(::lstat((dir + "/tune.mp3").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SoundFiles, AFailedCopyBeepsAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<std::string()> prepare;   // returns the source
    };
    const Case cases[] = {
        {"source is a FIFO", [this] {
             const std::string p = sources + "/pipe.mp3";
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
             return p;
         }},
        {"source is gone", [this] { return sources + "/missing.mp3"; }},
        {"the alarm folder cannot be made", [this] {
             // A plain file at the alarm folder's path makes creating the folder impossible.
             writeFile(core::ALARM_DIR(), "a file where the folder should be");
             return source("song.mp3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is rewritten before each open, so every case starts with Ping chosen and can
        // check that the choice survives the failure.
        writeState([](core::AppState& s) { s.alarmSound = "Ping"; });
        open();
        const int before = beeps();
        importThroughDialog({c.prepare()});
        EXPECT_EQ(beeps(), before + 1);
        EXPECT_EQ(list(), "Basso Glass Ping");
        EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), "Ping");
        EXPECT_EQ(saved().alarmSound, "Ping");
        EXPECT_TRUE(sounds->plays.empty());
        // In some cases the folder was never made. Where it exists it must hold no partial copy.
        if (platform::files::isDirectory(core::ALARM_DIR())) { EXPECT_TRUE(folder().empty()); }
        // Removes the folder, or the blocking file from the third case, so the next case starts
        // clean.
        platform::files::remove(core::ALARM_DIR());
    }
}

// An imported Glass.mp3 hides the system Glass from the list and is played from the alarm folder
// instead.
TEST_F(SoundFiles, ASoundNamedLikeASystemSoundTakesItsPlaceUntilDeleted) {
    open();
    importThroughDialog({source("Glass.mp3")});
    EXPECT_EQ(list(), "Basso Ping | Glass");
    EXPECT_EQ(engine().selectedURL, core::ALARM_DIR() + "/Glass.mp3");
    EXPECT_EQ(sounds->plays.back().path, core::ALARM_DIR() + "/Glass.mp3");

    // Deleting the import brings the system Glass back, and it is selected by name rather than by
    // URL.
    clickCentre(*panel->alarmDeleteBtn);
    EXPECT_EQ(list(), "Basso Glass Ping");
    EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), "Glass");
    EXPECT_EQ(engine().soundName, "Glass");
    EXPECT_FALSE(engine().selectedURL);
    EXPECT_EQ(sounds->plays.back().path, systemSounds + "/Glass.aiff");
}

TEST_F(SoundFiles, DeletingRemovesTheChosenImportedSoundAtOnce) {
    const std::string dir = core::ALARM_DIR();
    writeFile(dir + "/alpha.mp3");
    writeFile(dir + "/beta.wav");
    // beta is chosen at open, so the delete button starts out enabled.
    writeState([](core::AppState& s) { s.alarmSound = "beta"; });
    open();
    EXPECT_EQ(list(), "Basso Glass Ping | alpha beta");
    EXPECT_TRUE(panel->alarmDeleteBtn->isEnabled());
    EXPECT_EQ(engine().selectedURL, dir + "/beta.wav");

    // No question asked: the file goes, Glass is chosen, saved and previewed.
    clickCentre(*panel->alarmDeleteBtn);
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_FALSE(platform::files::exists(dir + "/beta.wav"));
    EXPECT_TRUE(platform::files::exists(dir + "/alpha.mp3"));
    EXPECT_EQ(list(), "Basso Glass Ping | alpha");
    EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), "Glass");
    EXPECT_EQ(saved().alarmSound, "Glass");
    EXPECT_EQ(engine().soundName, "Glass");
    EXPECT_FALSE(engine().selectedURL);
    EXPECT_FALSE(engine().customSounds.count("beta"));
    EXPECT_FALSE(panel->alarmDeleteBtn->isEnabled());
    ASSERT_EQ(sounds->plays.size(), 1u);
    EXPECT_EQ(sounds->plays[0].path, systemSounds + "/Glass.aiff");

    // The last imported sound: the separator goes with it.
    panel->alarmSoundPopup->userSelect(4);
    EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), "alpha");
    EXPECT_TRUE(panel->alarmDeleteBtn->isEnabled());
    clickCentre(*panel->alarmDeleteBtn);
    EXPECT_EQ(list(), "Basso Glass Ping");
    EXPECT_TRUE(folder().empty());
}

TEST_F(SoundFiles, TheDeleteButtonIsOnlyForImportedSounds) {
    writeFile(core::ALARM_DIR() + "/alpha.mp3");
    open();
    auto& popup = *panel->alarmSoundPopup;
    EXPECT_EQ(popup.titleOfSelectedItem(), "Basso");
    EXPECT_FALSE(panel->alarmDeleteBtn->isEnabled());
    popup.userSelect(popup.indexOfItem("alpha"));
    EXPECT_TRUE(panel->alarmDeleteBtn->isEnabled());
    popup.userSelect(popup.indexOfItem("Ping"));
    EXPECT_FALSE(panel->alarmDeleteBtn->isEnabled());
    // A disabled button cannot be pressed; reached all the same (a stale
    // state), a system sound only beeps.
    clickCentre(*panel->alarmDeleteBtn);
    // Clicking a disabled button does nothing, so there is no beep.
    EXPECT_EQ(beeps(), 0);
    // Called directly, deleting with a system sound selected only beeps. It shows no alert and
    // touches no file.
    panel->alarmDeleteSound();
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_TRUE(platform::files::exists(core::ALARM_DIR() + "/alpha.mp3"));
}

TEST_F(SoundFiles, AFileRemovedOutsideStaysChosenUntilTheNextBuildAndThenBeeps) {
    writeFile(core::ALARM_DIR() + "/alpha.mp3");
    writeState([](core::AppState& s) { s.alarmSound = "alpha"; });
    open();
    platform::files::remove(core::ALARM_DIR() + "/alpha.mp3");
    // The engine still points at the removed file, so playing it falls back to a beep.
    engine().playSound();
    EXPECT_EQ(beeps(), 1);
    // The rebuild no longer finds alpha, so the selection falls to Basso, the first item. The
    // saved choice is left as it was.
    panel->refresh();
    EXPECT_EQ(panel->alarmSoundPopup->titleOfSelectedItem(), "Basso");
    EXPECT_EQ(engine().soundName, "Basso");
    EXPECT_EQ(saved().alarmSound, "alpha");   // until the user chooses
}
