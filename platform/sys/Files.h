#pragma once
// Whole-file helpers. Failures never throw: reads give nullopt, writes false.
//
// A file at a user's path can be anything: a FIFO, a device, a link, a huge
// or half-written file. Reads never block and never take more than a limit;
// only regular files (or links to them) are read, and only regular files are
// replaced. Paths longer than one system call takes still work: the helpers
// work relative to the file's folder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {

// Reads at most this much unless told otherwise.
inline constexpr std::size_t READ_LIMIT_DEFAULT = std::size_t(16) << 20;

// The whole content of the regular file at `path` (a link to one is
// followed). A FIFO, device, socket or folder, a file larger than `maxBytes`
// or one that cannot be opened reads as unreadable. Never blocks on what the
// path holds.
std::optional<std::string> read(const std::string& path, std::size_t maxBytes = READ_LIMIT_DEFAULT);
// The same file opened for reading, for a reader that streams it: its
// descriptor (the caller closes it) and its size in bytes; none for anything
// but a regular file, or one that cannot be opened. Never blocks.
struct OpenedFile {
    int fd = -1;
    std::uint64_t size = 0;
};
std::optional<OpenedFile> openForReading(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// A regular file, or a symbolic link to one (not a folder, FIFO, device, ...).
bool isRegularFile(const std::string& path);
// What a write does with a symbolic link at the path it is given.
enum class Links {
    Follow,   // writes the file the link leads to; the link stays (a user's own link)
    Replace,  // replaces the link itself; nothing is written where it leads (the application's own names)
};
// Writes to a temporary file in the same folder, flushes it to the disk, then
// renames it over `path` and flushes the folder, so a reader never sees half
// a file and a crash never leaves an empty one. The file keeps the permission
// bits of the one it replaces, always with reading and writing for its owner
// (a new file, also one that replaces a link, gets 0666 less the umask). A
// path taken by anything but a regular file or a link is left alone (false).
// Where the folder takes no new file (it is read-only for this user) but the
// file itself may be written, the file is rewritten in place instead, unless
// it has other names (hard links): then a failure can leave it half written.
// Does not create the folder. On failure errno tells why (EEXIST: the path is
// taken by something else).
bool writeAtomic(const std::string& path, const std::string& data, Links links = Links::Follow);

// writeAtomic(path, data) that first keeps the bytes of the file it replaces,
// when `wanted` says so (asked once the new bytes are ready, just before they
// replace the file; where it is rewritten in place, before anything of it
// changes, its mode included): by keepBytesOf(path, keepPath, copyLimit), and
// as a copy where the file is rewritten in place (a second name would make it
// refuse).
// Where they cannot be kept, nothing is replaced. Where the replacement then
// fails, a second name made for them is taken away again, so that no other
// name stays the same file as `path`; a copy stays only where the file may
// have been half rewritten.
struct KeepBeforeReplace {
    std::string keepPath;
    std::uint64_t copyLimit = 0;
    std::function<bool()> wanted;
};
struct WriteOutcome {
    bool written = false;
    std::optional<std::string> kept;  // the path that holds the replaced bytes
    bool keepFailed = false;          // they had to be kept and could not be
    int error = 0;                    // errno of the step that failed
};
WriteOutcome writeAtomicKeeping(const std::string& path, const std::string& data, const KeepBeforeReplace& keep);

// Before a write replaces the file at `path` (a link to one followed), makes
// its bytes stand in a regular file in the folder of `keepPath`: under
// `keepPath` itself, replacing an earlier regular file there, or, where
// anything else stands at that name (a link, which is never followed, a
// folder, a FIFO), under the first free name "<keepPath>.1" ...
// "<keepPath>.<KEEP_ALTERNATIVES>". Never under the name a write of `path`
// replaces. A second name (hard link) of the same file costs nothing; where
// none can be made the bytes are copied, up to `copyLimit` bytes. The path
// that holds them; none (errno set: EFBIG over the limit, EEXIST every name
// taken) when there is no such file or they could not be kept.
inline constexpr int KEEP_ALTERNATIVES = 20;
std::optional<std::string> keepBytesOf(const std::string& path, const std::string& keepPath,
                                       std::uint64_t copyLimit);
// Removes what an interrupted writeAtomic of `path` (a crash or a kill
// before its rename) left beside it: the regular files in its folder named
// as its temporary files are ("<name>.tockwell-tmp-" and twelve hexadecimal
// digits, a name nobody else chooses), and nothing else (no link, folder or
// FIFO of such a name, no other name). Only for a moment when no writer of `path` can
// be at work. Returns how many files were removed.
int removeTemporariesOf(const std::string& path);
bool remove(const std::string& path);
// Creates the folder and its missing parents. True when it exists afterwards.
bool createDirectories(const std::string& path);
// Names (not paths) of the entries of a folder; empty when it cannot be read.
std::vector<std::string> list(const std::string& dir);
bool copy(const std::string& from, const std::string& to);
// Copies a regular file (or what a link leads to) to a new file at `to`: the
// copy is written under a hidden temporary name in the same folder and then
// moved into place only if nothing is at `to` by then. On failure nothing is
// left behind and an existing entry at `to` is untouched.
bool copyToNewFile(const std::string& from, const std::string& to);

// Whether a symbolic link stands at `path` (the link itself, whatever it
// points to, or whether it points anywhere).
bool isSymbolicLink(const std::string& path);
// Removes what stands at `path`: a file, a link (never what it points to) or a
// folder with everything in it (links inside are removed, not followed).
// True when something was removed.
bool removeAll(const std::string& path);

// The user's home folder ($HOME, else the password database).
std::string homeDir();

}  // namespace platform::files
