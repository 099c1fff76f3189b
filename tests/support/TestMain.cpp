#include "support/TestEnv.h"

#include "platform/sys/AdminCommand.h"
#include "platform/sys/Notifications.h"
#include "platform/sys/Sound.h"
#include "platform/sys/Workspace.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

std::string gHome;
std::shared_ptr<platform::ManualScheduler> gClock;
int gTempCounter = 0;
const char* const DEFAULT_TZ = "Asia/Shanghai";

// No test reaches the desktop or the administrator: what a test does not
// replace itself is recorded or refused here.
class RefusingAdmin : public platform::admin::AdminExecutor {
public:
    platform::admin::AdminResult run(const std::string&) override {
        return {platform::admin::AdminOutcome::Failed, "no administrator commands in tests"};
    }
};

void installTestSeams() {
    platform::Application::shared().resetForTesting();
    platform::NotificationCenter::current().setSink(
        std::make_shared<platform::RecordingNotificationSink>());
    platform::Workspace::shared().setOpener([](const std::string&) { return true; });
    platform::Workspace::shared().setFileExists({});
    platform::setSoundBackend(std::make_shared<platform::FakeSoundBackend>());
    platform::admin::setAdminExecutor(std::make_shared<RefusingAdmin>());
}

void applyTz(const std::string& tz) {
    ::setenv("TZ", tz.c_str(), 1);
    ::tzset();
}

class PerTestReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::error_code ec;
        for (auto& e : fs::directory_iterator(gHome, ec)) fs::remove_all(e.path(), ec);
        applyTz(DEFAULT_TZ);
        gClock = std::make_shared<platform::ManualScheduler>();
        platform::setScheduler(gClock);
        installTestSeams();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { applyTz(DEFAULT_TZ); }
};

}  // namespace

namespace testenv {

platform::ManualScheduler& clock() { return *gClock; }
std::string home() { return gHome; }

std::string snapshotDir() {
    std::string dir = TOCKWELL_SNAPSHOT_DIR;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

std::string tempDir() {
    std::string dir = gHome + "/tmp-" + std::to_string(++gTempCounter);
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

void setTimeZone(const std::string& tz) { applyTz(tz); }

}  // namespace testenv

int main(int argc, char** argv) {
    // A temporary HOME before anything reads it: no test may touch the user's.
    std::string tmpl = (fs::temp_directory_path() / "tockwell-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    gHome = tmpl;
    ::setenv("HOME", gHome.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    applyTz(DEFAULT_TZ);

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // as the application does
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestReset);
    gClock = std::make_shared<platform::ManualScheduler>();
    platform::setScheduler(gClock);

    int rc = RUN_ALL_TESTS();
    // Whatever the last test left scheduled (and the views its blocks hold)
    // goes while the Qt application still exists.
    platform::setScheduler(nullptr);
    gClock.reset();
    std::error_code ec;
    fs::remove_all(gHome, ec);
    return rc;
}
