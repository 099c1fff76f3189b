#include "core/PopoverController.h"

#include "core/Fatal.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/sys/Notifications.h"
#include "platform/sys/Scheduler.h"
#include "platform/sys/Process.h"
#include "platform/sys/PropertyList.h"
#include "platform/sys/UserDefaults.h"


namespace core {

namespace files = platform::files;
namespace plist = platform::plist;
using platform::process::shellQuote;

namespace {

std::string stringElement(const std::string& text) {
    return "<string>" + plist::escapeXml(text) + "</string>";
}

// launchctl talks to the per-user GUI domain.
std::string guiDomain(unsigned uid) { return "gui/" + std::to_string(uid); }

void runWithBash(const std::string& commandLine) {
    platform::process::RunOptions options;
    options.timeout = SCRIPT_TIMEOUT;
    options.out = platform::process::Stream::Inherit;
    options.err = platform::process::Stream::Inherit;
    platform::process::run("/bin/bash", {"-c", commandLine}, options);
}

[[noreturn]] void fatal(const char* what) { core::fatal("PopoverController", what); }

}  // namespace

std::string launchAgentsDir() { return files::homeDir() + "/Library/LaunchAgents"; }

std::string restartAgentPlistPath() {
    return launchAgentsDir() + "/" + RESTART_AGENT_LABEL + ".plist";
}

std::string loginAgentPlistPath() { return launchAgentsDir() + "/" + LOGIN_AGENT_LABEL + ".plist"; }

std::string restartAgentPlist(const std::string& checkScript, const std::string& workDir) {
    return plist::joinLines({
        plist::XML_DECLARATION,
        plist::PLIST_DOCTYPE,
        R"(<plist version="1.0"><dict>)",
        "    <key>Label</key>" + stringElement(RESTART_AGENT_LABEL),
        "    <key>ProgramArguments</key><array>" + stringElement("/bin/bash") +
            stringElement(checkScript) + "</array>",
        "    <key>StartInterval</key><integer>" + std::to_string(AGENT_START_INTERVAL) +
            "</integer><key>RunAtLoad</key><false/>",
        "    <key>StandardOutPath</key>" + stringElement(workDir + "/launchd_stdout.log"),
        "    <key>StandardErrorPath</key>" + stringElement(workDir + "/launchd_stderr.log"),
        "    <key>EnvironmentVariables</key><dict><key>PATH</key>",
        "    " + stringElement(AGENT_SEARCH_PATH) + "</dict>",
        "</dict></plist>",
    });
}

std::string loginAgentPlist(const std::string& bundlePath) {
    return plist::joinLines({
        plist::XML_DECLARATION,
        plist::PLIST_DOCTYPE,
        R"(<plist version="1.0"><dict>)",
        "    <key>Label</key>" + stringElement(LOGIN_AGENT_LABEL),
        "    <key>ProgramArguments</key><array>",
        "        " + stringElement("/usr/bin/open") + stringElement("-a") +
            stringElement(bundlePath),
        "    </array>",
        "    <key>RunAtLoad</key><true/>",
        "    <key>LimitLoadToSessionType</key>" + stringElement("Aqua"),
        "</dict></plist>",
    });
}

std::string installAgentCommandLine(unsigned uid, const std::string& plistPath) {
    return "launchctl bootout " + guiDomain(uid) + "/" + RESTART_AGENT_LABEL +
           " 2>/dev/null; launchctl bootstrap " + guiDomain(uid) + " " + shellQuote(plistPath);
}

std::string loginAgentOnCommandLine(unsigned uid, const std::string& plistPath) {
    return "launchctl bootout " + guiDomain(uid) + "/" + LOGIN_AGENT_LABEL +
           " 2>/dev/null; launchctl bootstrap " + guiDomain(uid) + " " + shellQuote(plistPath);
}

std::string loginAgentOffCommandLine(unsigned uid) {
    return "launchctl bootout " + guiDomain(uid) + "/" + LOGIN_AGENT_LABEL + " 2>/dev/null; true";
}

PopoverController::PopoverController()
    : runCommandLine(runWithBash), bundlePath(platform::process::currentExecutablePath) {
    state.ensure();
    if (state.accentColorHex.empty()) {
        state.accentColorHex = DEFAULT_ACCENT_HEX;
        state.save();
    }
}

void PopoverController::restartNow() { runShell(CHECK_SCRIPT(), {"--now"}); }

std::string PopoverController::runShell(const std::string& script,
                                        const std::vector<std::string>& args) {
    std::vector<std::string> bashArgs{script};
    bashArgs.insert(bashArgs.end(), args.begin(), args.end());
    return platform::process::runForText("/bin/bash", bashArgs, scriptTimeout, WORK_DIR());
}

void PopoverController::installAgent() {
    files::createDirectories(launchAgentsDir());
    if (auto defaults = platform::UserDefaults::open(DEFAULTS_DOMAIN))
        defaults->setInteger(DEFAULTS_INTERVAL_DAYS, state.restartIntervalDays);
    if (auto defaults = platform::UserDefaults::open(DEFAULTS_DOMAIN))
        defaults->setString(DEFAULTS_ACCENT_COLOR, state.accentColorHex);
    std::string path = restartAgentPlistPath();
    files::writeAtomic(path, restartAgentPlist(CHECK_SCRIPT(), WORK_DIR()));
    if (runCommandLine)
        runCommandLine(installAgentCommandLine(platform::process::currentUserId(), path));
}

void PopoverController::setAppLogin(bool on) {
    std::string path = loginAgentPlistPath();
    unsigned uid = platform::process::currentUserId();
    if (on) {
        std::string bundle = bundlePath ? bundlePath() : "";
        // Unlike the restart agent, nothing else creates the folder first.
        files::createDirectories(launchAgentsDir());
        files::writeAtomic(path, loginAgentPlist(bundle));
        if (runCommandLine) runCommandLine(loginAgentOnCommandLine(uid, path));
    } else {
        files::remove(path);
        if (runCommandLine) runCommandLine(loginAgentOffCommandLine(uid));
    }
}

// --- Views ------------------------------------------------------------------

std::shared_ptr<MonitorPanelView> PopoverController::systemMonitor() {
    if (!systemMonitor_) {
        const auto& make = controllerViewFactories().makeMonitor;
        if (!make) fatal("no system-monitor factory installed");
        systemMonitor_ = make(*this);
        if (!systemMonitor_) fatal("the system-monitor factory made nothing");
        systemMonitor_->build();
    }
    return systemMonitor_;
}

std::shared_ptr<PopoverPanelView> PopoverController::popoverView() {
    if (!popoverView_) {
        const auto& make = controllerViewFactories().makePanel;
        if (!make) fatal("no popover-panel factory installed");
        popoverView_ = make(*this);
        if (!popoverView_) fatal("the popover-panel factory made nothing");
    }
    return popoverView_;
}

std::shared_ptr<platform::Popover> PopoverController::popover() {
    if (!popover_) {
        auto panel = popoverView();
        popover_ = std::make_shared<platform::Popover>();
        popover_->setContentView(panel);
        popover_->setBehavior(platform::PopoverBehavior::Transient);
        popover_->setAnimates(true);
        popover_->setDelegate(weak_from_this());
    }
    return popover_;
}

void PopoverController::syncPopoverSize() {
    platform::Size size = popoverView()->frame().size;
    auto pop = popover();
    if (pop->contentSize() != size) pop->setContentSize(size);
}

void PopoverController::quitAll() {
    // Only what exists needs closing or stopping.
    if (popover_) popover_->close();
    if (systemMonitor_) systemMonitor_->stopRefresh();
    if (auto delegate = currentAppDelegate()) delegate->quitAll();
}

void PopoverController::popoverDidClose() {
    // 1. What the panel changed is written even when nobody saved it.
    state.save();
    // 2. The notice window goes with the popover.
    if (popoverView_) popoverView_->closeNoticePanel();
    // 3. No monitor refresh while nobody sees it.
    if (systemMonitor_) systemMonitor_->stopRefresh();
    // 4. The next opening lays the panel out at its natural height.
    if (popoverView_) popoverView_->lockedHeight.reset();
    // 5. The status item's closed look, and no reopening by the very click
    //    that closed the popover. The block keeps the delegate alive.
    if (auto delegate = currentAppDelegate()) {
        delegate->menuOpen = false;
        delegate->updateIcon();
        delegate->suppressNextOpen = true;
        platform::scheduler().scheduleOnce(
            SUPPRESS_OPEN_SECONDS, [delegate] { delegate->suppressNextOpen = false; },
            platform::RunLoopMode::Common);
    }
}

void PopoverController::refreshUI() {
    state.reload();
    if (auto delegate = currentAppDelegate()) delegate->updateIcon();
}

void PopoverController::notify(const std::string& title, const std::string& body) {
    platform::UserNotification note;
    note.identifier = platform::NotificationCenter::newIdentifier();
    note.title = title;
    note.body = body;
    note.defaultSound = true;
    platform::NotificationCenter::current().add(std::move(note));
}

}  // namespace core
