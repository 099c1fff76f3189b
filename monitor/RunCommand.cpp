#include "monitor/RunCommand.h"

#include "platform/sys/Process.h"

#include <memory>
#include <mutex>

namespace monitor {

namespace {

std::mutex gRunnerMutex;
std::shared_ptr<const CommandRunner> gRunner;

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

    platform::process::RunOptions options;
    options.cwd = cwd;
    options.timeout = timeout;
    options.out = platform::process::Stream::Capture;
    options.err = platform::process::Stream::Discard;
    auto result = platform::process::run(path, args, options);
    if (!result.launched || !isValidUtf8(result.out)) return "";
    return std::move(result.out);
}

bool isValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;        // no overlong forms
            if (c == 0xED) hi = 0x9F;        // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;        // no overlong forms
            if (c == 0xF4) hi = 0x8F;        // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + len > n) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

}  // namespace monitor
