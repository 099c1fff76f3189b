#pragma once
// Launching child programs.
//
// A child is started with posix_spawn (no shell, no search path) in a process
// group of its own, with standard input from /dev/null. Its standard output and
// standard error are drained on background threads in chunks, so it never
// stalls on a full pipe. Every wait is bounded: at the time-out the whole group
// gets SIGTERM, and SIGKILL after a short grace; a descendant that keeps a pipe
// open after the child has ended cannot hold the caller past the time-out
// either. The caller's thread waits until `run` returns.

#include <optional>
#include <string>
#include <vector>

namespace platform::process {

// What happens to one output stream of the child.
enum class Stream {
    Capture,  // read and kept in the result
    Discard,  // read and dropped
    Inherit,  // not redirected: the child writes to our own stream
};

struct RunOptions {
    std::optional<std::string> cwd;  // working folder; our own when absent
    double timeout = 3.0;            // seconds after the launch; <= 0: stop at once
    double termGrace = 0.5;          // seconds between SIGTERM and SIGKILL
    double killWait = 0.25;          // seconds to wait for the end after SIGKILL
    Stream out = Stream::Capture;
    Stream err = Stream::Discard;
};

struct RunResult {
    bool launched = false;       // false: the program could not be started
    int launchError = 0;         // errno of a failed launch
    std::optional<int> exitCode; // set when the child exited normally
    std::optional<int> signal;   // set when a signal ended the child
    bool timedOut = false;       // the child was still running at the time-out
    std::string out;             // captured standard output (raw bytes)
    std::string err;             // captured standard error (raw bytes)
};

// Size of one read from a child's pipe.
inline constexpr std::size_t READ_CHUNK = 65536;

// Runs `path` with `args` (argv[0] is `path`) and waits for it, never longer
// than timeout + termGrace + killWait (plus scheduling noise). Never throws.
RunResult run(const std::string& path, const std::vector<std::string>& args,
              const RunOptions& options = {});

// Runs `path` with `args` (standard error discarded) and returns its standard
// output when it is valid UTF-8; "" when the program cannot be started or its
// output is not UTF-8. The output is returned as it came (not trimmed).
std::string runForText(const std::string& path, const std::vector<std::string>& args,
                       double timeout, const std::optional<std::string>& cwd);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(const std::string& bytes);

// The numeric id of the user running this process.
unsigned currentUserId();

// Absolute path of the running executable ("" when it cannot be told).
std::string currentExecutablePath();

// `text` as one single-quoted shell word: every embedded single quote is
// written as '\'' so nothing inside can change the command line.
std::string shellQuote(const std::string& text);

}  // namespace platform::process
