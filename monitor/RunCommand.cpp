/*
 * Holds an optional process-wide command runner behind a mutex. runCommand hands calls to it when
 * one is installed, and otherwise starts the program through platform::process::runForText.
 */
#include "monitor/RunCommand.h"

#include "platform/sys/Process.h"

#include <memory>
#include <mutex>

namespace monitor {

namespace {

std::mutex gRunnerMutex;
std::shared_ptr<const CommandRunner> gRunner;

// Copies the pointer under the lock. The runner is then called unlocked, and a concurrent
// setCommandRunner cannot free it in the middle of a call.
std::shared_ptr<const CommandRunner> installedRunner() {
    std::lock_guard lock(gRunnerMutex);
    return gRunner;
}

}  // namespace

void setCommandRunner(CommandRunner runner) {
    std::lock_guard lock(gRunnerMutex);
    gRunner = runner ? std::make_shared<const CommandRunner>(std::move(runner)) : nullptr;
}

std::string runCommand(const std::string& path, const std::vector<std::string>& args,
                       double timeout, const std::optional<std::string>& cwd) {
    if (auto runner = installedRunner()) return (*runner)(path, args, timeout, cwd);
    return platform::process::runForText(path, args, timeout, cwd);
}

}  // namespace monitor
