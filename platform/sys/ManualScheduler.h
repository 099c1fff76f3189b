#pragma once
// A scheduler whose time only moves when told to. Used by the tests.
//
//   advance(s)  moves the clocks forward by s seconds, firing every due timer
//               in deadline order (each at its own deadline), and runs queued
//               main-thread and background work as it goes.
//   runPending  runs queued work without moving time.
//
// Background blocks run on the calling thread, unless holdBackground(true):
// then they wait in a queue until releaseBackground() runs them, so a test can
// look at the world while a fetch is "in flight".

#include "platform/sys/Scheduler.h"

#include <deque>
#include <mutex>
#include <vector>

namespace platform {

class ManualScheduler : public Scheduler, public std::enable_shared_from_this<ManualScheduler> {
public:
    explicit ManualScheduler(double startWall = 1'800'000'000.0);

    double now() const override;
    double monotonic() const override;

    TimerRef scheduleRepeating(double interval, std::function<void()> fn,
                               RunLoopMode mode = RunLoopMode::Default) override;
    TimerRef scheduleOnce(double delay, std::function<void()> fn,
                          RunLoopMode mode = RunLoopMode::Default) override;
    void asyncMain(std::function<void()> fn) override;
    void asyncBackground(std::function<void()> fn) override;

    void beginModal() override;
    void endModal() override;
    bool inModal() const override;

    void advance(double seconds);
    void runPending();
    // Moves the wall clock only (a clock step), not the monotonic clock.
    void setWallClock(double wall);

    void holdBackground(bool hold);
    // Runs queued background blocks (and then queued main work). Returns how many ran.
    int releaseBackground();
    size_t pendingBackground() const;
    size_t pendingMain() const;
    // Live timers (not invalidated, not yet fired for one-shots).
    size_t activeTimers() const;

private:
    struct ManualTimer;
    void runMainQueue();
    int drain(std::deque<std::function<void()>>& queue);
    std::shared_ptr<ManualTimer> nextDue(double limit);

    double wall_;
    double mono_ = 1000.0;
    int modal_ = 0;
    bool hold_ = false;
    uint64_t seq_ = 0;
    mutable std::mutex mu_;  // guards the queues: background code may post to main
    std::deque<std::function<void()>> main_;
    std::deque<std::function<void()>> background_;
    std::vector<std::shared_ptr<ManualTimer>> timers_;
};

}  // namespace platform
