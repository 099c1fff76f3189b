#pragma once
// Runs a program (no shell) and returns its standard output.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace monitor {

// Runs `path` with `args`, in `cwd` when given. Standard error is read and
// discarded. A program still running after `timeout` seconds is terminated.
// Returns standard output as UTF-8 text, or "" when the program cannot be
// started or its output is not valid UTF-8. The calling thread waits.
std::string runCommand(const std::string& path, const std::vector<std::string>& args,
                       double timeout = 3.0, const std::optional<std::string>& cwd = std::nullopt);

// Seam for tests: while a runner is installed, runCommand hands every call to
// it instead of starting a program. An empty function restores the real one.
using CommandRunner = std::function<std::string(const std::string& path,
                                                const std::vector<std::string>& args,
                                                double timeout,
                                                const std::optional<std::string>& cwd)>;
void setCommandRunner(CommandRunner runner);

}  // namespace monitor
