#pragma once
// Process activities: a declaration that the process is doing user-initiated
// work (the alarm countdown) while idle system sleep stays allowed. Linux has
// nothing that this needs to tell; the state is recorded so it can be seen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Option bits (the value the alarm uses: user-initiated, idle sleep allowed).
constexpr uint64_t ACTIVITY_USER_INITIATED_ALLOWING_IDLE_SYSTEM_SLEEP = 0x00EFFFFFULL;

class ProcessActivity {
public:
    struct Record {
        uint64_t options;
        std::string reason;
    };
    using Token = std::shared_ptr<const Record>;

    // Begins an activity; keep the token until endActivity.
    static Token beginActivity(uint64_t options, const std::string& reason);
    // Ends it; ending a token twice or a null token does nothing.
    static void endActivity(const Token& token);

    // The activities begun and not ended, oldest first.
    static std::vector<Record> active();
    static int activeCount();
};

}  // namespace platform
