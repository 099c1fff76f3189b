#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace files = platform::files;
using core::AppState;

namespace {

void makeWorkDir() { ASSERT_TRUE(files::createDirectories(core::WORK_DIR())); }

}  // namespace

TEST(StateFile, DefaultsSaveExactlySixMembers) {
    makeWorkDir();
    AppState().save();
    EXPECT_EQ(files::read(core::STATE_PATH()).value_or(""),
              R"({"enabled":false,"restartIntervalDays":14,"restartHour":12,"restartMinute":0,)"
              R"("accentColorHex":"#34C759","displaySleepMinutes":-1})");
}

TEST(StateFile, SaveWithoutWorkFolderWritesNothing) {
    AppState().save();
    EXPECT_FALSE(files::exists(core::WORK_DIR()));
}

TEST(StateFile, ReloadReadsBackWhatWasSaved) {
    makeWorkDir();
    AppState s;
    s.enabled = true;
    s.restartIntervalDays = 7;
    s.alarmVolume = 0.25;
    s.menuMetrics = std::vector<std::string>{"cpu", "net"};
    s.alarmBgCrop = std::vector<double>{0, 0.125, 1, 0.5};
    s.save();
    AppState r;
    r.reload();
    EXPECT_EQ(r, s);
}
