#pragma once
// Clock and scheduler: every timer, delayed block and queue hop of the
// application goes through the one installed Scheduler, so tests can drive
// time by hand (ManualScheduler::advance) without sleeping.

#include <functional>
#include <memory>

namespace platform {

// Wall-clock seconds since the Unix epoch (what dates are made of) and a
// monotonic reading in seconds (for measuring elapsed time).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual double monotonic() const = 0;
};

// Run-loop modes of a main-thread timer. Default-mode timers do not fire while
// a modal session (an alert) runs; common-mode timers always fire.
enum class RunLoopMode { Default, Common };

// A scheduled timer. The scheduler keeps it running until it is invalidated
// (or, for a one-shot, until it has fired): dropping the TimerRef does not
// stop it. Callbacks capture their owners weakly, so a timer whose owner is
// gone does nothing.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
    virtual double interval() const = 0;  // 0 for a one-shot
};
using TimerRef = std::shared_ptr<Timer>;

class Scheduler : public Clock {
public:
    // Repeating timer on the main thread: first fires `interval` seconds from now.
    virtual TimerRef scheduleRepeating(double interval, std::function<void()> fn,
                                       RunLoopMode mode = RunLoopMode::Default) = 0;
    // One-shot on the main thread after `delay` seconds.
    virtual TimerRef scheduleOnce(double delay, std::function<void()> fn,
                                  RunLoopMode mode = RunLoopMode::Default) = 0;
    // Queue a block on the main thread (runs on a later turn of the loop).
    virtual void asyncMain(std::function<void()> fn) = 0;
    // Run a block on a background (utility) queue.
    virtual void asyncBackground(std::function<void()> fn) = 0;

    // Modal sessions (alerts) bracket themselves with these; nested is fine.
    virtual void beginModal() = 0;
    virtual void endModal() = 0;
    virtual bool inModal() const = 0;
};

// The installed scheduler. The app installs a real one at start-up; the test
// main installs a ManualScheduler. Calling scheduler() with none installed
// installs the real one.
Scheduler& scheduler();
void setScheduler(std::shared_ptr<Scheduler> s);
std::shared_ptr<Scheduler> sharedScheduler();

// Shorthand for scheduler().now().
double now();

// RAII bracket for a modal session.
class ModalScope {
public:
    ModalScope() { scheduler().beginModal(); }
    ~ModalScope() { scheduler().endModal(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// The real scheduler on the Qt event loop (QTimer, queued calls, a thread pool).
std::shared_ptr<Scheduler> makeRealScheduler();

}  // namespace platform
