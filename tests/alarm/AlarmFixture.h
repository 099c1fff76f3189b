#pragma once
// Shared by the alarm tests: a fresh engine per test, its callbacks recorded,
// a fake sound backend to look at, one known screen, and small file helpers.

#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/sys/ProcessActivity.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace alarmtest {

// One onUpdate call.
struct Update {
    double remaining;
    bool running;
    bool paused;
};

// The one screen of these tests: 1440 x 900 with a 25-point bar at the top.
inline const platform::Screen TEST_SCREEN{{0, 0, 1440, 900}, {0, 0, 1440, 875}};

class AlarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Screen::setScreensForTesting(std::vector<platform::Screen>{TEST_SCREEN});
        sounds = std::make_shared<platform::FakeSoundBackend>();
        platform::setSoundBackend(sounds);
        systemSounds = testenv::tempDir();
        platform::setSystemSoundsDir(systemSounds);
        touch(systemSounds + "/Glass.aiff");
        engine = alarms::AlarmManager::create();
        engine->onUpdate = [this](double r, bool run, bool pause) { updates.push_back({r, run, pause}); };
    }
    void TearDown() override {
        engine.reset();
        platform::setSystemSoundsDir("");
        platform::Screen::setScreensForTesting(std::nullopt);
    }

    // Moves the test clock on.
    static void advance(double seconds) { testenv::clock().advance(seconds); }
    static double now() { return testenv::clock().now(); }

    // A file with some bytes in it (folders made as needed).
    static void touch(const std::string& path, const std::string& bytes = "x") {
        platform::files::createDirectories(std::filesystem::path(path).parent_path().string());
        ASSERT_TRUE(platform::files::writeAtomic(path, bytes)) << path;
    }
    static void makeFifo(const std::string& path) {
        platform::files::createDirectories(std::filesystem::path(path).parent_path().string());
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }

    // Runs the engine to expiry of a short countdown, so that the alert shows.
    void expireShortCountdown(double seconds = 1.01) {
        engine->start(seconds);
        advance(seconds + 0.25);
        ASSERT_TRUE(engine->shownAlertPanel());
    }

    std::shared_ptr<alarms::AlarmManager> engine;
    std::vector<Update> updates;
    std::shared_ptr<platform::FakeSoundBackend> sounds;
    std::string systemSounds;
};

}  // namespace alarmtest
