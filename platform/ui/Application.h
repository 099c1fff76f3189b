#pragma once
// The application object: one shared instance that owns the Qt application
// and its event loop, knows its delegate, whether it is active, how to end,
// and counts the system beeps it sounded (so tests can see them).

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Once the event loop runs.
    virtual void applicationDidFinishLaunching() {}
    // Right before the process ends (terminate, session end, SIGTERM/SIGINT).
    virtual void applicationWillTerminate() {}
    // Asked when the last window closes; true would end the application. The
    // default answer and ours is false: a menu-bar helper never quits on its own.
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidResignActive() {}
};

// Regular: a normal application. Accessory: no dock entry, no menu bar of its
// own (Linux desktops show none either way; the value is stored).
enum class ActivationPolicy { Regular, Accessory, Prohibited };

class Application {
public:
    static Application& shared();

    // Held weakly; the caller keeps the delegate alive.
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate);
    std::shared_ptr<ApplicationDelegate> delegate() const;
    template <class T>
    std::shared_ptr<T> delegateAs() const {
        return std::dynamic_pointer_cast<T>(delegate());
    }

    void setActivationPolicy(ActivationPolicy policy) { policy_ = policy; }
    ActivationPolicy activationPolicy() const { return policy_; }

    // Makes the application active (its key window, if any, is raised and
    // takes focus). `ignoringOtherApps` is always honoured on Linux.
    void activate(bool ignoringOtherApps = true);
    // The application lost the focus to another one (the window system tells
    // us; tests call it to stand in for a click in another application).
    void deactivate();
    bool isActive() const { return active_; }
    int activationCount() const { return activations_; }

    // Observers of activation changes (true: became active). Returns an id.
    int addActivationObserver(std::function<void(bool active)> fn);
    void removeActivationObserver(int id);

    // Runs the delegate's didFinishLaunching (runApplication does this once
    // the loop runs; tests may call it directly).
    void finishLaunching();

    // Tells the delegate (applicationWillTerminate, once) and ends the event
    // loop. Tests replace the ending with setTerminateHandler.
    void terminate();
    bool isTerminated() const { return terminated_; }
    void setTerminateHandler(std::function<void()> handler);  // empty: leave the event loop

    // Called by the window layer when the last visible window closed.
    void lastWindowClosed();

    // The system beep. Every call is counted.
    void beep();
    int beepCount() const { return beeps_; }
    void resetBeepCount() { beeps_ = 0; }

    // Sends an action (a closure that captures its target weakly). False when
    // there is none to send.
    bool sendAction(const std::function<void()>& action) const;

    // Back to a fresh state between tests: no delegate, inactive, no beeps,
    // not terminated, the default terminate handler. Observers stay.
    void resetForTesting();

private:
    Application() = default;
    void setActive(bool active);
    friend int runApplication(int, char**, std::function<void()>);

    std::weak_ptr<ApplicationDelegate> delegate_;
    ActivationPolicy policy_ = ActivationPolicy::Regular;
    bool active_ = false;
    int activations_ = 0;
    int beeps_ = 0;
    bool terminated_ = false;
    bool willTerminateSent_ = false;
    bool loopRunning_ = false;
    std::function<void()> terminateHandler_;
    int nextObserver_ = 1;
    std::vector<std::pair<int, std::function<void(bool)>>> observers_;
};

// Makes the process safe against how it was started: a closed standard
// stream is opened on /dev/null (so no file opened later takes its number),
// and a write to a pipe whose reader has gone fails instead of ending the
// process. runApplication calls it first.
void prepareProcess();

// SIGTERM, SIGINT and SIGHUP end the application through terminate().
// runApplication installs them; once a Qt application exists, the first call
// installs them and later calls change nothing.
void installQuitSignals();

// Creates the GUI application (offscreen when there is no display), installs
// the real scheduler, calls `didFinishLaunching` and then the delegate's
// applicationDidFinishLaunching once the loop runs, and runs the loop until
// terminate. SIGTERM, SIGINT and SIGHUP end it through terminate(). Returns
// the exit code.
int runApplication(int argc, char** argv, std::function<void()> didFinishLaunching = {});

// Runs what the event loop has queued (posted events, paints, deferred
// deletions) without waiting for more. For code that measures a loop of its
// own, which never returns to the event loop between its turns.
void processPendingEvents();

}  // namespace platform
