// Installing the agents (launchctl command lines recorded through the
// controller's seam) and running the scripts in a temporary work folder.

#include "core/Paths.h"
#include "core/PopoverController.h"
#include "platform/sys/Files.h"
#include "platform/sys/Process.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>

namespace {

namespace files = platform::files;

// A controller whose launchctl lines are recorded, never run.
struct Recorded {
    std::vector<std::string> lines;
    std::unique_ptr<core::PopoverController> controller;
    Recorded() {
        controller = std::make_unique<core::PopoverController>();
        controller->runCommandLine = [this](const std::string& l) { lines.push_back(l); };
        controller->bundlePath = [] { return std::string("/opt/tockwell/TockwellHelper"); };
    }
};

// Runs a recorded command line with bash, launchctl replaced by a shell
// function that prints each argument on a line of its own and fails.
platform::process::RunResult runWithFakeLaunchctl(const std::string& line) {
    platform::process::RunOptions o;
    o.timeout = 2.0;
    return platform::process::run(
        "/bin/bash", {"-c", "launchctl() { printf '%s\\n' \"$@\"; return 1; }; " + line}, o);
}

// Points HOME at a folder with a quote and a blank for one test.
class QuotedHome {
public:
    QuotedHome() {
        // The work-folder paths are fixed on first use; fix them to the test
        // HOME before it changes.
        core::WORK_DIR();
        core::STATE_PATH();
        core::CHECK_SCRIPT();
        old_ = std::getenv("HOME");
        path_ = testenv::tempDir() + "/it's my home";
        files::createDirectories(path_);
        ::setenv("HOME", path_.c_str(), 1);
    }
    ~QuotedHome() { ::setenv("HOME", old_.c_str(), 1); }
    const std::string& path() const { return path_; }

private:
    std::string old_, path_;
};

std::string uid() { return std::to_string(platform::process::currentUserId()); }

TEST(Agents, InstallAgentWithQuotedHome) {
    Recorded r;
    QuotedHome home;
    r.controller->installAgent();
    r.controller->installAgent();  // twice: bootout, then bootstrap, each time

    std::string plist = home.path() + "/Library/LaunchAgents/com.mac.tockwell.plist";
    EXPECT_EQ(files::read(plist).value_or(""),
              core::restartAgentPlist(core::CHECK_SCRIPT(), core::WORK_DIR()));
    EXPECT_TRUE(files::exists(home.path() + "/Library/Preferences/com.mac.tockwell.plist"));

    std::string expected = "launchctl bootout gui/" + uid() +
                           "/com.mac.tockwell 2>/dev/null; launchctl bootstrap gui/" + uid() + " '" +
                           home.path().substr(0, home.path().find('\'')) + "'\\''s my home" +
                           "/Library/LaunchAgents/com.mac.tockwell.plist'";
    EXPECT_EQ(r.lines, (std::vector<std::string>{expected, expected}));

    // Through a real shell the path arrives as one untouched argument.
    auto run = runWithFakeLaunchctl(r.lines[0]);
    EXPECT_EQ(run.out, "bootout\ngui/" + uid() + "/com.mac.tockwell\nbootstrap\ngui/" + uid() + "\n" +
                           plist + "\n");
}

TEST(Agents, LoginAgentOnAndOffWithQuotedHome) {
    Recorded r;
    QuotedHome home;
    std::string dir = home.path() + "/Library/LaunchAgents";
    std::string plist = dir + "/com.mac.tockwell.app.plist";
    ASSERT_FALSE(files::exists(dir));

    // The folder is created when missing, so switching on always writes.
    r.controller->setAppLogin(true);
    EXPECT_EQ(files::read(plist).value_or(""), core::loginAgentPlist("/opt/tockwell/TockwellHelper"));
    r.controller->setAppLogin(false);
    EXPECT_FALSE(files::exists(plist));
    r.controller->setAppLogin(false);  // nothing to delete: still fine

    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], core::loginAgentOnCommandLine(platform::process::currentUserId(), plist));
    EXPECT_NE(r.lines[0].find(platform::process::shellQuote(plist)), std::string::npos);
    std::string off = "launchctl bootout gui/" + uid() + "/com.mac.tockwell.app 2>/dev/null; true";
    EXPECT_EQ(r.lines[1], off);
    EXPECT_EQ(r.lines[2], off);

    auto on = runWithFakeLaunchctl(r.lines[0]);
    EXPECT_EQ(on.out, "bootout\ngui/" + uid() + "/com.mac.tockwell.app\nbootstrap\ngui/" + uid() +
                          "\n" + plist + "\n");
    // The off line succeeds even though launchctl fails (agent not loaded).
    EXPECT_EQ(runWithFakeLaunchctl(off).exitCode, 0);
}

TEST(Agents, FailingCommandLinesAreIgnored) {
    // The real runner (bash, output not redirected) with a launchctl that
    // fails, as it does on a machine without launchd: the controller carries on.
    core::PopoverController controller;
    controller.bundlePath = [] { return std::string("/opt/x"); };
    int runs = 0;
    controller.runCommandLine = [&, real = controller.runCommandLine](const std::string& l) {
        ++runs;
        real("launchctl() { echo 'launchctl: not here' >&2; return 127; }; " + l);
    };
    controller.installAgent();
    controller.setAppLogin(true);
    controller.setAppLogin(false);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(files::exists(core::restartAgentPlistPath()));
    EXPECT_FALSE(files::exists(core::loginAgentPlistPath()));
}

TEST(Agents, ControllerFixesAnEmptyAccentColour) {
    ASSERT_TRUE(files::createDirectories(core::WORK_DIR()));
    core::AppState s;
    s.accentColorHex = "";
    s.save();
    core::PopoverController controller;
    EXPECT_EQ(controller.state.accentColorHex, "#FF9500");
    core::AppState onDisk;
    onDisk.reload();
    EXPECT_EQ(onDisk.accentColorHex, "#FF9500");
}

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files::createDirectories(core::WORK_DIR()));
        controller = std::make_unique<core::PopoverController>();
        controller->runCommandLine = [](const std::string&) { ADD_FAILURE() << "no launchctl here"; };
    }
    void writeScript(const std::string& path, const std::string& body) {
        ASSERT_TRUE(files::writeAtomic(path, body));
    }
    std::unique_ptr<core::PopoverController> controller;
};

TEST_F(Scripts, RunShellRunsBashInTheWorkFolder) {
    std::string script = core::WORK_DIR() + "/probe.sh";
    // Not executable: bash is given the path, as launchd does.
    writeScript(script, "echo \"in:$(pwd)\"; printf '[%s]' \"$@\"; echo; echo noise >&2\n");
    EXPECT_EQ(controller->runShell(script, {"a b", "it's"}),
              "in:" + core::WORK_DIR() + "\n[a b][it's]\n");
    EXPECT_EQ(controller->runShell(script, {}), "in:" + core::WORK_DIR() + "\n[]\n");
    // A missing script: bash complains on standard error, which is dropped.
    EXPECT_EQ(controller->runShell(core::WORK_DIR() + "/missing.sh", {}), "");
}

TEST_F(Scripts, RestartNowRunsTheCheckScriptWithNow) {
    writeScript(core::CHECK_SCRIPT(), "printf '%s' \"$*\" > now.txt\n");
    controller->restartNow();
    EXPECT_EQ(files::read(core::WORK_DIR() + "/now.txt").value_or(""), "--now");
}

TEST_F(Scripts, RestartNowComesBackAtTheTimeOut) {
    writeScript(core::CHECK_SCRIPT(), "echo started > started.txt; sleep 5; echo late > late.txt\n");
    controller->scriptTimeout = 0.3;
    auto start = std::chrono::steady_clock::now();
    controller->restartNow();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.3);
    EXPECT_TRUE(files::exists(core::WORK_DIR() + "/started.txt"));
    EXPECT_FALSE(files::exists(core::WORK_DIR() + "/late.txt"));
}

}  // namespace
