#pragma once
// Permissions as a user sees them, also when the tests run as root (who may
// write into any folder): the work runs in a child process as "nobody".

#include "support/TestEnv.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testenv {

inline constexpr uid_t NOBODY = 65534;

// Runs `body` as a user without privileges, after handing `owned` (files and
// folders under the test's HOME) to that user. Run as root, it runs in a
// child process as "nobody"; otherwise in this process, as this user. True
// when `body` ran and returned true. `body` must not use test assertions (a
// child's failures would not count): it returns its verdict. What the child
// writes to the standard output reaches a capture the test started.
inline bool asUnprivileged(const std::vector<std::string>& owned, const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    ::chmod(home().c_str(), 0711);  // the way in to what it owns
    for (const auto& path : owned)
        if (::lchown(path.c_str(), NOBODY, NOBODY) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testenv
