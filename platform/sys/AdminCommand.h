#pragma once
// Commands run with administrator rights.
//
// An AdminExecutor runs one shell command line as the administrator and tells
// how it went. On Linux the installed executor goes through pkexec, which asks
// for the password in the desktop's own dialog. Tests install a fake so that
// nothing ever asks for a password.

#include <memory>
#include <string>

namespace platform::admin {

enum class AdminOutcome {
    Success,    // the command ran and exited with status 0
    Cancelled,  // the user dismissed the password dialog
    Failed,     // anything else; `message` says what, when known
};

struct AdminResult {
    AdminOutcome outcome = AdminOutcome::Failed;
    std::string message;  // empty on success; may be empty on failure
};

class AdminExecutor {
public:
    virtual ~AdminExecutor() = default;
    // Runs `command` with "/bin/sh -c" as the administrator; the calling
    // thread waits, also while the password dialog is open.
    virtual AdminResult run(const std::string& command) = 0;
};

// pkexec's exit status when its authentication dialog was dismissed.
inline constexpr int PKEXEC_DISMISSED = 126;

// The executor that goes through pkexec at `pkexecPath`. Exit status 0 is
// success, PKEXEC_DISMISSED a cancel, anything else a failure carrying the
// command's standard error. A pkexec that is missing or cannot be started is a
// failure with a message, never success. `timeout` bounds the whole run
// (password dialog included).
std::shared_ptr<AdminExecutor> makePkexecExecutor(std::string pkexecPath = "/usr/bin/pkexec",
                                                  double timeout = 600.0);

// The installed executor (pkexec unless something else was installed).
std::shared_ptr<AdminExecutor> adminExecutor();
// Installs `executor`; nullptr puts the pkexec executor back.
void setAdminExecutor(std::shared_ptr<AdminExecutor> executor);

}  // namespace platform::admin
