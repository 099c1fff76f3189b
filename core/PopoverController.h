#pragma once
// PopoverController: the one object through which the panel and the other
// parts of the application reach the persisted state and the system's
// actions. It owns the in-memory AppState, installs the restart agent and the
// login agent, and runs the external scripts.
//
// The application creates exactly one, owned by a std::shared_ptr, and keeps
// it for the life of the process; views hold it weakly. Everything here runs
// on the main thread and waits for the commands it starts.

#include "core/AppState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {

// Restart agent: launchd runs the check script every START_INTERVAL seconds.
inline constexpr const char* RESTART_AGENT_LABEL = "com.mac.tockwell";
// Login agent: opens the application at login.
inline constexpr const char* LOGIN_AGENT_LABEL = "com.mac.tockwell.app";
// Defaults domain read by the check script, and its two keys.
inline constexpr const char* DEFAULTS_DOMAIN = "com.mac.tockwell";
inline constexpr const char* DEFAULTS_INTERVAL_DAYS = "intervalDays";
inline constexpr const char* DEFAULTS_ACCENT_COLOR = "accentColor";
inline constexpr int64_t AGENT_START_INTERVAL = 21600;
inline constexpr const char* AGENT_SEARCH_PATH =
    "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin";
// A script still running after this many seconds is stopped.
inline constexpr double SCRIPT_TIMEOUT = 60.0;
// Accent colour given to a state whose accent is the empty text.
inline constexpr const char* DEFAULT_ACCENT_HEX = "#FF9500";

// "<home>/Library/LaunchAgents", from the home folder at the time of the call.
std::string launchAgentsDir();
// launchAgentsDir() + "/com.mac.tockwell.plist".
std::string restartAgentPlistPath();
// launchAgentsDir() + "/com.mac.tockwell.app.plist".
std::string loginAgentPlistPath();

// The restart agent's property list for a check script and a work folder
// (the application passes CHECK_SCRIPT() and WORK_DIR()).
std::string restartAgentPlist(const std::string& checkScript, const std::string& workDir);
// The login agent's property list opening `bundlePath`.
std::string loginAgentPlist(const std::string& bundlePath);

// The launchctl command lines given to "/bin/bash -c". Every path is one
// single-quoted shell word.
std::string installAgentCommandLine(unsigned uid, const std::string& plistPath);
std::string loginAgentOnCommandLine(unsigned uid, const std::string& plistPath);
std::string loginAgentOffCommandLine(unsigned uid);

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    // Loads the state file (creating it when missing) and gives an empty
    // accent colour the value "#FF9500", saved at once.
    PopoverController();
    virtual ~PopoverController() = default;
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    // The one in-memory state. Change it in place, then state.save().
    AppState state;

    // Runs the check script with "--now"; the result is ignored.
    virtual void restartNow();
    // Runs `script` with "/bin/bash" in WORK_DIR() and returns its standard
    // output ("" when it cannot run or is not UTF-8). Stopped after
    // scriptTimeout seconds; what it printed until then is returned.
    virtual std::string runShell(const std::string& script, const std::vector<std::string>& args);
    // Writes the defaults domain and the restart agent and (re)loads it.
    virtual void installAgent();
    // true: writes and loads the login agent (creating the launch-agents
    // folder when missing); false: deletes and unloads it.
    virtual void setAppLogin(bool on);

    // --- Seams (tests replace them) --------------------------------------

    // Runs one launchctl command line with "/bin/bash -c" and waits for it.
    // Its outcome is never looked at.
    std::function<void(const std::string& commandLine)> runCommandLine;
    // The path the login agent opens: the application's own.
    std::function<std::string()> bundlePath;
    // Time-out of runShell, in seconds.
    double scriptTimeout = SCRIPT_TIMEOUT;
};

}  // namespace core
