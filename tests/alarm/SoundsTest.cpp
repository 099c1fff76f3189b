// The alarm's sounds: the system list, the imported sounds, the preview with
// its replay and the beep; all through the fake sound backend.

#include "AlarmFixture.h"

#include <filesystem>
#include <limits>

using namespace alarmtest;
using alarms::AlarmManager;

namespace {

class SoundsTest : public AlarmTest {
protected:
    std::string alarmDir() const { return core::ALARM_DIR(); }
    std::string sound(const std::string& name) const { return alarmDir() + "/" + name; }
};

}  // namespace

// ---- The system sounds -----------------------------------------------------------

TEST_F(SoundsTest, SystemSoundsAreListedByNameSortedWithGlassWhenThereAreNone) {
    const std::string dir = testenv::tempDir();
    platform::setSystemSoundsDir(dir);
    EXPECT_EQ(AlarmManager::soundNames(), (std::vector<std::string>{"Glass"}));  // empty folder

    for (const char* name : {"Ping.aiff", "Basso.aiff", "zeta.wav", "Alpha.caf", "Tink.WAV", "notes.txt",
                             "Pop.aif", "Hero.caf", "Hero.wav"})
        touch(dir + "/" + name);
    // Endings compared as written; capitals sort before small letters; a
    // name with two endings appears twice.
    EXPECT_EQ(AlarmManager::soundNames(),
              (std::vector<std::string>{"Alpha", "Basso", "Hero", "Hero", "Ping", "zeta"}));

    platform::setSystemSoundsDir(dir + "/missing");
    EXPECT_EQ(AlarmManager::soundNames(), (std::vector<std::string>{"Glass"}));
}

TEST_F(SoundsTest, OnlyPingAndBassoGiveBassoThenPing) {
    const std::string dir = testenv::tempDir();
    platform::setSystemSoundsDir(dir);
    touch(dir + "/Ping.aiff");
    touch(dir + "/Basso.aiff");
    EXPECT_EQ(AlarmManager::soundNames(), (std::vector<std::string>{"Basso", "Ping"}));
}

// ---- The imported sounds -----------------------------------------------------------

TEST_F(SoundsTest, ImportedSoundsAreRegularFilesWithASoundExtensionInAnyCase) {
    for (const char* name : {"Bell.MP3", "bell.wav", "notes.txt", "a.b.mp3", "noext", "Tone.AaC", "x.M4A",
                             "Chime.aiff", "Drop.caf", "song.mp3.txt"})
        touch(sound(name));
    platform::files::createDirectories(sound("folder.mp3"));
    makeFifo(sound("pipe.wav"));
    std::filesystem::create_symlink(sound("Bell.MP3"), sound("linked.m4a"));
    std::filesystem::create_symlink(sound("gone.mp3"), sound("dangling.aac"));

    engine->customSounds["stale"] = "/nowhere.mp3";
    engine->reloadCustomSounds();
    std::map<std::string, std::string> want = {
        {"Bell", sound("Bell.MP3")},  {"bell", sound("bell.wav")},     {"a.b", sound("a.b.mp3")},
        {"Tone", sound("Tone.AaC")},  {"x", sound("x.M4A")},           {"Chime", sound("Chime.aiff")},
        {"Drop", sound("Drop.caf")},  {"linked", sound("linked.m4a")},
    };
    EXPECT_EQ(engine->customSounds, want);
}

TEST_F(SoundsTest, OfTwoFilesWithOneNameTheOneListedLastWins) {
    touch(sound("Ring.mp3"));
    touch(sound("Ring.m4a"));
    std::string last;
    for (const std::string& e : platform::files::list(alarmDir()))
        if (e.rfind("Ring.", 0) == 0) last = e;
    engine->reloadCustomSounds();
    ASSERT_EQ(engine->customSounds.size(), 1u);
    EXPECT_EQ(engine->customSounds.at("Ring"), sound(last));
}

TEST_F(SoundsTest, AMissingFolderEmptiesTheList) {
    engine->customSounds["old"] = "/x/old.mp3";
    engine->reloadCustomSounds();  // ALARM_DIR does not exist
    EXPECT_TRUE(engine->customSounds.empty());
}

// ---- The preview ---------------------------------------------------------------------

TEST_F(SoundsTest, ThePreviewPlaysAndPlaysAgainFromTheStartAfterOnePointFourSeconds) {
    engine->playSound();  // "Glass" of the system sounds folder
    ASSERT_EQ(sounds->plays.size(), 1u);
    EXPECT_EQ(sounds->plays[0].path, systemSounds + "/Glass.aiff");
    EXPECT_FLOAT_EQ(sounds->plays[0].volume, 0.5f);
    EXPECT_FALSE(sounds->plays[0].loops);
    EXPECT_EQ(sounds->playingCount(), 1);

    advance(1.39);
    EXPECT_EQ(sounds->plays.size(), 1u);
    advance(0.01);
    ASSERT_EQ(sounds->plays.size(), 2u);  // stopped and played again
    EXPECT_EQ(sounds->playingCount(), 1);
    advance(10);
    EXPECT_EQ(sounds->plays.size(), 2u);  // once only
}

TEST_F(SoundsTest, TheReplayHoldsTheSoundNotTheEngine) {
    engine->playSound();
    sounds->finishAll();  // a short sound has ended before the replay
    engine.reset();
    advance(1.4);
    EXPECT_EQ(sounds->plays.size(), 2u);  // replayed although the engine is gone
    EXPECT_EQ(sounds->playingCount(), 1);
}

TEST_F(SoundsTest, TwoPreviewsRestartTheSoundAndEachReplaysItsOwn) {
    engine->playSound();
    advance(0.5);
    engine->playSound();
    EXPECT_EQ(sounds->plays.size(), 2u);
    advance(0.9);  // the first replay at 1.4 s
    EXPECT_EQ(sounds->plays.size(), 3u);
    advance(0.5);  // the second at 1.9 s
    EXPECT_EQ(sounds->plays.size(), 4u);
}

TEST_F(SoundsTest, VolumeIsLimitedAndSilenceMeansNoSoundAndNoBeep) {
    struct Case {
        float volume;
        bool plays;
        float played;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0, false, 0},       {0.001f, false, 0}, {0.002f, true, 0.002f}, {1.5f, true, 1},
                          {-1, false, 0},      {nan, false, 0},    {1, true, 1},            {0.3f, true, 0.3f}};
    auto& app = platform::Application::shared();
    for (const Case& c : cases) {
        sounds->plays.clear();
        app.resetBeepCount();
        engine->volume = c.volume;
        engine->playSound();
        EXPECT_EQ(app.beepCount(), 0) << c.volume;
        ASSERT_EQ(sounds->plays.size(), c.plays ? 1u : 0u) << c.volume;
        if (c.plays) {
            EXPECT_FLOAT_EQ(sounds->plays[0].volume, c.played);
        }
    }
}

TEST_F(SoundsTest, TheChosenFileComesBeforeTheNameAndAnEmptyNameIsGlass) {
    touch(sound("Mine.mp3"));
    touch(systemSounds + "/Ping.aiff");
    struct Case {
        std::optional<std::string> file;
        std::string name;
        std::string played;  // "" for the beep
    };
    const Case cases[] = {
        {sound("Mine.mp3"), "Ping", sound("Mine.mp3")},
        {std::nullopt, "Ping", systemSounds + "/Ping.aiff"},
        {std::nullopt, "", systemSounds + "/Glass.aiff"},
        {std::nullopt, "NoSuchSound", ""},
        {sound("missing.mp3"), "Ping", ""},  // the file is chosen: no falling back to the name
        {core::ALARM_DIR(), "Ping", ""},      // a folder is no sound
    };
    auto& app = platform::Application::shared();
    for (const Case& c : cases) {
        sounds->plays.clear();
        app.resetBeepCount();
        engine->selectedURL = c.file;
        engine->soundName = c.name;
        engine->playSound();
        if (c.played.empty()) {
            EXPECT_TRUE(sounds->plays.empty()) << c.name;
            EXPECT_EQ(app.beepCount(), 1) << c.name;
            advance(2);  // no replay is scheduled for the beep
            EXPECT_EQ(app.beepCount(), 1);
            EXPECT_TRUE(sounds->plays.empty());
        } else {
            ASSERT_EQ(sounds->plays.size(), 1u) << c.name;
            EXPECT_EQ(sounds->plays[0].path, c.played);
            EXPECT_EQ(app.beepCount(), 0);
        }
        advance(2);
    }
}

TEST_F(SoundsTest, AnUnreadableSoundFileBeeps) {
    touch(sound("Bad.mp3"));
    sounds->unreadable.push_back(sound("Bad.mp3"));
    engine->selectedURL = sound("Bad.mp3");
    auto& app = platform::Application::shared();
    app.resetBeepCount();
    engine->playSound();
    EXPECT_EQ(app.beepCount(), 1);
    EXPECT_TRUE(sounds->plays.empty());
}

TEST_F(SoundsTest, AFifoChosenAsTheSoundIsNeverOpened) {
    makeFifo(sound("pipe.mp3"));
    engine->selectedURL = sound("pipe.mp3");
    auto& app = platform::Application::shared();
    app.resetBeepCount();
    engine->playSound();  // would block here if the FIFO were opened
    EXPECT_EQ(app.beepCount(), 1);
    EXPECT_EQ(platform::Sound::fromFile(sound("pipe.mp3")), nullptr);
}
