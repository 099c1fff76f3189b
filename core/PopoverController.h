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
#include "core/ControllerViews.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Popover.h"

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
// How long after the popover closed a click on the status button is ignored.
inline constexpr double SUPPRESS_OPEN_SECONDS = 0.3;
// The monitor panel's frame when the controller creates it.
inline constexpr double MONITOR_INITIAL_WIDTH = 520;
inline constexpr double MONITOR_INITIAL_HEIGHT = 200;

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

class PopoverController : public platform::PopoverDelegate,
                          public std::enable_shared_from_this<PopoverController> {
public:
    // Loads the state file (creating it when missing) and gives an empty
    // accent colour the value "#FF9500", saved at once.
    PopoverController();
    ~PopoverController() override = default;
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    // The one in-memory state. Change it in place, then state.save().
    AppState state;

    // --- Views, created on first use and kept for the life of the process ---

    // The system-monitor panel (520 x 200 at first, built once at creation;
    // the panel places and sizes it on every rebuild).
    std::shared_ptr<MonitorPanelView> systemMonitor();
    // The popover panel (holds this controller weakly).
    std::shared_ptr<PopoverPanelView> popoverView();
    // The popover showing the panel: transient, animated, this controller
    // hears when it closed.
    std::shared_ptr<platform::Popover> popover();
    // Whether the lazy views exist yet (asking never creates them).
    bool hasSystemMonitor() const { return systemMonitor_ != nullptr; }
    bool hasPopoverView() const { return popoverView_ != nullptr; }
    bool hasPopover() const { return popover_ != nullptr; }

    // Re-reads the state file, then has the application delegate repaint the
    // status item.
    virtual void refreshUI();
    // Makes the popover's content size the panel's frame size, when they differ.
    virtual void syncPopoverSize();
    // Closes the popover, stops the monitor's refresh and ends the application.
    virtual void quitAll();
    // The popover closed (for any reason): saves the state, closes the notice
    // window, stops the monitor's refresh, unlocks the panel's height, gives
    // the status item its closed look, and ignores status-button clicks for
    // SUPPRESS_OPEN_SECONDS.
    virtual void popoverDidClose();
    void popoverDidClose(platform::Popover&) override { popoverDidClose(); }
    // Posts an immediate user notification with the default sound and a fresh
    // identifier, so no notification replaces an earlier one.
    virtual void notify(const std::string& title, const std::string& body);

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

private:
    std::shared_ptr<MonitorPanelView> systemMonitor_;
    std::shared_ptr<PopoverPanelView> popoverView_;
    std::shared_ptr<platform::Popover> popover_;
};

}  // namespace core
