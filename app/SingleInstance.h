#pragma once
// One running copy per work folder. The copy that runs holds a lock on the
// work folder itself (whatever stands at any name inside it); a second start
// with the same home finds it held and ends at once, before it writes
// anything: neither the state file nor the running marker is touched. The
// kernel drops the lock when its holder ends, however it ends, so a killed
// copy never blocks the next start.

#include "platform/sys/FileLock.h"

#include <optional>

namespace app {

// What a second start writes before it ends; the work folder follows.
inline constexpr const char* ALREADY_RUNNING_LOG_LINE = "[Tockwell] 已有一份在运行，本次启动直接退出：";

// Claims the work folder for this process; call it before anything is written
// there. Holding the lock, it removes the temporary files that an interrupted
// save of the application's own files left (in the work folder and its
// backgrounds folder, beside its agents and its defaults), and nothing else:
// no other copy can be writing them now.
// nullopt: another copy holds the work folder; the log line has been written
// and this start ends (with exit status 0). Otherwise the lock, to be kept for
// the life of the process. A lock that cannot be taken at all (the work
// folder is missing, which the application never creates itself) leaves the
// application running as it would without one; so does a work folder that
// cannot be opened for reading.
std::optional<platform::FileLock> claimWorkFolder();

}  // namespace app
