#pragma once
// Shell command lines run with administrator rights.

#include <functional>
#include <string>

namespace monitor {

using AdminCompletion = std::function<void(bool ok, const std::string& message)>;

// Runs `command` with administrator rights (the system asks for the password)
// and calls `completion` exactly once, on the calling thread, before it
// returns: (true, "") on success, (false, "已取消") when the password dialog
// was dismissed, else (false, the system's message or "未知错误").
void runAdminCommand(const std::string& command, const AdminCompletion& completion);

// The same with the caller's own text for a dismissed dialog.
void runAdminCommandWithCancelText(const std::string& command, const std::string& cancelText,
                                   const AdminCompletion& completion);

inline constexpr const char* ADMIN_CANCELLED = "已取消";
inline constexpr const char* ADMIN_UNKNOWN_ERROR = "未知错误";

}  // namespace monitor
