/*
 * A scheduler driven by hand for tests: time moves only through advance or setWallClock, and work
 * runs only when the test asks for it. advance walks the monotonic and wall clocks forward one due
 * timer at a time, running each callback and then the main queue. Main-queue blocks wait for
 * runMainQueue, runPending, releaseBackground or advance. Background blocks run at once unless
 * holdBackground is on, in which case they wait for releaseBackground. One mutex guards the
 * clocks, queues and timer list but is released before any callback runs, so callbacks may
 * schedule more work.
 */
#include "platform/sys/ManualScheduler.h"

#include <algorithm>
#include <limits>

namespace platform {

// valid is cleared by invalidate or when a one-shot timer fires; nextDue prunes invalid timers
// from the list.
struct ManualScheduler::ManualTimer : Timer {
    double deadline = 0;  // monotonic
    double period = 0;    // 0: one-shot
    uint64_t seq = 0;     // ties keep creation order
    RunLoopMode mode = RunLoopMode::Default;
    std::function<void()> fn;
    bool valid = true;

    void invalidate() override {
        valid = false;
        // Dropping fn releases whatever the callback captured as soon as the timer is cancelled.
        fn = nullptr;
    }
    bool isValid() const override { return valid; }
    double interval() const override { return period; }
};

ManualScheduler::ManualScheduler(double startWall) : wall_(startWall) {}

double ManualScheduler::now() const {
    std::lock_guard<std::mutex> lock(mu_);
    return wall_;
}
double ManualScheduler::monotonic() const {
    std::lock_guard<std::mutex> lock(mu_);
    return mono_;
}

TimerRef ManualScheduler::scheduleRepeating(double interval, std::function<void()> fn, RunLoopMode mode) {
    auto t = std::make_shared<ManualTimer>();
    // A non-positive interval is raised to 0.0001 s, so a repeating timer's deadline always moves
    // forward and advance cannot loop on it forever.
    t->period = interval > 0 ? interval : 0.0001;
    t->fn = std::move(fn);
    t->mode = mode;
    std::lock_guard<std::mutex> lock(mu_);
    // The deadline is on the manual monotonic clock: a 2 s timer made at mono 10 fires when
    // advance reaches 12.
    t->deadline = mono_ + t->period;
    t->seq = seq_++;
    timers_.push_back(t);
    return t;
}

TimerRef ManualScheduler::scheduleOnce(double delay, std::function<void()> fn, RunLoopMode mode) {
    auto t = std::make_shared<ManualTimer>();
    t->period = 0;
    t->fn = std::move(fn);
    t->mode = mode;
    std::lock_guard<std::mutex> lock(mu_);
    // A negative delay is clamped to 0, so the timer is due on the next advance, even advance(0).
    t->deadline = mono_ + std::max(0.0, delay);
    t->seq = seq_++;
    timers_.push_back(t);
    return t;
}

void ManualScheduler::asyncMain(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mu_);
    main_.push_back(std::move(fn));
}

void ManualScheduler::asyncBackground(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (hold_) {
            background_.push_back(std::move(fn));
            return;
        }
    }
    // With hold off, fn runs synchronously on the caller's thread, outside the lock.
    fn();
}

void ManualScheduler::beginModal() { ++modal_; }
void ManualScheduler::endModal() {
    // Extra endModal calls stop at zero.
    if (modal_ > 0) --modal_;
}
bool ManualScheduler::inModal() const { return modal_ > 0; }

void ManualScheduler::holdBackground(bool hold) {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = hold;
}

int ManualScheduler::drain(std::deque<std::function<void()>>& queue) {
    // Blocks queued while running are run too, in order. The lock is not
    // held while a block runs: it may queue more.
    int n = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (queue.empty()) return n;
            fn = std::move(queue.front());
            queue.pop_front();
        }
        fn();
        ++n;
    }
}

int ManualScheduler::releaseBackground() {
    int n = drain(background_);
    // Also runs the main-queue blocks that the released background blocks queued.
    runMainQueue();
    return n;
}

size_t ManualScheduler::pendingBackground() const {
    std::lock_guard<std::mutex> lock(mu_);
    return background_.size();
}
size_t ManualScheduler::pendingMain() const {
    std::lock_guard<std::mutex> lock(mu_);
    return main_.size();
}

size_t ManualScheduler::activeTimers() const {
    std::lock_guard<std::mutex> lock(mu_);
    return std::count_if(timers_.begin(), timers_.end(),
                         [](const auto& t) { return t->valid; });
}

void ManualScheduler::runMainQueue() { drain(main_); }

void ManualScheduler::runPending() { runMainQueue(); }

std::shared_ptr<ManualScheduler::ManualTimer> ManualScheduler::nextDue(double limit) {
    std::lock_guard<std::mutex> lock(mu_);
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const auto& t) { return !t->valid; }),
                  timers_.end());
    std::shared_ptr<ManualTimer> best;
    for (auto& t : timers_) {
        // The 1e-9 slack counts a deadline as due despite rounding, for example a deadline of
        // 0.1+0.2 against a target of 0.3.
        if (t->deadline > limit + 1e-9) continue;
        // While modal, Default-mode timers are skipped.
        if (modal_ > 0 && t->mode == RunLoopMode::Default) continue;
        if (!best || t->deadline < best->deadline ||
            (t->deadline == best->deadline && t->seq < best->seq))
            best = t;
    }
    return best;
}

void ManualScheduler::advance(double seconds) {
    runMainQueue();
    double target;
    {
        std::lock_guard<std::mutex> lock(mu_);
        target = mono_ + std::max(0.0, seconds);
    }
    // Each pass picks the earliest due timer again. A repeating timer with period 1 therefore
    // fires at 1, 2 and 3 during advance(3.5), and timers that a callback creates fire too if they
    // are due before target.
    while (auto t = nextDue(target)) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            double step = t->deadline - mono_;
            // An overdue timer (deadline <= mono_) fires without moving either clock backwards.
            if (step > 0) {
                mono_ += step;
                wall_ += step;
            }
            if (t->period > 0) {
                t->deadline += t->period;
                // A fresh seq puts a rescheduled repeater behind timers already waiting on the
                // same deadline.
                t->seq = seq_++;
            } else {
                t->valid = false;
            }
        }
        // Copies fn before running it, so a callback that invalidates its own timer does not
        // destroy the function being called.
        auto fn = t->fn;
        if (t->period <= 0) t->fn = nullptr;
        if (fn) fn();
        runMainQueue();
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        // After the last due timer, both clocks finish at target: advance(3.5) from 0 ends at 3.5.
        double step = target - mono_;
        if (step > 0) {
            mono_ += step;
            wall_ += step;
        }
    }
    runMainQueue();
}

// Sets only the wall clock; mono_ and the timer deadlines are unchanged.
void ManualScheduler::setWallClock(double wall) {
    std::lock_guard<std::mutex> lock(mu_);
    wall_ = wall;
}

}  // namespace platform
