#include "monitor/RunCommand.h"

namespace monitor {

// Placeholder until the process runner lands.
std::string runCommand(const std::string&, const std::vector<std::string>&, double,
                       const std::optional<std::string>&) {
    return "";
}

}  // namespace monitor
