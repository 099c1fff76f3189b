// The built application as a process: started in a temporary home folder
// whose state path holds whatever a user's folder can hold, it must come up
// at once and end cleanly on the signals a session sends.

#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace files = platform::files;

namespace {

using Clock = std::chrono::steady_clock;

// Generous bounds for a loaded machine; a healthy start takes a fraction of a second.
constexpr auto START_WITHIN = std::chrono::seconds(5);
constexpr auto END_WITHIN = std::chrono::seconds(5);

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One run of the application in `home`.
class AppProcess {
public:
    enum class Output { Pipe, ClosedPipe, Closed };

    // `fileSizeLimit`: the most bytes a file it writes may hold, as `ulimit -f`
    // sets it in the shell that starts it.
    AppProcess(const std::string& home, Output output = Output::Pipe, std::optional<rlim_t> fileSizeLimit = {})
        : home_(home) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        if (output == Output::ClosedPipe) {
            ::close(pipeFds[0]);  // nobody will ever read what it writes
            pipeFds[0] = -1;
        }
        // Everything the child needs is made before the fork.
        std::vector<std::string> env{"HOME=" + home, "QT_QPA_PLATFORM=offscreen", "TZ=Asia/Shanghai",
                                     "LC_ALL=C.UTF-8"};
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = TOCKWELL_APP_PATH;
        char* argv[] = {program.data(), nullptr};
        const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here on.
            ::dup2(devNull, 0);
            if (output == Output::Closed)
                ::close(1);
            else
                ::dup2(pipeFds[1], 1);
            ::dup2(devNull, 2);
            // Whatever goes wrong, the child may not take the machine's memory.
            struct rlimit limit {8ull << 30, 8ull << 30};
            ::setrlimit(RLIMIT_AS, &limit);
            if (fileSizeLimit) {
                struct rlimit size {*fileSizeLimit, *fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &size);
            }
            // Every signal as a shell leaves it, whatever this test process did with it.
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(program.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        ::close(devNull);
        out_ = pipeFds[0];
        started_ = Clock::now();
    }

    ~AppProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // Waits for the start-up log line; the seconds it took, or none.
    std::optional<double> waitForStartLine() {
        const auto deadline = started_ + START_WITHIN;
        while (Clock::now() < deadline) {
            if (output_.find(app::STARTUP_LOG_LINE) != std::string::npos) return secondsSince(started_);
            pollfd p{out_, POLLIN, 0};
            const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (::poll(&p, 1, std::max(wait, 0)) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) break;  // it ended
            output_.append(buf, size_t(n));
        }
        return output_.find(app::STARTUP_LOG_LINE) != std::string::npos ? std::optional(secondsSince(started_))
                                                                         : std::nullopt;
    }

    // Waits until `path` exists (for a run whose output nobody reads).
    bool waitForFile(const std::string& path) {
        const auto deadline = started_ + START_WITHIN;
        while (Clock::now() < deadline) {
            if (files::exists(path)) return true;
            if (exited()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void send(int sig) { ::kill(pid_, sig); }
    // What the process has open as file descriptor `fd`.
    std::string openFile(int fd) const {
        char target[4096];
        const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        return n > 0 ? std::string(target, size_t(n)) : std::string();
    }

    // The wait status once it ended within `END_WITHIN`; none while it runs.
    std::optional<int> waitForEnd() {
        const auto deadline = Clock::now() + END_WITHIN;
        while (!exited() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return status_;
    }

    const std::string& output() const { return output_; }
    bool running() { return !exited(); }
    // Once it has ended, takes in the rest of what it wrote.
    void readAfterEnd() {
        if (!status_) return;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_, buf, sizeof buf)) > 0) output_.append(buf, size_t(n));
    }

private:
    bool exited() {
        if (status_) return true;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        return status_.has_value();
    }

    std::string home_;
    pid_t pid_ = -1;
    int out_ = -1;
    Clock::time_point started_;
    std::string output_;
    std::optional<int> status_;
};

std::string describe(std::optional<int> status) {
    if (!status) return "still running";
    if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status)) return std::string("killed by ") + ::strsignal(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}

// A fresh home folder with its work folder.
std::string freshHome() {
    const std::string home = testenv::tempDir();
    files::createDirectories(core::workDirIn(home));
    return home;
}

}  // namespace

TEST(AppProcess, EndsCleanlyOnTheSignalsOfASession) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string home = freshHome();
        const std::string marker = core::workDirIn(home) + "/.auto_restart_running";
        AppProcess app(home);
        ASSERT_TRUE(app.waitForStartLine()) << ::strsignal(sig) << ": " << app.output();
        EXPECT_TRUE(files::exists(marker));
        app.send(sig);
        const auto status = app.waitForEnd();
        EXPECT_EQ(describe(status), "exit 0") << ::strsignal(sig);
        EXPECT_FALSE(files::exists(marker)) << ::strsignal(sig) << ": the running marker is removed";
    }
}

TEST(AppProcess, AClosedStandardOutputDoesNotEndIt) {
    for (auto output : {AppProcess::Output::ClosedPipe, AppProcess::Output::Closed}) {
        const bool pipe = output == AppProcess::Output::ClosedPipe;
        const std::string home = freshHome();
        const std::string marker = core::workDirIn(home) + "/.auto_restart_running";
        AppProcess app(home, output);
        // The marker is written during start-up, before the log line; the log
        // line is written before a signal can be acted on.
        ASSERT_TRUE(app.waitForFile(marker)) << (pipe ? "pipe" : "closed");
        // A closed stream is taken by /dev/null, so no file opened later
        // receives the log line.
        if (!pipe) {
            EXPECT_EQ(app.openFile(1), "/dev/null");
        }
        app.send(SIGTERM);
        EXPECT_EQ(describe(app.waitForEnd()), "exit 0") << (pipe ? "pipe" : "closed");
        EXPECT_FALSE(files::exists(marker));
    }
}

TEST(AppProcess, StartsWhateverSitsAtTheStatePath) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::function<bool(const std::string& path)> stillThere;
    };
    auto isFifo = [](const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    };
    auto isLink = [](const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    // An object of about 1 MiB holding the required members and a great many others.
    std::string manyKeys = R"({"enabled":false,"restartIntervalDays":14,"restartHour":12,"restartMinute":0,)"
                           R"("accentColorHex":"#34C759","displaySleepMinutes":-1,"menuMetrics":["cpu","net"])";
    for (int i = 0; manyKeys.size() < core::STATE_FILE_MAX_BYTES - 20; ++i) manyKeys += ",\"k" + std::to_string(i) + "\":0";
    manyKeys += "}";
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, isFifo},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }, isLink},
        {"a link to a FIFO",
         [](const std::string& p) {
             ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0600), 0);
             ASSERT_EQ(::symlink((p + ".fifo").c_str(), p.c_str()), 0);
         },
         isLink},
        {"1 MiB of many keys", [&](const std::string& p) { ASSERT_TRUE(files::writeAtomic(p, manyKeys)); },
         [](const std::string& p) { return files::exists(p); }},
        {"a file past the size limit",
         [](const std::string& p) { ASSERT_TRUE(files::writeAtomic(p, std::string(3u << 20, ' '))); },
         [](const std::string& p) { return files::read(p, 4u << 20).value_or("").size() == 3u << 20; }},
    };
    for (const auto& c : cases) {
        const std::string home = freshHome();
        const std::string state = core::workDirIn(home) + "/auto_restart_state.json";
        c.make(state);
        AppProcess app(home);
        const auto took = app.waitForStartLine();
        EXPECT_TRUE(took) << c.what << ": no start within " << START_WITHIN.count() << " s";
        app.send(SIGTERM);
        EXPECT_EQ(describe(app.waitForEnd()), "exit 0") << c.what;
        EXPECT_FALSE(files::exists(core::workDirIn(home) + "/.auto_restart_running")) << c.what;
        EXPECT_TRUE(c.stillThere(state)) << c.what << " is left as it was";
    }
}

namespace {

// A file's bytes and the time it was last written, to the nanosecond.
struct FileState {
    std::string bytes;
    timespec modified{};
    ino_t inode = 0;
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               inode == o.inode;
    }
};

FileState fileState(const std::string& path) {
    FileState f;
    f.bytes = files::read(path).value_or("<unreadable>");
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        f.modified = st.st_mtim;
        f.inode = st.st_ino;
    }
    return f;
}

}  // namespace

// One copy per work folder: a second start with the same home ends at once
// with status 0 and a log line, and writes nothing; once the first is killed,
// a new start runs (and clears what the killed copy left).
TEST(AppProcess, ASecondStartEndsAtOnceAndLeavesTheFirstAlone) {
    const std::string home = freshHome();
    const std::string dir = core::workDirIn(home);
    const std::string state = dir + "/auto_restart_state.json";
    const std::string marker = dir + "/.auto_restart_running";
    const std::string inFlight = state + ".tockwell-tmp-0123456789ab";  // as a save of the first copy under way

    AppProcess first(home);
    ASSERT_TRUE(first.waitForStartLine()) << first.output();
    ASSERT_TRUE(files::writeAtomic(inFlight, "{}"));
    const FileState stateBefore = fileState(state), markerBefore = fileState(marker);
    ASSERT_NE(stateBefore.bytes, "<unreadable>");
    ASSERT_NE(markerBefore.bytes, "<unreadable>");

    // What another program puts inside the folder changes nothing: the lock is
    // the folder's own.
    ASSERT_EQ(::mkfifo((dir + "/.auto_restart_instance.lock").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const auto secondStarted = Clock::now();
    AppProcess second(home);
    EXPECT_EQ(describe(second.waitForEnd()), "exit 0");
    EXPECT_LT(secondsSince(secondStarted), 2.0) << "it ends at once";
    second.readAfterEnd();
    EXPECT_NE(second.output().find(std::string(app::ALREADY_RUNNING_LOG_LINE) + dir), std::string::npos)
        << second.output();
    EXPECT_EQ(second.output().find(app::STARTUP_LOG_LINE), std::string::npos) << second.output();
    EXPECT_TRUE(fileState(state) == stateBefore) << "the state file is untouched";
    EXPECT_TRUE(fileState(marker) == markerBefore) << "the running marker is untouched";
    EXPECT_TRUE(files::exists(inFlight)) << "the first copy's save in flight stays";
    EXPECT_TRUE(first.running());
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    // Killed, the first leaves its marker and its temporary file; the lock goes with it.
    first.send(SIGKILL);
    EXPECT_EQ(describe(first.waitForEnd()), "killed by " + std::string(::strsignal(SIGKILL)));
    AppProcess third(home);
    ASSERT_TRUE(third.waitForStartLine()) << third.output();
    EXPECT_FALSE(files::exists(inFlight)) << "the killed copy's leftover is cleared";
    EXPECT_FALSE(fileState(marker) == markerBefore) << "the marker is written again";
    third.send(SIGTERM);
    EXPECT_EQ(describe(third.waitForEnd()), "exit 0");
    EXPECT_FALSE(files::exists(marker));
}

// Started under a file-size limit (`ulimit -f`) below what a save writes, it
// runs on: the save fails as on a full disk, leaving the state file as it
// was and no temporary file, and says so once; it ends cleanly.
TEST(AppProcess, AFileSizeLimitFailsTheSaveAndNotTheApplication) {
    // A state file without its accent colour, which the start saves at once,
    // larger than the limit with its long message.
    const std::string longState =
        R"({"enabled":false,"restartIntervalDays":14,"restartHour":12,"restartMinute":0,)"
        R"("accentColorHex":"","displaySleepMinutes":-1,"menuMetrics":["cpu"],"alarmMessage":")" +
        std::string(9000, 'x') + R"("})";
    const struct {
        const char* what;
        rlim_t limit;
        std::optional<std::string> state;
    } cases[] = {
        {"4 KiB, a 9 KB state file to save", 4096, longState},
        {"nothing at all, no state file yet", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = freshHome();
        const std::string dir = core::workDirIn(home);
        const std::string state = dir + "/auto_restart_state.json";
        if (c.state) ASSERT_TRUE(files::writeAtomic(state, *c.state));
        AppProcess app(home, AppProcess::Output::Pipe, c.limit);
        ASSERT_TRUE(app.waitForStartLine()) << app.output();
        const std::string& log = app.output();
        const size_t notSaved = log.find(core::STATE_NOT_SAVED_LOG_LINE);
        EXPECT_NE(notSaved, std::string::npos) << log;
        EXPECT_EQ(log.find(core::STATE_NOT_SAVED_LOG_LINE, notSaved + 1), std::string::npos) << "once: " << log;
        EXPECT_NE(log.find("File too large"), std::string::npos) << log;
        EXPECT_EQ(files::read(state), c.state);
        for (const std::string& name : files::list(dir))
            EXPECT_EQ(name.find(".tockwell-tmp-"), std::string::npos) << name;
        app.send(SIGTERM);
        EXPECT_EQ(describe(app.waitForEnd()), "exit 0");
    }
}
