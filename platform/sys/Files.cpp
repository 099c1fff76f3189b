#include "platform/sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

namespace platform::files {

namespace fs = std::filesystem;

namespace {

// An open descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// How many symbolic links a write follows before it gives up (as the system does).
constexpr int MAX_LINK_HOPS = 40;

int openAt(int dir, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A folder opened for the *at calls: readable when it may be (so that it can
// be flushed), else as a bare path. `dir` is taken relative to `base` unless
// it is absolute. A path too long for one call is opened a component at a time.
Fd openFolder(int base, const std::string& dir) {
    auto openOne = [](int at, const char* name) {
        int fd = openAt(at, name, O_RDONLY | O_DIRECTORY);
        if (fd < 0 && errno == EACCES) fd = openAt(at, name, O_PATH | O_DIRECTORY);
        return fd;
    };
    Fd whole(openOne(base, dir.c_str()));
    if (whole || errno != ENAMETOOLONG) return whole;

    std::vector<std::string> parts;
    for (size_t i = 0; i < dir.size();) {
        size_t slash = dir.find('/', i);
        if (slash == std::string::npos) slash = dir.size();
        if (slash > i) parts.push_back(dir.substr(i, slash - i));
        i = slash + 1;
    }
    Fd current(openAt(base, dir.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY));
    for (size_t k = 0; current && k < parts.size(); ++k) {
        const bool last = k + 1 == parts.size();
        current = Fd(last ? openOne(current.get(), parts[k].c_str())
                          : openAt(current.get(), parts[k].c_str(), O_PATH | O_DIRECTORY));
    }
    return current;
}

// An entry of a folder: the folder, open, and the entry's name in it.
struct Entry {
    Fd folder;
    std::string name;
};

// The folder of `path` (relative to `base` unless absolute) and the name in
// it (trailing slashes aside); none for a path without a name ("", "/", "..").
std::optional<Entry> openEntry(int base, std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    Fd folder = openFolder(base, dir);
    if (!folder) return std::nullopt;
    return Entry{std::move(folder), name};
}

// stat of `path` (following links), also for paths too long for one call.
bool statPath(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno != ENAMETOOLONG) return false;
    auto entry = openEntry(AT_FDCWD, path);
    return entry && ::fstatat(entry->folder.get(), entry->name.c_str(), &st, 0) == 0;
}

// Opens `path` for reading without blocking, when it is a regular file.
Fd openRegularForReading(const std::string& path, struct stat& st) {
    errno = 0;
    auto open = [&](int dir, const char* name) {
        // Looked at first, so that no device or FIFO is even opened; opened
        // without blocking in case it was swapped for one meanwhile.
        if (::fstatat(dir, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return Fd();
        Fd fd(openAt(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
        if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd();
        return fd;
    };
    Fd fd = open(AT_FDCWD, path.c_str());
    if (fd || errno != ENAMETOOLONG) return fd;
    auto entry = openEntry(AT_FDCWD, path);
    return entry ? open(entry->folder.get(), entry->name.c_str()) : Fd();
}

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// writeAtomic's temporary files: "<name>.tockwell-tmp-" and twelve random
// hexadecimal digits, the name cut short enough for a file name. Nobody
// names a file of their own so, so a start may remove every such file.
constexpr std::string_view TEMPORARY_MARK = ".tockwell-tmp-";
constexpr std::string_view TEMPORARY_LETTERS = "0123456789abcdef";
constexpr size_t TEMPORARY_RANDOM_LENGTH = 12;

std::string temporaryPrefix(const std::string& name) {
    const size_t room = NAME_MAX - TEMPORARY_MARK.size() - TEMPORARY_RANDOM_LENGTH;
    return (name.size() > room ? name.substr(0, room) : name) + std::string(TEMPORARY_MARK);
}

std::string temporaryName(const std::string& name) {
    static thread_local std::mt19937_64 random(std::random_device{}() ^ uint64_t(::getpid()) << 32 ^
                                              uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string out = temporaryPrefix(name);
    for (size_t i = 0; i < TEMPORARY_RANDOM_LENGTH; ++i) out += TEMPORARY_LETTERS[random() % TEMPORARY_LETTERS.size()];
    return out;
}

bool isTemporaryName(const std::string& entry, const std::string& prefix) {
    return entry.size() == prefix.size() + TEMPORARY_RANDOM_LENGTH && entry.compare(0, prefix.size(), prefix) == 0 &&
           entry.find_first_not_of(TEMPORARY_LETTERS, prefix.size()) == std::string::npos;
}

std::string readLinkAt(int dir, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return {};
    target.resize(size_t(n));
    return target;
}

}  // namespace

std::optional<std::string> read(const std::string& path, std::size_t maxBytes) {
    struct stat st {};
    Fd fd = openRegularForReading(path, st);
    if (!fd) return std::nullopt;
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) return std::nullopt;
    std::string out;
    out.reserve(size_t(st.st_size) + 1);
    char buf[65536];
    for (;;) {
        // One byte more than the limit allows tells a file that grew past it.
        const size_t room = maxBytes - out.size();
        const size_t want = room < sizeof buf ? room + 1 : sizeof buf;
        const ssize_t n = ::read(fd.get(), buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        if (out.size() > maxBytes) return std::nullopt;
    }
    return out;
}

std::optional<OpenedFile> openForReading(const std::string& path) {
    struct stat st {};
    Fd fd = openRegularForReading(path, st);
    if (!fd || st.st_size < 0) return std::nullopt;
    return OpenedFile{fd.release(), uint64_t(st.st_size)};
}

bool exists(const std::string& path) {
    struct stat st {};
    return statPath(path, st);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Where a write of `path` lands: the folder and name of the entry the write
// replaces (links followed, when asked, as the system would) and what stands
// there now. None when the path cannot be written at all: no folder, a link
// loop, or anything but a regular file, a link or nothing at its end.
struct Target {
    Entry entry;
    bool exists = false;     // a regular file (or, not following, a link) stands there
    struct stat st {};       // of what stands there
};

std::optional<Target> resolveTarget(const std::string& path, Links links) {
    auto entry = openEntry(AT_FDCWD, path);
    if (!entry) return std::nullopt;
    for (int hops = 0;; ++hops) {
        Target target{std::move(*entry), false, {}};
        if (::fstatat(target.entry.folder.get(), target.entry.name.c_str(), &target.st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return std::nullopt;
            return target;  // a new file (also the missing target of a link)
        }
        if (S_ISREG(target.st.st_mode) || (S_ISLNK(target.st.st_mode) && links == Links::Replace)) {
            target.exists = true;
            return target;
        }
        if (!S_ISLNK(target.st.st_mode)) return std::nullopt;  // a FIFO, device, folder...: left alone
        if (hops == MAX_LINK_HOPS) return std::nullopt;
        const std::string linked = readLinkAt(target.entry.folder.get(), target.entry.name);
        if (linked.empty()) return std::nullopt;
        entry = openEntry(target.entry.folder.get(), linked);  // relative to the link's folder
        if (!entry) return std::nullopt;
    }
}

// A new temporary file beside `name` in `dir`, open for writing; none (with
// errno) when none can be made.
Fd makeTemporary(int dir, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(name);
        // The system applies the umask to a new file's 0666 itself.
        Fd out(openAt(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
        if (out || errno != EEXIST) return out;
    }
    errno = EEXIST;
    return Fd();
}

// Moves `from` to `to` unless something is there already (a link there
// counts, and is never followed).
bool renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // A file system without that flag: a hard link never replaces either.
    if (::linkat(fromDir, from, toDir, to, 0) != 0) return false;
    ::unlinkat(fromDir, from, 0);
    return true;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    return renameNoReplaceAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

// Copies the open regular file `in` (at most `limit` bytes) to the new file
// `out`, and flushes it to the disk.
bool copyBytes(int in, int out, std::uint64_t limit) {
    char buf[65536];
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        copied += std::uint64_t(n);
        if (copied > limit) {
            errno = EFBIG;
            return false;
        }
        if (!writeAll(out, std::string_view(buf, size_t(n)))) return false;
    }
    return ::fsync(out) == 0;
}

bool sameFolder(int a, int b) {
    struct stat sa {}, sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the entries name one file (links not followed).
bool sameFileAt(int dirA, const std::string& nameA, int dirB, const std::string& nameB) {
    struct stat a {}, b {};
    return ::fstatat(dirA, nameA.c_str(), &a, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(dirB, nameB.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Undoing a keep gone wrong must not change errno, which says why.
void unlinkKeepingErrno(int dir, const std::string& name) {
    const int saved = errno;
    ::unlinkat(dir, name.c_str(), 0);
    errno = saved;
}

// The bytes of the regular file `sourceName` in `sourceDir` kept as
// keepBytesOf tells; `secondName` false: always copied.
std::optional<std::string> keepBytesAt(int sourceDir, const std::string& sourceName, const std::string& keepPath,
                                       std::uint64_t copyLimit, bool secondName) {
    auto keep = openEntry(AT_FDCWD, keepPath);
    if (!keep) return std::nullopt;
    const int dir = keep->folder.get();

    // The bytes under a temporary name beside the keeping name: a second
    // name of the same file where one can be made (nothing copied), else a
    // copy.
    std::string temporary;
    bool placed = false;
    for (int attempt = 0; secondName && attempt < 100 && !placed; ++attempt) {
        temporary = temporaryName(keep->name);
        placed = ::linkat(sourceDir, sourceName.c_str(), dir, temporary.c_str(), 0) == 0;
        if (!placed && errno != EEXIST) break;
    }
    if (!placed) {
        Fd in(openAt(sourceDir, sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (!in || ::fstat(in.get(), &st) != 0) return std::nullopt;
        if (!S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > copyLimit) {
            errno = S_ISREG(st.st_mode) ? EFBIG : EINVAL;
            return std::nullopt;
        }
        Fd out = makeTemporary(dir, keep->name, temporary);
        if (!out) return std::nullopt;
        bool ok = ::fchmod(out.get(), st.st_mode & 0666) == 0 && copyBytes(in.get(), out.get(), copyLimit);
        if (::close(out.release()) != 0) ok = false;
        if (!ok) {
            unlinkKeepingErrno(dir, temporary);
            return std::nullopt;
        }
    }

    // Then under the keeping name, replacing an earlier regular file there,
    // or, where anything else stands there (a link, a folder, a FIFO), under
    // the first free name beside it. Never under the name the write of
    // `path` replaces.
    const bool besideSource = sameFolder(dir, sourceDir);
    std::optional<std::string> keptName;
    for (int n = 0; n <= KEEP_ALTERNATIVES && !keptName; ++n) {
        const std::string name = n == 0 ? keep->name : keep->name + "." + std::to_string(n);
        if (besideSource && name == sourceName) continue;
        struct stat st {};
        const bool taken = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (n == 0 && taken && S_ISREG(st.st_mode)) {
            // A name of the same file already (a hard link someone made):
            // a rename would change nothing and leave the temporary.
            if (sameFileAt(dir, temporary, dir, name)) {
                ::unlinkat(dir, temporary.c_str(), 0);
                keptName = name;
            } else if (::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0) {
                keptName = name;
            }
        } else if (!taken && renameNoReplaceAt(dir, temporary.c_str(), dir, name.c_str())) {
            keptName = name;
        }
    }
    if (!keptName) {
        ::unlinkat(dir, temporary.c_str(), 0);
        errno = EEXIST;
        return std::nullopt;
    }
    ::fsync(dir);
    const size_t slash = keepPath.rfind('/');
    return (slash == std::string::npos ? std::string() : keepPath.substr(0, slash + 1)) + *keptName;
}

// Takes away the name that a keep gone for nothing made (the file it kept
// stayed as it was).
void dropKept(WriteOutcome& outcome) {
    if (!outcome.kept) return;
    const int saved = errno;
    if (auto kept = openEntry(AT_FDCWD, *outcome.kept)) ::unlinkat(kept->folder.get(), kept->name.c_str(), 0);
    outcome.kept.reset();
    errno = saved;
}

// `outcome` as a write that failed for errno's reason gives it back.
WriteOutcome failedWith(WriteOutcome& outcome) {
    outcome.error = errno ? errno : EIO;
    return outcome;
}

// Writes all of `data` at `offset` on; false (with errno) where a write
// fails, `written` then telling how many of its bytes reached the file.
bool writeAllAt(int fd, std::string_view data, off_t offset, size_t& written) {
    written = 0;
    while (written < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + written, data.size() - written, offset + off_t(written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += size_t(n);
    }
    return true;
}

// The file `name` in `dir` rewritten where it stands with `data`, for a
// folder that takes no new file. A rewrite that fails leaves the file as it
// was: room for the new length is made before the first byte changes (a full
// disk or a file-size limit then fails it with nothing changed), and where a
// write fails after that, the old bytes go back. `keepBytes` (if any) keeps
// the old bytes first (copied: a second name would stop the rewrite); the
// copy goes again when the rewrite fails and the file is as it was.
WriteOutcome rewriteInPlace(int dir, const std::string& name, const std::string& data, WriteOutcome& outcome,
                            const std::function<bool(bool)>& keepBytes) {
    auto fail = [&outcome]() { return failedWith(outcome); };
    Fd file(openAt(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0) return fail();
    // A file with other names (hard links) is never rewritten, since one of
    // them may hold bytes kept on purpose.
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        errno = EMLINK;
        return fail();
    }
    // Read and written by its owner from now on; put back as it was where
    // the rewrite fails.
    const mode_t mode = st.st_mode & 07777, wanted = mode | S_IRUSR | S_IWUSR;
    const bool modeChanged = mode != wanted && ::fchmod(file.get(), wanted) == 0;
    auto undoMode = [&]() {
        const int saved = errno;
        if (modeChanged) ::fchmod(file.get(), mode);
        errno = saved;
    };
    // The bytes the new ones will cover, read through a second descriptor
    // of the same file.
    const size_t oldSize = size_t(st.st_size), covered = std::min(oldSize, data.size());
    std::string old(covered, '\0');
    {
        Fd reader(openAt(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat rst {};
        if (!reader || ::fstat(reader.get(), &rst) != 0 || rst.st_dev != st.st_dev || rst.st_ino != st.st_ino) {
            if (reader) errno = EAGAIN;  // swapped meanwhile
            undoMode();
            return fail();
        }
        size_t got = 0;
        while (got < covered) {
            const ssize_t n = ::pread(reader.get(), old.data() + got, covered - got, off_t(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EAGAIN;  // cut short meanwhile
                undoMode();
                return fail();
            }
            got += size_t(n);
        }
    }
    if (keepBytes && !keepBytes(false)) {
        undoMode();
        return fail();
    }
    // Room for the new length, where it is longer.
    if (data.size() > oldSize && ::fallocate(file.get(), 0, off_t(oldSize), off_t(data.size() - oldSize)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        const int saved = errno;
        struct stat now {};
        if (::fstat(file.get(), &now) == 0 && size_t(now.st_size) != oldSize) ::ftruncate(file.get(), off_t(oldSize));
        errno = saved;
        dropKept(outcome);
        undoMode();
        return fail();
    }
    // The new bytes, then the file cut to them: never shorter than what it
    // is to hold.
    size_t written = 0;
    if (writeAllAt(file.get(), data, 0, written) && ::ftruncate(file.get(), off_t(data.size())) == 0 &&
        ::fsync(file.get()) == 0) {
        outcome.written = true;
        return outcome;
    }
    // Put back what was written over and the old length. These bytes were
    // the file's a moment ago, where nothing new is needed to hold them.
    const int saved = errno;
    size_t restored = 0;
    const bool back = writeAllAt(file.get(), std::string_view(old).substr(0, std::min(written, covered)), 0, restored) &&
                      ::ftruncate(file.get(), off_t(oldSize)) == 0 && ::fsync(file.get()) == 0;
    errno = saved;
    if (back) {
        dropKept(outcome);
        undoMode();
    }
    return fail();
}

WriteOutcome writeFile(const std::string& path, const std::string& data, Links links, const KeepBeforeReplace* keep) {
    WriteOutcome outcome;
    auto fail = [&outcome]() { return failedWith(outcome); };
    errno = 0;
    std::optional<Target> target = resolveTarget(path, links);
    if (!target) {
        if (errno == 0) errno = EEXIST;  // taken by something else (a folder, a FIFO...)
        return fail();
    }
    const int dir = target->entry.folder.get();
    const std::string& name = target->entry.name;
    // A link that is replaced leaves its own bits to it; a file keeps its
    // mode, but never one that keeps its owner from reading it back.
    std::optional<mode_t> keepMode;
    if (target->exists && S_ISREG(target->st.st_mode))
        keepMode = (target->st.st_mode & 07777) | S_IRUSR | S_IWUSR;
    const bool keepWanted = keep && keepMode && keep->wanted;
    auto keepBytes = [&](bool secondName) {
        outcome.kept = keepBytesAt(dir, name, keep->keepPath, keep->copyLimit, secondName);
        outcome.keepFailed = !outcome.kept;
        return bool(outcome.kept);
    };

    std::string temporary;
    Fd out = makeTemporary(dir, name, temporary);
    if (!out) {
        // A folder that takes no new file (read-only for this user) with a
        // file in it that may be written: rewritten where it stands.
        if ((errno != EACCES && errno != EPERM) || !keepMode) return fail();
        // Whether its bytes are to be kept is asked of the file as it was
        // found: the rewrite makes it one its owner can read.
        return rewriteInPlace(dir, name, data, outcome,
                              keepWanted && keep->wanted() ? std::function<bool(bool)>(keepBytes)
                                                           : std::function<bool(bool)>());
    }
    bool ok = writeAll(out.get(), data);
    if (ok && keepMode) ok = ::fchmod(out.get(), *keepMode) == 0;
    // The bytes reach the disk before the name points at them.
    if (ok) ok = ::fsync(out.get()) == 0;
    if (::close(out.release()) != 0 && ok) ok = false;
    // The replaced bytes are kept only now that nothing but the rename is left.
    if (ok && keepWanted && keep->wanted()) ok = keepBytes(true);
    if (ok) ok = ::renameat(dir, temporary.c_str(), dir, name.c_str()) == 0;
    if (!ok) {
        dropKept(outcome);
        unlinkKeepingErrno(dir, temporary);
        return fail();
    }
    // And the rename itself (a folder opened as a bare path cannot be flushed).
    ::fsync(dir);
    outcome.written = true;
    return outcome;
}

}  // namespace

bool writeAtomic(const std::string& path, const std::string& data, Links links) {
    const WriteOutcome outcome = writeFile(path, data, links, nullptr);
    if (!outcome.written) errno = outcome.error;
    return outcome.written;
}

WriteOutcome writeAtomicKeeping(const std::string& path, const std::string& data, const KeepBeforeReplace& keep) {
    return writeFile(path, data, Links::Follow, &keep);
}

std::optional<std::string> keepBytesOf(const std::string& path, const std::string& keepPath, std::uint64_t copyLimit) {
    // The file whose bytes are to be kept: where a write of `path` lands.
    std::optional<Target> source = resolveTarget(path, Links::Follow);
    if (!source || !source->exists) {
        errno = ENOENT;
        return std::nullopt;
    }
    return keepBytesAt(source->entry.folder.get(), source->entry.name, keepPath, copyLimit, true);
}

int removeTemporariesOf(const std::string& path) {
    auto entry = openEntry(AT_FDCWD, path);
    if (!entry) return 0;
    const std::string prefix = temporaryPrefix(entry->name);
    DIR* dir = nullptr;
    if (const int listing = ::fcntl(entry->folder.get(), F_DUPFD_CLOEXEC, 0); listing >= 0) {
        dir = ::fdopendir(listing);
        if (!dir) ::close(listing);
    }
    if (!dir) return 0;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryName(e->d_name, prefix)) names.push_back(e->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const auto& name : names) {
        // Only a regular file: a link, folder or FIFO of that name is not ours.
        struct stat st {};
        if (::fstatat(entry->folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(entry->folder.get(), name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

bool remove(const std::string& path) {
    auto entry = openEntry(AT_FDCWD, path);
    if (!entry) return false;
    if (::unlinkat(entry->folder.get(), entry->name.c_str(), 0) == 0) return true;
    return errno == EISDIR && ::unlinkat(entry->folder.get(), entry->name.c_str(), AT_REMOVEDIR) == 0;
}

bool createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return isDirectory(path);
}

std::vector<std::string> list(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    return out;
}

bool copy(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

bool isSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool removeAll(const std::string& path) {
    std::error_code ec;
    // remove_all looks at each entry without following links.
    auto n = fs::remove_all(path, ec);
    return !ec && n != static_cast<std::uintmax_t>(-1) && n > 0;
}

bool copyToNewFile(const std::string& from, const std::string& to) {
    if (!isRegularFile(from)) return false;
    const fs::path target(to);
    std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".partXXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    ::close(fd);
    std::error_code ec;
    bool ok = fs::copy_file(from, tmpl, fs::copy_options::overwrite_existing, ec) && !ec;
    if (ok) {
        // The data on disk before the name appears.
        int out = ::open(tmpl.c_str(), O_RDONLY | O_CLOEXEC);
        if (out >= 0) {
            ::fsync(out);
            ::close(out);
        }
        ok = renameNoReplace(tmpl, to);
    }
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

std::string homeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

}  // namespace platform::files
