// A lock on a folder as one process's claim: taken once, refused to a second
// holder, released with its holder, never handed to a child process, never
// taken on anything but a folder, and nothing is made or changed for it.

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
#include <vector>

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

TEST(FileLock, OneHolderAtATimeAndTheFolderIsLeftAlone) {
    const std::string dir = testenv::tempDir() + "/work";
    ASSERT_TRUE(files::createDirectories(dir));
    ASSERT_TRUE(files::writeAtomic(dir + "/a", "left alone"));
    struct stat before {};
    ASSERT_EQ(::stat(dir.c_str(), &before), 0);
    {
        FileLock first = FileLock::tryLockFolder(dir);
        EXPECT_EQ(first.state(), FileLock::State::Held);
        EXPECT_EQ(FileLock::tryLockFolder(dir).state(), FileLock::State::HeldElsewhere);
        // A link to the folder leads to the same lock.
        ASSERT_EQ(::symlink(dir.c_str(), (dir + ".link").c_str()), 0);
        EXPECT_EQ(FileLock::tryLockFolder(dir + ".link").state(), FileLock::State::HeldElsewhere);
        // A moved lock is still held.
        FileLock moved = std::move(first);
        EXPECT_EQ(moved.state(), FileLock::State::Held);
        EXPECT_EQ(FileLock::tryLockFolder(dir).state(), FileLock::State::HeldElsewhere);
    }
    // Released with its holder.
    EXPECT_EQ(FileLock::tryLockFolder(dir).state(), FileLock::State::Held);
    EXPECT_EQ(files::list(dir), std::vector<std::string>{"a"}) << "nothing is made in the folder";
    EXPECT_EQ(files::read(dir + "/a"), "left alone");
    struct stat after {};
    ASSERT_EQ(::stat(dir.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // A read-only folder is locked all the same: the lock needs no write.
    const std::string readOnly = testenv::tempDir() + "/ro";
    ASSERT_TRUE(files::createDirectories(readOnly));
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    FileLock held = FileLock::tryLockFolder(readOnly);
    EXPECT_EQ(held.state(), FileLock::State::Held);
    EXPECT_EQ(FileLock::tryLockFolder(readOnly).state(), FileLock::State::HeldElsewhere);
    ::chmod(readOnly.c_str(), 0755);
}

TEST(FileLock, ItsDescriptorIsClosedOnExec) {
    const std::string path = testenv::tempDir() + "/work";
    ASSERT_TRUE(files::createDirectories(path));
    FileLock lock = FileLock::tryLockFolder(path);
    ASSERT_EQ(lock.state(), FileLock::State::Held);
    const int flags = descriptorFlagsOf(path);
    ASSERT_NE(flags, -1) << "the lock keeps its folder open";
    EXPECT_TRUE(flags & FD_CLOEXEC) << "a child process would inherit the lock";
}

TEST(FileLock, NothingButAFolderIsLocked) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool inMissingFolder = false;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}},
        {"a missing parent folder", [](const std::string&) {}, true},
        {"a regular file", [](const std::string& p) { ASSERT_TRUE(files::writeAtomic(p, "")); }},
        {"a link to a file",
         [](const std::string& p) {
             ASSERT_TRUE(files::writeAtomic(p + ".real", ""));
             ASSERT_EQ(::symlink((p + ".real").c_str(), p.c_str()), 0);
         }},
        {"a dangling link", [](const std::string& p) { ASSERT_EQ(::symlink((p + ".gone").c_str(), p.c_str()), 0); }},
        // Never opened as such: a FIFO without a writer would block the start.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        const std::string dir = testenv::tempDir();
        const std::string path = c.inMissingFolder ? dir + "/none/work" : dir + "/work";
        c.make(path);
        struct stat before {};
        const bool existed = ::lstat(path.c_str(), &before) == 0;
        EXPECT_EQ(FileLock::tryLockFolder(path).state(), FileLock::State::Unavailable) << c.what;
        struct stat after {};
        EXPECT_EQ(::lstat(path.c_str(), &after) == 0, existed) << c.what << ": nothing is made";
        if (existed) { EXPECT_EQ(after.st_mode, before.st_mode) << c.what << " is left as it was"; }
        EXPECT_FALSE(files::exists(dir + "/none")) << c.what;
    }
}
