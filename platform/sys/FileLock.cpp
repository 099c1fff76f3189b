/*
 * Takes a non-blocking exclusive flock on a descriptor of the folder itself, retrying calls a
 * signal interrupts, and ties the lock's life to the FileLock that holds the descriptor. Closing
 * that descriptor, in the destructor or when another lock is moved over it, releases the lock.
 */
#include "platform/sys/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

FileLock FileLock::tryLockFolder(const std::string& path) {
    int fd;
    do {
        // A folder only: what is no folder (a FIFO, a device) is never opened.
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FileLock(-1, State::Unavailable);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return FileLock(-1, State::Unavailable);
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return FileLock(fd, State::Held);
    // EWOULDBLOCK means another open descriptor holds the lock; any other failure, such as a file
    // system without locks, counts as Unavailable.
    const State state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    ::close(fd);
    return FileLock(-1, state);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Unavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // A lock this object held is released before it takes over the other's.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Unavailable);
    }
    return *this;
}

FileLock::~FileLock() {
    // Closing the only descriptor of the open file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
