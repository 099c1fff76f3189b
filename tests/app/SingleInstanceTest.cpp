// One copy per work folder: the claim a start makes before it writes
// anything, and the leftovers it clears once the folder is its own.

#include "app/SingleInstance.h"
#include "core/Paths.h"
#include "core/PopoverController.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/UserDefaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace files = platform::files;
using platform::FileLock;

namespace {

// Leftovers of interrupted saves: of the application's own files, and of
// files in the work folder that are not its own.
const std::vector<std::string> OWN_LEFTOVERS{"auto_restart_state.json.tockwell-tmp-0123456789ab",
                                             "auto_restart_state.json.tockwell-tmp-fedcba987654",
                                             "auto_restart_state.json.rejected.tockwell-tmp-0123456789ab",
                                             ".auto_restart_running.tockwell-tmp-0123456789ab",
                                             "backgrounds/alarm_bg.jpg.tockwell-tmp-0123456789ab"};
const std::vector<std::string> OTHER_FILES{"auto_restart_check.sh.tockwell-tmp-0123456789ab",
                                           "launchd_stdout.log.tockwell-tmp-0123456789ab",
                                           "auto_restart_state.json.tmp",
                                           "auto_restart_state.json.tmpbackup",
                                           "auto_restart_state.json.bak",
                                           "backgrounds",
                                           "backgrounds/alarm_bg.jpg",
                                           "backgrounds/alarm_bg.jpg.tmpbackup"};

void makeWorkFolderWith(const std::vector<std::string>& names) {
    ASSERT_TRUE(files::createDirectories(core::ALARM_BG_DIR()));
    for (const auto& name : names)
        if (name != "backgrounds") ASSERT_TRUE(files::writeAtomic(core::WORK_DIR() + "/" + name, "x")) << name;
}

// The work folder's names, and those of its backgrounds folder after it.
std::vector<std::string> workFolder() {
    auto names = files::list(core::WORK_DIR());
    for (const auto& name : files::list(core::ALARM_BG_DIR())) names.push_back("backgrounds/" + name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SingleInstance, TheFirstStartHoldsTheFolderAndClearsItsOwnLeftovers) {
    std::vector<std::string> all = OWN_LEFTOVERS;
    all.insert(all.end(), OTHER_FILES.begin(), OTHER_FILES.end());
    makeWorkFolderWith(all);
    // Beside the agents and the defaults too.
    const std::string tmp = ".tockwell-tmp-0123456789ab";
    const std::string defaults = platform::preferencesDir() + "/" + core::DEFAULTS_DOMAIN + ".plist";
    const std::vector<std::string> elsewhere{core::restartAgentPlistPath(), core::loginAgentPlistPath(), defaults};
    for (const auto& path : elsewhere) {
        ASSERT_TRUE(files::createDirectories(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(files::writeAtomic(path + tmp, "x"));
        ASSERT_TRUE(files::writeAtomic(path + ".tmpbackup", "mine"));
    }
    testing::internal::CaptureStdout();
    std::optional<FileLock> claim = app::claimWorkFolder();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->state(), FileLock::State::Held);
    EXPECT_EQ(workFolder(), sorted(OTHER_FILES)) << "nothing is made for the lock";
    EXPECT_EQ(files::read(core::WORK_DIR() + "/auto_restart_state.json.tmpbackup"), "x");
    for (const auto& path : elsewhere) {
        EXPECT_FALSE(files::exists(path + tmp)) << path;
        EXPECT_EQ(files::read(path + ".tmpbackup"), "mine") << path;
    }
    // While it is held, a second start is refused.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(app::claimWorkFolder());
    testing::internal::GetCapturedStdout();
}

// Another copy holds the work folder: this start says so in one line and ends,
// and touches nothing there, not even a save of the other copy in flight.
TEST(SingleInstance, ASecondStartEndsAndLeavesEverythingAsItWas) {
    makeWorkFolderWith(OWN_LEFTOVERS);
    FileLock other = FileLock::tryLockFolder(core::WORK_DIR());
    ASSERT_EQ(other.state(), FileLock::State::Held);
    const auto before = workFolder();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(app::claimWorkFolder());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(app::ALREADY_RUNNING_LOG_LINE) + core::WORK_DIR() + "\n");
    EXPECT_EQ(workFolder(), before);
}

// The application never makes its work folder: without one there is no lock
// to take, and it runs as it always has.
TEST(SingleInstance, WithoutAWorkFolderTheStartGoesOnAndMakesNothing) {
    ASSERT_FALSE(files::exists(core::WORK_DIR()));
    std::optional<FileLock> claim = app::claimWorkFolder();
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->state(), FileLock::State::Unavailable);
    EXPECT_FALSE(files::exists(core::WORK_DIR()));
}

// Whatever another program does inside the work folder while a copy runs (the
// lock's old file removed or replaced, something else at its name, the folder
// made read-only), a second start is still refused and the first keeps its claim.
TEST(SingleInstance, NothingDoneInsideTheFolderLetsASecondCopyIn) {
    const std::string oldLock = ".auto_restart_instance.lock";
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> tamper;
    };
    const Case cases[] = {
        {"the old lock file removed",
         [&](const std::string& dir) {
             ASSERT_TRUE(files::writeAtomic(dir + "/" + oldLock, ""));
             ASSERT_TRUE(files::remove(dir + "/" + oldLock));
         }},
        {"a new file moved over the old lock file",
         [&](const std::string& dir) { ASSERT_TRUE(files::writeAtomic(dir + "/" + oldLock, "new")); }},
        {"a folder at its name",
         [&](const std::string& dir) { ASSERT_TRUE(files::createDirectories(dir + "/" + oldLock)); }},
        {"a FIFO at its name",
         [&](const std::string& dir) { ASSERT_EQ(::mkfifo((dir + "/" + oldLock).c_str(), 0600), 0); }},
        {"a link at its name",
         [&](const std::string& dir) { ASSERT_EQ(::symlink("/nowhere", (dir + "/" + oldLock).c_str()), 0); }},
        {"the state file removed", [&](const std::string& dir) { files::remove(dir + "/auto_restart_state.json"); }},
        {"the folder made read-only", [&](const std::string& dir) { ASSERT_EQ(::chmod(dir.c_str(), 0555), 0); }},
    };
    ASSERT_TRUE(files::createDirectories(core::WORK_DIR()));
    for (const auto& c : cases) {
        std::optional<FileLock> first = app::claimWorkFolder();
        ASSERT_TRUE(first);
        ASSERT_EQ(first->state(), FileLock::State::Held) << c.what;
        c.tamper(core::WORK_DIR());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(app::claimWorkFolder()) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(app::ALREADY_RUNNING_LOG_LINE) + core::WORK_DIR() + "\n")
            << c.what;
        EXPECT_EQ(FileLock::tryLockFolder(core::WORK_DIR()).state(), FileLock::State::HeldElsewhere)
            << c.what << ": the first copy keeps its claim";
        first.reset();
        ::chmod(core::WORK_DIR().c_str(), 0755);
        files::removeAll(core::WORK_DIR() + "/" + oldLock);
    }
}
