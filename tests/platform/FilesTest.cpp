// Whole-file reads and atomic writes at paths that can hold anything: a FIFO,
// a device, a link, a huge file, a path longer than one system call takes.

#include "platform/sys/Files.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace files = platform::files;

namespace {

struct stat lstatOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

mode_t modeOf(const std::string& path) { return lstatOf(path).st_mode & 07777; }

// The process's file-creation mask, read without changing it.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// Runs `read` on another thread; a read still blocked after a second fails
// the test (and is then released by a writer that opens and closes the FIFO).
std::optional<std::string> readFifoWithin(const std::string& path, bool& blocked) {
    auto result = std::async(std::launch::async, [path] { return files::read(path); });
    blocked = result.wait_for(std::chrono::seconds(1)) != std::future_status::ready;
    if (blocked) {
        int fd = ::open(path.c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
    }
    return result.get();
}

// A folder `length` bytes long under `base`, made one step at a time (the
// whole path may be too long for a single call).
std::string makeDeepFolder(const std::string& base, size_t length) {
    ::mkdir(base.c_str(), 0700);
    std::string path = base;
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && path.size() < length) {
        const size_t left = length - path.size() - 1;  // room after the next slash
        // Leave at least two bytes for a last component.
        size_t take = std::min<size_t>(200, left);
        if (left > take && left - take < 2) take -= 2;
        const std::string part(take, 'd');
        ::mkdirat(fd, part.c_str(), 0700);
        int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path += "/" + part;
    }
    if (fd >= 0) ::close(fd);
    return path;
}

// Removes everything below the folder open at `dirFd`, however deep.
void removeBelow(int dirFd) {
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir) return;
    std::vector<std::pair<std::string, bool>> entries;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        entries.emplace_back(name, e->d_type == DT_DIR);
    }
    ::closedir(dir);
    for (const auto& [name, isDir] : entries) {
        if (isDir) {
            int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (sub >= 0) {
                removeBelow(sub);
                ::close(sub);
            }
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
}

void removeTree(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    removeBelow(fd);
    ::close(fd);
    ::rmdir(path.c_str());
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------

TEST(FilesRead, RegularFilesAndLinksToThem) {
    const std::string dir = testenv::tempDir();
    ASSERT_TRUE(files::writeAtomic(dir + "/plain", std::string("a\0b", 3)));
    ASSERT_EQ(::symlink("plain", (dir + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("link", (dir + "/link2").c_str()), 0);
    ASSERT_TRUE(files::writeAtomic(dir + "/empty", ""));
    EXPECT_EQ(files::read(dir + "/plain"), std::string("a\0b", 3));
    EXPECT_EQ(files::read(dir + "/link"), std::string("a\0b", 3));
    EXPECT_EQ(files::read(dir + "/link2"), std::string("a\0b", 3));
    EXPECT_EQ(files::read(dir + "/empty"), "");
    EXPECT_EQ(files::read(dir + "/missing"), std::nullopt);
}

TEST(FilesRead, AFifoReadsAsUnreadableAtOnce) {
    const std::string dir = testenv::tempDir();
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", (dir + "/link").c_str()), 0);
    for (const char* name : {"/fifo", "/link"}) {
        bool blocked = false;
        auto text = readFifoWithin(dir + name, blocked);
        EXPECT_FALSE(blocked) << name;
        EXPECT_EQ(text, std::nullopt) << name;
    }
}

TEST(FilesRead, OnlyRegularFilesAreRead) {
    const std::string dir = testenv::tempDir();
    ASSERT_EQ(::symlink("/dev/null", (dir + "/null").c_str()), 0);
    ASSERT_TRUE(files::createDirectories(dir + "/folder"));
    for (const std::string& path : {dir + "/null", std::string("/dev/null"), dir + "/folder"})
        EXPECT_EQ(files::read(path), std::nullopt) << path;
}

TEST(FilesRead, AFileLargerThanTheLimitIsUnreadable) {
    const std::string dir = testenv::tempDir();
    ASSERT_TRUE(files::writeAtomic(dir + "/f", std::string(1000, 'x')));
    EXPECT_EQ(files::read(dir + "/f", 1000), std::string(1000, 'x'));
    EXPECT_FALSE(files::read(dir + "/f", 999).has_value());
    EXPECT_FALSE(files::read(dir + "/f", 0).has_value());
    // The default limit holds too: a file one byte past it is not read.
    {
        std::ofstream big(dir + "/big", std::ios::binary);
        big.seekp(std::streamoff(files::READ_LIMIT_DEFAULT));
        big.put('x');
    }
    EXPECT_FALSE(files::read(dir + "/big").has_value());
}

// ---- Writing ------------------------------------------------------------------------

TEST(FilesWrite, KeepsTheModeOfTheFileItReplaces) {
    const std::string dir = testenv::tempDir();
    const std::string path = dir + "/state";
    ASSERT_TRUE(files::writeAtomic(path, "one"));
    EXPECT_EQ(modeOf(path), 0666 & ~currentUmask()) << "a new file gets the usual mode";
    // Always with reading and writing for the owner, or the application
    // could not read back the file it wrote.
    const struct {
        mode_t before, after;
    } modes[] = {{0600, 0600}, {0640, 0640}, {0755, 0755}, {0444, 0644},
                 {0000, 0600}, {0200, 0600}, {0400, 0600}, {0077, 0677}};
    for (const auto& m : modes) {
        ASSERT_EQ(::chmod(path.c_str(), m.before), 0);
        ASSERT_TRUE(files::writeAtomic(path, "two"));
        EXPECT_EQ(modeOf(path), m.after) << std::oct << m.before;
        EXPECT_EQ(files::read(path), "two");
    }
    EXPECT_EQ(files::list(dir), std::vector<std::string>{"state"}) << "no temporary file is left";
}

TEST(FilesWrite, WritesThroughASymbolicLink) {
    const std::string dir = testenv::tempDir();
    const std::string other = testenv::tempDir();
    ASSERT_TRUE(files::writeAtomic(other + "/real", "old"));
    ASSERT_EQ(::chmod((other + "/real").c_str(), 0600), 0);

    struct Case {
        std::string link, target;
    };
    const Case cases[] = {
        {dir + "/absolute", other + "/real"},
        {dir + "/relative", "../" + other.substr(other.rfind('/') + 1) + "/real"},
        {dir + "/chain", "absolute"},  // a link to a link
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::symlink(c.target.c_str(), c.link.c_str()), 0) << c.link;
        ASSERT_TRUE(files::writeAtomic(c.link, "via " + c.link)) << c.link;
        EXPECT_TRUE(S_ISLNK(lstatOf(c.link).st_mode)) << c.link << " stays a link";
        EXPECT_EQ(files::read(other + "/real"), "via " + c.link);
        EXPECT_EQ(modeOf(other + "/real"), 0600u);
    }
    EXPECT_EQ(files::list(other), std::vector<std::string>{"real"});

    // A link whose target does not exist yet: the target is made, the link stays.
    ASSERT_EQ(::symlink("made", (dir + "/dangling").c_str()), 0);
    ASSERT_TRUE(files::writeAtomic(dir + "/dangling", "new"));
    EXPECT_TRUE(S_ISLNK(lstatOf(dir + "/dangling").st_mode));
    EXPECT_EQ(files::read(dir + "/made"), "new");
}

TEST(FilesWrite, NeverReplacesWhatIsNoRegularFile) {
    const std::string dir = testenv::tempDir();
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", (dir + "/to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir + "/to-null").c_str()), 0);
    ASSERT_TRUE(files::createDirectories(dir + "/folder"));
    for (const char* name : {"/fifo", "/to-fifo", "/to-null", "/folder"})
        EXPECT_FALSE(files::writeAtomic(dir + name, "x")) << name;
    EXPECT_TRUE(S_ISFIFO(lstatOf(dir + "/fifo").st_mode));
    EXPECT_TRUE(S_ISLNK(lstatOf(dir + "/to-fifo").st_mode));
    EXPECT_TRUE(S_ISLNK(lstatOf(dir + "/to-null").st_mode));
    EXPECT_TRUE(files::isDirectory(dir + "/folder"));
    auto names = files::list(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo", "folder", "to-fifo", "to-null"}));
    // remove() takes away what the path names, a link itself or an empty folder.
    EXPECT_TRUE(files::remove(dir + "/to-null"));
    EXPECT_TRUE(files::remove(dir + "/folder/"));
    EXPECT_FALSE(files::remove(dir + "/folder"));
    EXPECT_TRUE(files::exists("/dev/null"));
    // No folder: nothing is made.
    EXPECT_FALSE(files::writeAtomic(dir + "/none/file", "x"));
    EXPECT_FALSE(files::exists(dir + "/none"));
}

// The application's own names: a link found there is replaced by the file,
// and nothing is written, or made, where it leads.
TEST(FilesWrite, ReplacingLinksWritesNothingWhereTheyLead) {
    const std::string dir = testenv::tempDir();
    const std::string outside = testenv::tempDir();
    ASSERT_TRUE(files::writeAtomic(outside + "/real", "outside"));
    ASSERT_EQ(::mkfifo((outside + "/fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"to-file", outside + "/real"},
        {"dangling", outside + "/made"},
        {"to-fifo", outside + "/fifo"},
        {"to-folder", outside},
        {"chain", "to-file"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0) << c.name;
        EXPECT_TRUE(files::writeAtomic(path, c.name, files::Links::Replace)) << c.name;
        EXPECT_TRUE(S_ISREG(lstatOf(path).st_mode)) << c.name << " is a file now";
        EXPECT_EQ(modeOf(path), 0666 & ~currentUmask()) << c.name << ": a new file's mode, not the link's";
        EXPECT_EQ(files::read(path), c.name);
    }
    EXPECT_EQ(files::read(outside + "/real"), "outside");
    auto names = files::list(outside);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo", "real"})) << "nothing is made outside";
    // A regular file is replaced as ever, keeping its mode.
    ASSERT_EQ(::chmod((dir + "/to-file").c_str(), 0600), 0);
    EXPECT_TRUE(files::writeAtomic(dir + "/to-file", "again", files::Links::Replace));
    EXPECT_EQ(modeOf(dir + "/to-file"), 0600u);
    EXPECT_EQ(files::list(dir).size(), std::size(cases)) << "no temporary file is left";
}

// A folder that takes no new file (read-only for its user) holding a file
// that may be written: the file is rewritten where it stands. A file with
// other names, or one that may not be written, stays as it was.
TEST(FilesWrite, InAFolderThatTakesNoNewFileTheFileIsRewrittenInPlace) {
    const std::string dir = testenv::tempDir() + "/ro";
    ASSERT_TRUE(files::createDirectories(dir));
    const std::string file = dir + "/state", linked = dir + "/linked", other = dir + "/other";
    const std::string readOnly = dir + "/readonly";
    ASSERT_TRUE(files::writeAtomic(file, "a longer old content"));
    ASSERT_TRUE(files::writeAtomic(linked, "linked"));
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    ASSERT_TRUE(files::writeAtomic(readOnly, "kept"));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const ino_t inode = lstatOf(file).st_ino;
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    EXPECT_TRUE(testenv::asUnprivileged({dir, file, linked, readOnly}, [&] {
        return files::writeAtomic(file, "new") && !files::writeAtomic(linked, "x") &&
               !files::writeAtomic(readOnly, "x") && !files::writeAtomic(dir + "/fresh", "x");
    }));
    EXPECT_EQ(files::read(file), "new") << "the old tail is cut";
    EXPECT_EQ(lstatOf(file).st_ino, inode);
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(files::read(linked), "linked");
    EXPECT_EQ(files::read(readOnly), "kept");
    ::chmod(dir.c_str(), 0755);
    auto names = files::list(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"linked", "other", "readonly", "state"}));
}

// Rewritten in place, a file is one its owner can read back.
TEST(FilesWrite, AFileRewrittenInPlaceIsOneItsOwnerCanRead) {
    const struct {
        mode_t before, after;
    } modes[] = {{0640, 0640}, {0200, 0600}, {0220, 0620}};
    for (const auto& m : modes) {
        SCOPED_TRACE(testing::Message() << std::oct << m.before);
        const std::string dir = testenv::tempDir() + "/ro";
        ASSERT_TRUE(files::createDirectories(dir));
        const std::string file = dir + "/state";
        ASSERT_TRUE(files::writeAtomic(file, "old"));
        ASSERT_EQ(::chmod(file.c_str(), m.before), 0);
        const ino_t inode = lstatOf(file).st_ino;
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        EXPECT_TRUE(testenv::asUnprivileged({dir, file}, [&] {
            return files::writeAtomic(file, "new") && files::read(file) == "new";
        }));
        EXPECT_EQ(lstatOf(file).st_ino, inode);
        EXPECT_EQ(modeOf(file), m.after);
        ::chmod(dir.c_str(), 0755);
    }
}

namespace {

// The bytes this process has handed to write calls so far (-1: unknown).
long bytesWrittenSoFar() {
    ::prctl(PR_SET_DUMPABLE, 1);  // its own /proc files are its own again after a change of user
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = -1;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

}  // namespace

// A rewrite in place that fails (here at a file-size limit, as on a full
// disk) leaves the file as it was, bytes, length and mode: one that would
// grow fails before it writes a byte; one that fails part way puts the old
// bytes back.
TEST(FilesWrite, ARewriteInPlaceThatFailsLeavesTheFileAsItWas) {
    const struct {
        const char* what;
        size_t oldSize, newSize;
        mode_t mode;
        bool written;  // whether anything was written to it (and put back)
    } cases[] = {
        {"growing past the limit", 1000, 6000, 0600, false},
        {"growing from beyond the limit", 5000, 9000, 0600, false},
        {"failing part way, shorter than the file", 9000, 6000, 0600, true},
        {"failing part way, as long as the file", 9000, 9000, 0640, true},
        {"failing part way, its owner not to read it", 9000, 6000, 0200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testenv::tempDir() + "/ro";
        ASSERT_TRUE(files::createDirectories(dir));
        const std::string file = dir + "/state";
        std::string old;
        for (size_t i = 0; old.size() < c.oldSize; ++i) old += std::to_string(i) + ",";
        old.resize(c.oldSize);
        ASSERT_TRUE(files::writeAtomic(file, old));
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const ino_t inode = lstatOf(file).st_ino;
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        EXPECT_TRUE(testenv::asUnprivileged({dir, file}, [&] {
            const testenv::FileSizeLimit full(4096);
            const long before = bytesWrittenSoFar();
            const bool failed = !files::writeAtomic(file, std::string(c.newSize, 'n')) && errno == EFBIG;
            return failed && before >= 0 && (bytesWrittenSoFar() > before) == c.written;
        }));
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(modeOf(file), c.mode) << "mode as it was";
        EXPECT_EQ(lstatOf(file).st_size, off_t(c.oldSize));
        EXPECT_EQ(lstatOf(file).st_ino, inode);
        ::chmod(file.c_str(), 0600);
        EXPECT_TRUE(files::read(file) == old) << files::read(file).value_or("").substr(0, 80);
        EXPECT_EQ(files::list(dir), std::vector<std::string>{"state"});
    }
}

// Bytes kept before a write replaces them: a second name of the same file
// where one can be made, whatever its size; a copy, within its limit, of a
// file that lies (through a link) on another file system.
TEST(FilesKeep, ASecondNameCostsNothingAndACopyStaysWithinItsLimit) {
    const std::string dir = testenv::tempDir();
    const std::string big = dir + "/big";
    ASSERT_TRUE(files::writeAtomic(big, std::string(4096, 'b')));
    EXPECT_EQ(files::keepBytesOf(big, dir + "/kept", 0), dir + "/kept");
    EXPECT_EQ(lstatOf(dir + "/kept").st_ino, lstatOf(big).st_ino) << "nothing copied";
    EXPECT_EQ(files::keepBytesOf(dir + "/none", dir + "/kept", 1 << 20), std::nullopt);

    // Another file system: the machine's shared-memory folder, where it is one.
    char shared[] = "/dev/shm/tockwell-keep-XXXXXX";
    if (!::mkdtemp(shared)) GTEST_SKIP() << "no /dev/shm";
    struct stat here {}, there {};
    ASSERT_EQ(::stat(dir.c_str(), &here), 0);
    ASSERT_EQ(::stat(shared, &there), 0);
    if (here.st_dev != there.st_dev) {
        const std::string small = std::string(shared) + "/small", large = std::string(shared) + "/large";
        ASSERT_TRUE(files::writeAtomic(small, "small bytes"));
        ASSERT_TRUE(files::writeAtomic(large, std::string(200, 'l')));
        ASSERT_EQ(::symlink(small.c_str(), (dir + "/to-small").c_str()), 0);
        ASSERT_EQ(::symlink(large.c_str(), (dir + "/to-large").c_str()), 0);
        EXPECT_EQ(files::keepBytesOf(dir + "/to-small", dir + "/copy", 100), dir + "/copy");
        EXPECT_EQ(files::read(dir + "/copy"), "small bytes");
        EXPECT_TRUE(S_ISREG(lstatOf(dir + "/copy").st_mode));
        EXPECT_EQ(files::keepBytesOf(dir + "/to-large", dir + "/copy2", 100), std::nullopt);
        auto names = files::list(dir);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"big", "copy", "kept", "to-large", "to-small"}))
            << "a copy over its limit leaves nothing behind";
    }
    removeTree(shared);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";
}

// A write whose bytes were kept but that then fails takes the name it made
// for them away again: no other name of the file stays.
TEST(FilesKeep, TheKeptNameOfAWriteThatFailsIsTakenAway) {
    const std::string dir = testenv::tempDir();
    const std::string path = dir + "/state";
    ASSERT_TRUE(files::writeAtomic(path, "old"));
    // Once the new bytes are ready, their temporary file is swapped for a
    // folder, so the rename that would put them in place fails.
    std::string temporary;
    const files::KeepBeforeReplace keep{dir + "/kept", 1 << 20, [&] {
                                            for (const auto& name : files::list(dir))
                                                if (name != "state") temporary = dir + "/" + name;
                                            return files::remove(temporary) && ::mkdir(temporary.c_str(), 0700) == 0;
                                        }};
    const files::WriteOutcome outcome = files::writeAtomicKeeping(path, "new", keep);
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.kept);
    EXPECT_FALSE(outcome.keepFailed);
    EXPECT_NE(outcome.error, 0);
    ASSERT_FALSE(temporary.empty());
    EXPECT_TRUE(files::remove(temporary));
    EXPECT_EQ(files::list(dir), std::vector<std::string>{"state"});
    EXPECT_EQ(files::read(path), "old");
    EXPECT_EQ(lstatOf(path).st_nlink, 1u);
}

TEST(FilesWrite, LongPathsWork) {
    const std::string base = testenv::tempDir();
    // A file whose path is legal, but one temporary name longer is not.
    {
        const std::string name = "state.json";
        const std::string folder = makeDeepFolder(base + "/a", PATH_MAX - 1 - 1 - name.size());
        const std::string path = folder + "/" + name;
        ASSERT_EQ(path.size(), size_t(PATH_MAX - 1));
        ASSERT_TRUE(files::isDirectory(folder));
        EXPECT_TRUE(files::writeAtomic(path, "near the limit"));
        EXPECT_EQ(files::read(path), "near the limit");
        EXPECT_TRUE(files::writeAtomic(path, "again"));
        EXPECT_EQ(files::read(path), "again");
        EXPECT_EQ(files::list(folder), std::vector<std::string>{name});
    }
    // A path longer than one system call takes, as a deep home folder gives.
    {
        const std::string folder = makeDeepFolder(base + "/b", PATH_MAX + 300);
        const std::string path = folder + "/marker";
        EXPECT_TRUE(files::writeAtomic(path, "deep"));
        EXPECT_TRUE(files::exists(path));
        EXPECT_EQ(files::read(path), "deep");
        EXPECT_TRUE(files::remove(path));
        EXPECT_FALSE(files::exists(path));
        EXPECT_EQ(files::read(path), std::nullopt);
    }
    removeTree(base + "/a");
    removeTree(base + "/b");
}

// ---- Leftovers of interrupted writes ---------------------------------------------------

// What a kill between writeAtomic's temporary file and its rename leaves:
// "<name>.tockwell-tmp-" and twelve hexadecimal digits. Only regular files of
// exactly that name go; every other name (a user's own "….tmpbackup" among
// them), and a link, folder or FIFO of that name, stays.
TEST(FilesTemporaries, OnlyTheLeftoversOfInterruptedWritesOfThePathGo) {
    const std::string dir = testenv::tempDir();
    const std::string path = dir + "/state.json";
    auto make = [&](const std::string& name) { ASSERT_TRUE(files::writeAtomic(dir + "/" + name, name)) << name; };
    const std::string mark = "state.json.tockwell-tmp-";
    const std::vector<std::string> leftovers{mark + "0123456789ab", mark + "000000000000", mark + "ffffffffffff"};
    const std::vector<std::string> others{
        "state.json",           "state.json.tmp",          "state.json.tmpbackup",     "state.json.tmpAbC123",
        mark,                   mark + "0123456789a",      mark + "0123456789abc",     mark + "0123456789AB",
        mark + "0123456789ag",  mark + "01234-6789ab",     "other.json.tockwell-tmp-0123456789ab",
        "x" + mark + "0123456789ab", "." + mark + "0123456789ab", "state.jsontockwell-tmp-0123456789ab", "target"};
    for (const auto& name : leftovers) make(name);
    for (const auto& name : others) make(name);
    ASSERT_EQ(::symlink("target", (dir + "/" + mark + "11111111111a").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir + "/" + mark + "11111111111b").c_str(), 0600), 0);
    ASSERT_TRUE(files::createDirectories(dir + "/" + mark + "11111111111c"));
    make(mark + "11111111111c/inside");

    EXPECT_EQ(files::removeTemporariesOf(path), int(leftovers.size()));
    std::vector<std::string> expected = others;
    for (const char* end : {"11111111111a", "11111111111b", "11111111111c"}) expected.push_back(mark + end);
    std::sort(expected.begin(), expected.end());
    auto names = files::list(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(S_ISLNK(lstatOf(dir + "/" + mark + "11111111111a").st_mode));
    EXPECT_EQ(files::read(dir + "/target"), "target");
    EXPECT_EQ(files::read(dir + "/" + mark + "11111111111c/inside"), mark + "11111111111c/inside");
    EXPECT_EQ(files::removeTemporariesOf(path), 0);

    // A name so long that its temporaries cut it short.
    const std::string longName(NAME_MAX - 2, 'n');
    const std::string cut = longName.substr(0, NAME_MAX - 26) + ".tockwell-tmp-0123456789ab";
    make(cut);
    make(longName);
    EXPECT_EQ(files::removeTemporariesOf(dir + "/" + longName), 1);
    EXPECT_FALSE(files::exists(dir + "/" + cut));
    EXPECT_TRUE(files::exists(dir + "/" + longName));

    // No folder: nothing to do.
    EXPECT_EQ(files::removeTemporariesOf(dir + "/none/state.json"), 0);
}
