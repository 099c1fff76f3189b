/*
 * Runs shell command lines with administrator rights through pkexec and keeps one process-wide
 * executor. PkexecExecutor launches pkexec with "/bin/sh -c", discards standard output and
 * captures standard error. It reports a launch failure or timeout as Failed with a message, exit 0
 * as Success, PKEXEC_DISMISSED as Cancelled, and any other exit as Failed with the trimmed error
 * text. A mutex guards the shared executor, which adminExecutor creates on demand.
 */
#include "platform/sys/AdminCommand.h"

#include "platform/sys/Process.h"

#include <cstring>
#include <mutex>

namespace platform::admin {

namespace {

// Strips spaces, tabs, CR and LF from both ends; " denied\n" gives "denied", an all-blank text
// gives "".
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

class PkexecExecutor : public AdminExecutor {
public:
    PkexecExecutor(std::string path, double timeout) : path_(std::move(path)), timeout_(timeout) {}

    AdminResult run(const std::string& command) override {
        process::RunOptions options;
        options.timeout = timeout_;
        options.out = process::Stream::Discard;
        options.err = process::Stream::Capture;
        auto r = process::run(path_, {"/bin/sh", "-c", command}, options);
        if (!r.launched) {
            // A launchError of 0 adds no reason, so the message names only the path.
            std::string why = r.launchError ? std::strerror(r.launchError) : "";
            return {AdminOutcome::Failed,
                    "无法启动 pkexec（" + path_ + (why.empty() ? "" : "：" + why) + "）"};
        }
        if (r.timedOut) return {AdminOutcome::Failed, "管理员命令超时"};
        if (r.exitCode == 0) return {AdminOutcome::Success, ""};
        if (r.exitCode == PKEXEC_DISMISSED) return {AdminOutcome::Cancelled, ""};
        return {AdminOutcome::Failed, trimmed(r.err)};
    }

private:
    std::string path_;
    double timeout_;
};

std::mutex gMutex;
std::shared_ptr<AdminExecutor> gExecutor;

}  // namespace

std::shared_ptr<AdminExecutor> makePkexecExecutor(std::string pkexecPath, double timeout) {
    return std::make_shared<PkexecExecutor>(std::move(pkexecPath), timeout);
}

std::shared_ptr<AdminExecutor> adminExecutor() {
    std::lock_guard lock(gMutex);
    // After setAdminExecutor(nullptr), this creates a fresh pkexec executor with the default path
    // and timeout.
    if (!gExecutor) gExecutor = makePkexecExecutor();
    return gExecutor;
}

void setAdminExecutor(std::shared_ptr<AdminExecutor> executor) {
    std::lock_guard lock(gMutex);
    gExecutor = std::move(executor);
}

}  // namespace platform::admin
