#include "platform/sys/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform::process {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point after(SteadyClock::time_point from, double seconds) {
    if (seconds <= 0) return from;
    // Clamp absurd time-outs so the arithmetic cannot overflow.
    double capped = seconds > 1e9 ? 1e9 : seconds;
    return from + std::chrono::duration_cast<SteadyClock::duration>(
                      std::chrono::duration<double>(capped));
}

// What the reader threads, the reaper thread and the caller share. The
// caller may leave before the reaper does (a child that even SIGKILL cannot
// end), so it lives as long as the last thread that holds it.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool exited = false;
    int status = 0;
    bool statusKnown = false;
    int readersOpen = 0;
    std::string out;
    std::string err;
};

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Drains `fd` until end of data or until `cancelFd` becomes readable.
void drain(std::shared_ptr<Shared> shared, int fd, int cancelFd, Stream mode, bool isOut) {
    std::string chunk(READ_CHUNK, '\0');
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        if (fds[0].revents == 0) continue;
        ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        if (got == 0) break;  // end of data
        if (mode == Stream::Capture) {
            std::lock_guard lock(shared->mutex);
            (isOut ? shared->out : shared->err).append(chunk.data(), static_cast<size_t>(got));
        }
    }
    std::lock_guard lock(shared->mutex);
    --shared->readersOpen;
    shared->changed.notify_all();
}

void reap(std::shared_ptr<Shared> shared, pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    std::lock_guard lock(shared->mutex);
    shared->exited = true;
    shared->statusKnown = (r == pid);
    shared->status = status;
    shared->changed.notify_all();
}

}  // namespace

RunResult run(const std::string& path, const std::vector<std::string>& args,
              const RunOptions& options) {
    RunResult result;

    // A program that is not there (pmset and ioreg on Linux, every sample)
    // fails here, without the pipes, threads and a child that cannot exec. A
    // relative path with a working folder is resolved in the child: leave it.
    bool resolvable = !path.empty() && (path[0] == '/' || !options.cwd);
    if (resolvable && ::access(path.c_str(), X_OK) != 0) {
        result.launchError = errno;
        return result;
    }

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int cancelPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* p : {outPipe, errPipe, cancelPipe}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    bool pipeOut = options.out != Stream::Inherit;
    bool pipeErr = options.err != Stream::Inherit;
    if ((pipeOut && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (pipeErr && ::pipe2(errPipe, O_CLOEXEC) != 0) || ::pipe2(cancelPipe, O_CLOEXEC) != 0) {
        result.launchError = errno;
        closeAll();
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (pipeOut) posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    if (pipeErr) posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    if (options.cwd) posix_spawn_file_actions_addchdir_np(&actions, options.cwd->c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Our copies of the write ends must go, or end of data never comes.
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    if (rc != 0) {
        result.launchError = rc;
        closeAll();
        return result;
    }
    result.launched = true;
    auto launchedAt = SteadyClock::now();

    auto shared = std::make_shared<Shared>();
    std::vector<std::thread> readers;
    if (pipeOut) {
        shared->readersOpen++;
        readers.emplace_back(drain, shared, outPipe[0], cancelPipe[0], options.out, true);
    }
    if (pipeErr) {
        shared->readersOpen++;
        readers.emplace_back(drain, shared, errPipe[0], cancelPipe[0], options.err, false);
    }
    std::thread reaper(reap, shared, pid);

    const auto deadline = after(launchedAt, options.timeout);
    const auto hardDeadline = after(after(deadline, options.termGrace), options.killWait);
    {
        std::unique_lock lock(shared->mutex);
        auto hasExited = [&] { return shared->exited; };
        if (!shared->changed.wait_until(lock, deadline, hasExited)) {
            // Still running at the time-out: ask the whole group to end.
            result.timedOut = true;
            ::kill(-pid, SIGTERM);
            auto killAt = after(std::max(deadline, SteadyClock::now()), options.termGrace);
            if (!shared->changed.wait_until(lock, killAt, hasExited)) {
                ::kill(-pid, SIGKILL);
                shared->changed.wait_until(lock, hardDeadline, hasExited);
            }
        }
        // Collect what is still in the pipes. A descendant that keeps a pipe
        // open may hold it past the child's end: stop reading at the time-out
        // (or a short while after the child's end, whichever is later).
        auto drainUntil = result.timedOut
                              ? hardDeadline
                              : std::max(deadline, after(SteadyClock::now(), options.killWait));
        shared->changed.wait_until(lock, drainUntil, [&] { return shared->readersOpen == 0; });
    }

    // Wake any reader still waiting and wait for both to finish.
    char wake = 1;
    while (::write(cancelPipe[1], &wake, 1) < 0 && errno == EINTR) {
    }
    for (auto& t : readers) t.join();

    bool reaped;
    {
        std::lock_guard lock(shared->mutex);
        reaped = shared->exited;
        result.out = std::move(shared->out);
        result.err = std::move(shared->err);
        if (shared->statusKnown) {
            if (WIFEXITED(shared->status)) result.exitCode = WEXITSTATUS(shared->status);
            if (WIFSIGNALED(shared->status)) result.signal = WTERMSIG(shared->status);
        }
    }
    // A child that not even SIGKILL has ended yet: its reaper stays behind
    // and collects it whenever it goes.
    if (reaped)
        reaper.join();
    else
        reaper.detach();
    closeAll();
    return result;
}

std::string runForText(const std::string& path, const std::vector<std::string>& args,
                       double timeout, const std::optional<std::string>& cwd) {
    RunOptions options;
    options.cwd = cwd;
    options.timeout = timeout;
    options.out = Stream::Capture;
    options.err = Stream::Discard;
    auto result = run(path, args, options);
    if (!result.launched || !isValidUtf8(result.out)) return "";
    return std::move(result.out);
}

bool isValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;        // no overlong forms
            if (c == 0xED) hi = 0x9F;        // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;        // no overlong forms
            if (c == 0xF4) hi = 0x8F;        // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + len > n) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

unsigned currentUserId() { return static_cast<unsigned>(::getuid()); }

std::string currentExecutablePath() {
    std::string buf(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return "";
    buf.resize(static_cast<size_t>(n));
    return buf;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted;
}

}  // namespace platform::process
