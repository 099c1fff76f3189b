#pragma once
// An exclusive lock on a file, as one process's claim on something (a work
// folder) that only one process may use at a time. The kernel drops the lock
// when its holder ends, however it ends, so a killed holder leaves nothing
// stale behind.

#include <string>

namespace platform {

class FileLock {
public:
    enum class State {
        Held,           // this object holds the lock
        HeldElsewhere,  // another holder has it (another process, or another FileLock)
        Unavailable,    // no lock could be tried: see tryLock
    };

    // Tries once, without waiting, to lock the file at `path`, making it (empty)
    // when it is missing. The file's content is never touched. Unavailable when
    // the file cannot be opened (a missing folder, no permission), when the
    // path holds anything but a regular file (a link, FIFO, folder...) or when
    // the file system has no locks. The descriptor is closed on exec, so no
    // child process inherits the lock.
    static FileLock tryLock(const std::string& path);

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
