// Administrator commands through a fake executor, and the pkexec executor
// against a stand-in pkexec script (the real one never runs in tests).

#include "monitor/AdminCommand.h"
#include "monitor/DisplaySleep.h"
#include "platform/sys/AdminCommand.h"
#include "platform/sys/Files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

using platform::admin::AdminOutcome;
using platform::admin::AdminResult;

// Records every command it is given and answers each with the same fixed result, so a test can see
// both what was asked and how the caller mapped the answer.
class FakeExecutor : public platform::admin::AdminExecutor {
public:
    explicit FakeExecutor(AdminResult r) : result(std::move(r)) {}
    AdminResult run(const std::string& command) override {
        commands.push_back(command);
        return result;
    }
    AdminResult result;
    std::vector<std::string> commands;
};

class AdminTest : public ::testing::Test {
protected:
    // Makes a fake with the given result the active executor and returns it, so the test can read
    // the commands it received.
    std::shared_ptr<FakeExecutor> install(AdminResult r) {
        auto fake = std::make_shared<FakeExecutor>(std::move(r));
        platform::admin::setAdminExecutor(fake);
        return fake;
    }
    void TearDown() override {
        // Back to a failing stand-in, never the real pkexec.
        platform::admin::setAdminExecutor(
            std::make_shared<FakeExecutor>(AdminResult{AdminOutcome::Failed, "no admin in tests"}));
    }
};

// What one completion callback saw: how often it ran, and with which flag and message.
struct Call {
    int calls = 0;
    bool ok = false;
    std::string message;
};

// One executor result, with the flag both callers must report and the message each gives, since
// the display-sleep path words a cancellation differently.
struct MappingCase {
    AdminResult executor;
    bool ok;
    std::string adminMessage;    // runAdminCommand
    std::string displayMessage;  // applyDisplaySleep
};

TEST_F(AdminTest, OutcomesMapToFlagAndMessage) {
    const MappingCase cases[] = {
        {{AdminOutcome::Success, ""}, true, "", ""},
        {{AdminOutcome::Cancelled, ""}, false, "已取消", "已取消（未输入密码）"},
        {{AdminOutcome::Failed, "/bin/sh: 1: purge: not found"}, false,
         "/bin/sh: 1: purge: not found", "/bin/sh: 1: purge: not found"},
        {{AdminOutcome::Failed, ""}, false, "未知错误", "未知错误"},
    };
    // Each pass installs a new fake, so its command list holds only this pass's two calls.
    for (const auto& c : cases) {
        auto fake = install(c.executor);
        Call admin;
        monitor::runAdminCommand("purge", [&](bool ok, const std::string& msg) {
            ++admin.calls, admin.ok = ok, admin.message = msg;
        });
        // Called exactly once, before the function returned.
        EXPECT_EQ(admin.calls, 1);
        EXPECT_EQ(admin.ok, c.ok);
        EXPECT_EQ(admin.message, c.adminMessage);

        Call display;
        monitor::applyDisplaySleep(15, [&](bool ok, const std::string& msg) {
            ++display.calls, display.ok = ok, display.message = msg;
        });
        EXPECT_EQ(display.calls, 1);
        EXPECT_EQ(display.ok, c.ok);
        EXPECT_EQ(display.message, c.displayMessage);

        // applyDisplaySleep(15) reaches the executor as the full command line, after
        // runAdminCommand's own command.
        EXPECT_EQ(fake->commands,
                  (std::vector<std::string>{"purge", "/usr/bin/pmset -a displaysleep 15"}));
    }
}

TEST_F(AdminTest, DisplaySleepCommandLine) {
    EXPECT_EQ(monitor::displaySleepCommand(0), "/usr/bin/pmset -a displaysleep 0");
    EXPECT_EQ(monitor::displaySleepCommand(180), "/usr/bin/pmset -a displaysleep 180");
    // The minutes are formatted as given, and a negative value is not rejected here.
    EXPECT_EQ(monitor::displaySleepCommand(-1), "/usr/bin/pmset -a displaysleep -1");
}

// A stand-in for pkexec: a script that does what the case needs.
std::string fakePkexec(const std::string& body) {
    // Writes a /bin/sh script named pkexec into a fresh temporary folder and marks it executable,
    // so makePkexecExecutor can be pointed at it.
    std::string path = testenv::tempDir() + "/pkexec";
    EXPECT_TRUE(platform::files::writeAtomic(path, "#!/bin/sh\n" + body + "\n"));
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST_F(AdminTest, PkexecExecutorReadsExitStatus) {
    // A pkexec that passes the command on, as the real one does once authorised.
    auto passOn = platform::admin::makePkexecExecutor(fakePkexec("exec \"$@\""));
    EXPECT_EQ(passOn->run("true").outcome, AdminOutcome::Success);
    auto failed = passOn->run("echo 'not permitted' >&2; exit 3");
    EXPECT_EQ(failed.outcome, AdminOutcome::Failed);
    EXPECT_EQ(failed.message, "not permitted");
    // A failure with nothing on standard error keeps an empty message.
    EXPECT_EQ(passOn->run("exit 1").message, "");  // empty: the caller says 未知错误

    // It runs the command with "/bin/sh -c".
    std::string marker = testenv::tempDir() + "/args";
    auto recorder = platform::admin::makePkexecExecutor(
        fakePkexec("printf '%s|' \"$@\" > '" + marker + "'"));
    EXPECT_EQ(recorder->run("purge").outcome, AdminOutcome::Success);
    // Each argument is printed followed by a bar, so the command reaches the program as three
    // arguments: /bin/sh, -c and the command text.
    EXPECT_EQ(platform::files::read(marker).value_or(""), "/bin/sh|-c|purge|");

    auto dismissed = platform::admin::makePkexecExecutor(fakePkexec("exit 126"));
    // Exit status 126 is read as the user dismissing the prompt.
    EXPECT_EQ(dismissed->run("purge").outcome, AdminOutcome::Cancelled);

    auto refused = platform::admin::makePkexecExecutor(
        fakePkexec("echo 'Error executing command as another user: Not authorized' >&2; exit 127"));
    // Exit status 127 counts as a failure, not a cancellation, and standard error becomes the
    // message.
    auto r = refused->run("purge");
    EXPECT_EQ(r.outcome, AdminOutcome::Failed);
    EXPECT_EQ(r.message, "Error executing command as another user: Not authorized");
}

TEST_F(AdminTest, MissingPkexecIsAFailureWithAMessage) {
    auto missing = platform::admin::makePkexecExecutor("/nonexistent/pkexec");
    auto r = missing->run("purge");
    EXPECT_EQ(r.outcome, AdminOutcome::Failed);
    EXPECT_FALSE(r.message.empty());

    std::string notExecutable = testenv::tempDir() + "/pkexec";
    ASSERT_TRUE(platform::files::writeAtomic(notExecutable, "not a program"));
    // A file without execute permission cannot be started, and that too yields a failure with
    // text.
    auto broken = platform::admin::makePkexecExecutor(notExecutable)->run("purge");
    EXPECT_EQ(broken.outcome, AdminOutcome::Failed);
    EXPECT_FALSE(broken.message.empty());

    // Through the monitor: never reported as success.
    platform::admin::setAdminExecutor(missing);
    Call c;
    // Even after a launch failure the callback runs once, reporting failure with a message that is
    // neither empty nor the cancellation text.
    monitor::runAdminCommand("purge", [&](bool ok, const std::string& msg) {
        ++c.calls, c.ok = ok, c.message = msg;
    });
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.message, "");
    EXPECT_NE(c.message, "已取消");
}

TEST_F(AdminTest, PkexecExecutorIsBoundedByItsTimeOut) {
    // The script sleeps 5 s against a 0.3 s time-out, so run() must come back with a failure long
    // before the script would end.
    auto hung = platform::admin::makePkexecExecutor(fakePkexec("sleep 5"), 0.3);
    auto r = hung->run("purge");
    EXPECT_EQ(r.outcome, AdminOutcome::Failed);
    EXPECT_FALSE(r.message.empty());
}

}  // namespace
