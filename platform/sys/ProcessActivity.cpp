/*
 * Keeps a process-wide list of live activity tokens in the order they began: beginning appends a
 * token, ending removes it, and active copies out the records.
 */
#include "platform/sys/ProcessActivity.h"

#include <algorithm>

namespace platform {

namespace {
std::vector<ProcessActivity::Token>& live() {
    static std::vector<ProcessActivity::Token> tokens;
    return tokens;
}
}  // namespace

ProcessActivity::Token ProcessActivity::beginActivity(uint64_t options, const std::string& reason) {
    auto token = std::make_shared<const Record>(Record{options, reason});
    live().push_back(token);
    return token;
}

void ProcessActivity::endActivity(const Token& token) {
    if (!token) return;
    auto& v = live();
    // Removal compares the shared pointers, so only entries holding this exact token go; a second
    // end finds nothing to remove.
    v.erase(std::remove(v.begin(), v.end(), token), v.end());
}

std::vector<ProcessActivity::Record> ProcessActivity::active() {
    std::vector<Record> out;
    for (const auto& t : live()) out.push_back(*t);
    return out;
}

int ProcessActivity::activeCount() { return int(live().size()); }

}  // namespace platform
