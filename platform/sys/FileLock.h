#pragma once
// An exclusive lock on a folder, as one process's claim on it while only one
// process may use it at a time. The lock is held on the folder itself, not on
// a file in it, so nothing put at a name inside (a file removed, replaced, a
// link or FIFO in its place) lets a second holder in. The kernel drops the
// lock when its holder ends, however it ends, so a killed holder leaves
// nothing stale behind.

#include <string>

namespace platform {

class FileLock {
public:
    enum class State {
        Held,           // this object holds the lock
        HeldElsewhere,  // another holder has it (another process, or another FileLock)
        Unavailable,    // no lock could be tried: see tryLockFolder
    };

    // Tries once, without waiting, to lock the folder at `path` (a link to a
    // folder locks that folder). Creates nothing and writes nothing, so a
    // read-only folder is locked as well. Unavailable when there is no folder
    // there, when it cannot be opened for reading, or when the file system
    // has no locks. The descriptor is closed on exec, so no child process
    // inherits the lock.
    static FileLock tryLockFolder(const std::string& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Releases the lock.
    ~FileLock();

    State state() const { return state_; }

private:
    FileLock(int fd, State state) : fd_(fd), state_(state) {}
    int fd_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace platform
