/*
 * Runs a command through the platform's administrator executor and turns the outcome into one
 * completion call; runAdminCommand is the variant with the default cancel text.
 */
#include "monitor/AdminCommand.h"

#include "platform/sys/AdminCommand.h"

namespace monitor {

void runAdminCommandWithCancelText(const std::string& command, const std::string& cancelText,
                                   const AdminCompletion& completion) {
    using platform::admin::AdminOutcome;
    auto result = platform::admin::adminExecutor()->run(command);
    // The command has already run by this point; with no completion its outcome is dropped.
    if (!completion) return;
    switch (result.outcome) {
        case AdminOutcome::Success:
            completion(true, "");
            break;
        case AdminOutcome::Cancelled:
            completion(false, cancelText);
            break;
        case AdminOutcome::Failed:
            // A failure that comes without a message is reported as ADMIN_UNKNOWN_ERROR.
            completion(false, result.message.empty() ? ADMIN_UNKNOWN_ERROR : result.message);
            break;
    }
}

void runAdminCommand(const std::string& command, const AdminCompletion& completion) {
    runAdminCommandWithCancelText(command, ADMIN_CANCELLED, completion);
}

}  // namespace monitor
