/*
 * Drives the scheduler through its virtual clock from testenv::clock(), whose time moves only when
 * the test calls advance() or a release call, so each callback sees now() at its own deadline. The
 * tests cover deadline order, invalidation, run-loop modes during a modal session, and background
 * work held until release. The last two tests run the real scheduler on the Qt event loop, pumped
 * by spinUntil, with millisecond intervals and bounded waits.
 */
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::RunLoopMode;

TEST(ManualScheduler, FiresDueTimersInDeadlineOrderAtTheirOwnTime) {
    auto& s = testenv::clock();
    std::vector<std::string> log;
    double t0 = s.now();
    auto rep = s.scheduleRepeating(2.0, [&] { log.push_back("rep@" + std::to_string(int(s.now() - t0))); });
    auto once = s.scheduleOnce(3.0, [&] { log.push_back("once@" + std::to_string(int(s.now() - t0))); });
    // Deadlines 2, 3 and 4 fall inside the 5 s step and 6 does not, so three entries arrive in
    // that order, each stamped with its own deadline rather than 5.
    s.advance(5.0);
    EXPECT_EQ(log, (std::vector<std::string>{"rep@2", "once@3", "rep@4"}));
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(rep->isValid());
    rep->invalidate();
    // With the repeating timer invalidated nothing is due, yet the clock still moves the full 10
    // s, to 15 in all.
    s.advance(10.0);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_DOUBLE_EQ(s.now() - t0, 15.0);
}

TEST(ManualScheduler, DefaultModeTimersWaitOutAModalSession) {
    auto& s = testenv::clock();
    int def = 0, common = 0;
    auto a = s.scheduleRepeating(1.0, [&] { ++def; });
    // Common-mode timers keep firing while a modal session runs; default-mode ones do not.
    auto b = s.scheduleRepeating(1.0, [&] { ++common; }, RunLoopMode::Common);
    {
        platform::ModalScope modal;
        s.advance(3.0);
    }
    EXPECT_EQ(def, 0);
    EXPECT_EQ(common, 3);
}

TEST(ManualScheduler, HeldBackgroundWorkRunsOnRelease) {
    auto& s = testenv::clock();
    s.holdBackground(true);
    int bg = 0, main = 0;
    s.asyncBackground([&] {
        ++bg;
        s.asyncMain([&] { ++main; });
    });
    s.advance(1.0);
    EXPECT_EQ(bg, 0);
    EXPECT_EQ(s.pendingBackground(), 1u);
    // Release returns the number of held blocks it ran, and the main-queue block posted from
    // inside one of them has also run by then.
    EXPECT_EQ(s.releaseBackground(), 1);
    EXPECT_EQ(bg, 1);
    EXPECT_EQ(main, 1);
}

TEST(TestEnv, HomeIsTemporary) {
    EXPECT_EQ(std::string(std::getenv("HOME")), testenv::home());
    EXPECT_NE(testenv::home().find("tockwell-test-"), std::string::npos);
}

// The real scheduler on the Qt loop: timers live on after their handle is
// dropped, exactly as the manual one does.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// Pumps Qt events in slices of at most 5 ms until done() holds or maxMs passes, then returns
// done(). With a predicate that is never true it becomes a bounded wait that still delivers
// timers.
bool spinUntil(const std::function<bool()>& done, int maxMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < maxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}
}  // namespace

TEST(RealScheduler, DroppedHandlesKeepTimersRunningUntilInvalidated) {
    auto real = platform::makeRealScheduler();
    int once = 0, repeats = 0;
    real->scheduleOnce(0.005, [&] { ++once; });
    platform::TimerRef rep = real->scheduleRepeating(0.005, [&] { ++repeats; });
    std::weak_ptr<platform::Timer> weakRep = rep;
    // This drops the only handle, yet the weak pointer still locks below, so the scheduler holds
    // the timer itself.
    rep.reset();
    ASSERT_TRUE(spinUntil([&] { return once == 1 && repeats >= 2; }));
    auto again = weakRep.lock();
    ASSERT_TRUE(again);
    again->invalidate();
    int seen = repeats;
    // At a 5 ms interval a live timer would fire several times in 30 ms.
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(repeats, seen);
    EXPECT_EQ(once, 1);
}

TEST(RealScheduler, DefaultModeOneShotWaitsForTheModalSessionToEnd) {
    auto real = platform::makeRealScheduler();
    int fired = 0;
    real->beginModal();
    real->scheduleOnce(0.001, [&] { ++fired; });
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(fired, 0);
    real->endModal();
    EXPECT_TRUE(spinUntil([&] { return fired == 1; }));
}
