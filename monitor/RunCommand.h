#pragma once
// Runs a program (no shell) and returns its standard output.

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

}  // namespace monitor
