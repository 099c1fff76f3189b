/*
 * Qt-backed scheduler: clocks come from std::chrono, timers are QTimers, main-thread work is
 * queued on the application object, and background work goes to Qt's global thread pool. A timer
 * owns itself through self_ from start until it is invalidated or, for a one-shot, has fired.
 * While a modal session is open, default-mode timers do nothing; one-shots are deferred and fire
 * when the outermost session ends. The process-wide scheduler is created lazily under a mutex
 * unless setScheduler has installed another.
 */
#include "platform/sys/Scheduler.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// gMu guards gScheduler only; the first sharedScheduler call without an installed scheduler
// creates the real one.
std::mutex gMu;
std::shared_ptr<Scheduler> gScheduler;

class RealScheduler;

class RealTimer : public Timer, public std::enable_shared_from_this<RealTimer> {
public:
    RealTimer(RealScheduler* owner, double interval, std::function<void()> fn, RunLoopMode mode)
        : owner_(owner), interval_(interval), fn_(std::move(fn)), mode_(mode) {}
    ~RealTimer() override { stopQt(); }

    void start(double delay);
    void fire();
    // Dropping fn_ and self_ here means the timer is destroyed once the caller's TimerRef is gone
    // too.
    void invalidate() override {
        valid_ = false;
        fn_ = nullptr;
        stopQt();
        self_.reset();
    }
    bool isValid() const override { return valid_; }
    double interval() const override { return interval_; }

private:
    void stopQt() {
        if (qt_) {
            qt_->stop();
            qt_->deleteLater();
            qt_ = nullptr;
        }
    }
    RealScheduler* owner_;
    double interval_;
    std::function<void()> fn_;
    RunLoopMode mode_;
    bool valid_ = true;
    QTimer* qt_ = nullptr;
    // The run loop keeps a scheduled timer alive until it is invalidated or,
    // for a one-shot, has fired: dropping the TimerRef does not stop it.
    std::shared_ptr<RealTimer> self_;
};

class RealScheduler : public Scheduler {
public:
    double now() const override {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }
    double monotonic() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    TimerRef scheduleRepeating(double interval, std::function<void()> fn, RunLoopMode mode) override {
        auto t = std::make_shared<RealTimer>(this, interval, std::move(fn), mode);
        t->start(interval);
        return t;
    }
    TimerRef scheduleOnce(double delay, std::function<void()> fn, RunLoopMode mode) override {
        auto t = std::make_shared<RealTimer>(this, 0.0, std::move(fn), mode);
        t->start(delay);
        return t;
    }
    void asyncMain(std::function<void()> fn) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            fn();
            return;
        }
        // The queued call runs fn on the application's thread when its event loop next runs;
        // without an application fn runs at once on the caller.
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    }
    void asyncBackground(std::function<void()> fn) override {
        QThreadPool::globalInstance()->start(std::move(fn));
    }
    void beginModal() override { ++modal_; }
    void endModal() override {
        // An endModal with no open session does nothing; only closing the outermost of nested
        // sessions flushes the deferred one-shots.
        if (modal_ > 0 && --modal_ == 0) {
            // One-shots that came due during the modal session fire now.
            auto deferred = std::move(deferred_);
            // Clearing after the move leaves deferred_ certainly empty; timers destroyed in the
            // meantime fail the weak lock and are skipped.
            deferred_.clear();
            for (auto& w : deferred)
                if (auto t = w.lock()) asyncMain([t] { t->fire(); });
        }
    }
    bool inModal() const override { return modal_ > 0; }

    void defer(const std::shared_ptr<RealTimer>& t) { deferred_.push_back(t); }

private:
    int modal_ = 0;
    std::vector<std::weak_ptr<RealTimer>> deferred_;
};

void RealTimer::start(double delay) {
    self_ = shared_from_this();
    // A parentless QTimer on the calling thread; stopQt releases it with deleteLater.
    qt_ = new QTimer();
    qt_->setTimerType(Qt::PreciseTimer);
    // scheduleOnce passes an interval of 0, which makes the QTimer single-shot.
    qt_->setSingleShot(interval_ <= 0.0);
    std::weak_ptr<RealTimer> weak = weak_from_this();
    // The weak capture keeps the connection from holding the timer alive.
    QObject::connect(qt_, &QTimer::timeout, [weak] {
        if (auto self = weak.lock()) self->fire();
    });
    // Seconds become rounded milliseconds: 0.0015 s gives 2 ms and 0.0004 s gives 0 ms.
    qt_->start(static_cast<int>(delay * 1000.0 + 0.5));
    if (interval_ > 0.0) {
        // After the first tick the period is the interval (same as the delay here).
        qt_->setInterval(static_cast<int>(interval_ * 1000.0 + 0.5));
    }
}

void RealTimer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();
    // Only Default-mode timers check for a modal session; timers in other modes fire as usual.
    if (mode_ == RunLoopMode::Default && owner_->inModal()) {
        // The one-shot stays valid and keeps self_, so endModal can still fire it.
        if (interval_ <= 0.0) owner_->defer(keep);
        return;  // a repeating default-mode timer skips ticks during a modal session
    }
    // The block is copied before the one-shot drops fn_, so it can still run. Inside it, isValid
    // already reports false.
    auto fn = fn_;
    if (interval_ <= 0.0) {
        valid_ = false;
        fn_ = nullptr;
        stopQt();
        self_.reset();  // `keep` holds it until the block has run
    }
    if (fn) fn();
}

}  // namespace

std::shared_ptr<Scheduler> makeRealScheduler() { return std::make_shared<RealScheduler>(); }

Scheduler& scheduler() { return *sharedScheduler(); }

std::shared_ptr<Scheduler> sharedScheduler() {
    std::lock_guard<std::mutex> lock(gMu);
    if (!gScheduler) gScheduler = makeRealScheduler();
    return gScheduler;
}

void setScheduler(std::shared_ptr<Scheduler> s) {
    std::lock_guard<std::mutex> lock(gMu);
    gScheduler = std::move(s);
}

// Reads through the current scheduler, so an installed test scheduler decides the time.
double now() { return scheduler().now(); }

}  // namespace platform
