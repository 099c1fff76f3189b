// A lock on a file as one process's claim: taken once, refused to a second
// holder, released with its holder, never handed to a child process, and
// never taken on anything but a regular file.

#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace files = platform::files;
using platform::FileLock;

namespace {

// The flags of the descriptor this process has open on `path`; -1 without one.
int descriptorFlagsOf(const std::string& path) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int flags = -1;
    while (const dirent* e = ::readdir(dir)) {
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        char target[4096];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        if (n > 0 && std::string(target, size_t(n)) == path) flags = ::fcntl(std::stoi(e->d_name), F_GETFD);
    }
    ::closedir(dir);
    return flags;
}

}  // namespace

TEST(FileLock, OneHolderAtATimeAndTheContentIsLeftAlone) {
    const std::string dir = testenv::tempDir();
    {
        FileLock made = FileLock::tryLock(dir + "/new.lock");
        EXPECT_EQ(made.state(), FileLock::State::Held);
        EXPECT_TRUE(files::isRegularFile(dir + "/new.lock")) << "made when missing";
    }
    const std::string path = dir + "/app.lock";
    ASSERT_TRUE(files::writeAtomic(path, "left alone"));
    {
        FileLock first = FileLock::tryLock(path);
        EXPECT_EQ(first.state(), FileLock::State::Held);
        EXPECT_EQ(FileLock::tryLock(path).state(), FileLock::State::HeldElsewhere);
        // A moved lock is still held.
        FileLock moved = std::move(first);
        EXPECT_EQ(moved.state(), FileLock::State::Held);
        EXPECT_EQ(FileLock::tryLock(path).state(), FileLock::State::HeldElsewhere);
    }
    // Released with its holder.
    EXPECT_EQ(FileLock::tryLock(path).state(), FileLock::State::Held);
    EXPECT_EQ(files::read(path), "left alone");
}

TEST(FileLock, ItsDescriptorIsClosedOnExec) {
    const std::string path = testenv::tempDir() + "/app.lock";
    FileLock lock = FileLock::tryLock(path);
    ASSERT_EQ(lock.state(), FileLock::State::Held);
    const int flags = descriptorFlagsOf(path);
    ASSERT_NE(flags, -1) << "the lock keeps its file open";
    EXPECT_TRUE(flags & FD_CLOEXEC) << "a child process would inherit the lock";
}

TEST(FileLock, NothingButARegularFileIsLocked) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool inMissingFolder = false;
    };
    const Case cases[] = {
        {"a missing folder", [](const std::string&) {}, true},
        {"a link to a file",
         [](const std::string& p) {
             ASSERT_TRUE(files::writeAtomic(p + ".real", ""));
             ASSERT_EQ(::symlink((p + ".real").c_str(), p.c_str()), 0);
         }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& p) { ASSERT_TRUE(files::createDirectories(p)); }},
    };
    for (const auto& c : cases) {
        const std::string dir = testenv::tempDir();
        const std::string path = c.inMissingFolder ? dir + "/none/app.lock" : dir + "/app.lock";
        c.make(path);
        struct stat before {};
        const bool existed = ::lstat(path.c_str(), &before) == 0;
        EXPECT_EQ(FileLock::tryLock(path).state(), FileLock::State::Unavailable) << c.what;
        struct stat after {};
        EXPECT_EQ(::lstat(path.c_str(), &after) == 0, existed) << c.what;
        if (existed) { EXPECT_EQ(after.st_mode, before.st_mode) << c.what << " is left as it was"; }
        EXPECT_FALSE(files::exists(dir + "/none")) << c.what;
    }
}
