/*
 * Tests the sample record's empty defaults and usage ratios, then the fetcher that builds it from
 * fake sources. Each test builds a Rig, sets what the fake host, SMC and report programs return,
 * and calls fetch one or more times. Processor load and network rates are changes against the
 * previous successful reading, so the first fetch of a fetcher gives 0 for them. Elapsed time
 * comes from the test environment's clock, which tests move with advance. A debug-only death test
 * checks that two overlapping samples of one fetcher are caught.
 */
#include "Fakes.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using monitor::SystemStats;
using monitor::SystemStatsFetcher;
using platform::LinkByteCounters;
using platform::ProcessorTicks;
using namespace statstest;

namespace {

// One log is shared by the host, the SMC and the runner, so host reads, SMC key queries and
// program runs land in one ordered record.
struct Rig {
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>(log);
    std::shared_ptr<FakeSmc> smc = std::make_shared<FakeSmc>(log);
    FakeRunner runner;
    // Must stay declared after the other members: they are initialized in declaration order, and
    // the constructor below reads them through sources() while building the fetcher.
    SystemStatsFetcher fetcher;

    Rig() : fetcher(sources()) {}
    monitor::SystemStatsSources sources() {
        // Set before runner() captures the pointer; after that, reassigning runner.log would no
        // longer reach the running lambda.
        runner.log = log;
        return {host, runner.runner(), smc};
    }
};

// Arguments go in field order: user, system, idle, nice.
ProcessorTicks ticks(uint32_t user, uint32_t sys, uint32_t idle, uint32_t nice) {
    return {user, sys, idle, nice};
}

}  // namespace

TEST(SystemStats, EmptySampleAndUsageRatios) {
    SystemStats empty;
    EXPECT_EQ(empty.thermalState, "未知");
    EXPECT_FALSE(empty.cpuTemp || empty.gpuTemp || empty.gpuUsage);
    EXPECT_EQ(empty.cpuUsage, 0);
    EXPECT_EQ(empty.memUsed + empty.memTotal + empty.diskUsed + empty.diskTotal, 0u);
    EXPECT_EQ(empty.netRx + empty.netTx, 0);
    EXPECT_EQ(empty.memUsage(), 0);
    EXPECT_EQ(empty.diskUsage(), 0);

    SystemStats s;
    // Usage is used / total × 100, so 300 / 200 gives 150 and 25 / 100 gives 25.
    s.memUsed = 300, s.memTotal = 200;   // passed on unclamped
    s.diskUsed = 25, s.diskTotal = 100;
    EXPECT_DOUBLE_EQ(s.memUsage(), 150);
    EXPECT_DOUBLE_EQ(s.diskUsage(), 25);
    // A zero total gives 0 instead of dividing by zero.
    s.memTotal = 0, s.diskTotal = 0;
    EXPECT_EQ(s.memUsage(), 0);
    EXPECT_EQ(s.diskUsage(), 0);
}

TEST(SystemStatsFetcher, ProcessorLoadIsTheChangeSinceThePreviousReading) {
    struct Case {
        const char* name;
        std::vector<ProcessorTicks> before, after;
        double expected;
    };
    const uint32_t top = 0xFFFFFFFF;
    // Busy counts user + system + nice and the load is busy / (busy + idle) × 100. First case:
    // busy goes 200 → 230 and idle 1000 → 1070, so 30 / (30 + 70) gives 30. A busy total that
    // drops gives 0, and the capped case never goes above 100.
    const Case cases[] = {
        {"30 busy / 70 idle", {ticks(100, 100, 1000, 0)}, {ticks(120, 105, 1070, 5)}, 30},
        {"busy -5, idle 50", {ticks(100, 0, 1000, 0)}, {ticks(95, 0, 1050, 0)}, 0},
        {"no change", {ticks(100, 0, 1000, 0)}, {ticks(100, 0, 1000, 0)}, 0},
        {"capped at 100", {ticks(100, 0, 1000, 0)}, {ticks(150, 0, 990, 0)}, 100},
        // Two processors whose sums pass 2^32 - 1: the 32-bit totals wrap and
        // the change across the wrap is still right.
        {"sum wraps, change right", {ticks(top - 9, 0, 500, 0), ticks(10, 0, 500, 0)},
         {ticks(top - 9 + 10, 0, 535, 0), ticks(30, 0, 535, 0)}, 30},
        // A busy total that wrapped below the previous one gives 0.
        {"busy total wrapped", {ticks(top - 5, 0, 1000, 0)}, {ticks(20, 0, 1070, 0)}, 0},
        {"idle total wrapped", {ticks(100, 0, top - 5, 0)}, {ticks(130, 0, 64, 0)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Rig per case, so no previous reading carries over from one case to the next.
        Rig rig;
        rig.host->ticks = c.before;
        EXPECT_EQ(rig.fetcher.fetch().cpuUsage, 0) << "the first reading is 0";
        rig.host->ticks = c.after;
        EXPECT_DOUBLE_EQ(rig.fetcher.fetch().cpuUsage, c.expected);
    }
}

TEST(SystemStatsFetcher, ProcessorLoadRecoversAfterAWrapAndKeepsPreviousOnFailure) {
    Rig rig;
    rig.host->ticks = {ticks(0xFFFFFFF0, 0, 1000, 0)};
    rig.fetcher.fetch();
    rig.host->ticks = {ticks(0x10, 0, 1010, 0)};  // wrapped: shows 0
    // The wrapped reading still becomes the previous one: busy goes 0x10 → 0x38 (+40) and idle
    // 1010 → 1070 (+60), which gives 40.
    EXPECT_EQ(rig.fetcher.fetch().cpuUsage, 0);
    rig.host->ticks = {ticks(0x10 + 40, 0, 1070, 0)};  // next one is right again
    EXPECT_DOUBLE_EQ(rig.fetcher.fetch().cpuUsage, 40);

    rig.host->ticks.reset();  // a failed reading: 0, previous kept
    EXPECT_EQ(rig.fetcher.fetch().cpuUsage, 0);
    // Measured against the 0x38 / 1070 reading, which the failed fetch did not replace: busy +25
    // and idle +75 give 25.
    rig.host->ticks = {ticks(0x10 + 40 + 25, 0, 1070 + 75, 0)};
    EXPECT_DOUBLE_EQ(rig.fetcher.fetch().cpuUsage, 25);
}

TEST(SystemStatsFetcher, NetworkRatesAreByteChangesOverMonotonicTime) {
    struct Case {
        const char* name;
        std::vector<LinkByteCounters> before, after;
        double seconds;
        double rx, tx;
    };
    // Rate is the byte change divided by the elapsed seconds, with time floored at 0.2 s: 1000 /
    // 0.2 gives 5000 and 100 / 0.2 gives 500. A counter that went down gives 0. In the last case,
    // received goes 0xFFFFFFFF + 1 → 0xFFFFFFFF + 11 (+10) and sent goes 7 → 17 (+10), and the
    // added zero entry changes nothing.
    const Case cases[] = {
        {"two seconds", {{1000, 500}}, {{3000, 1500}}, 2.0, 1000, 500},
        {"0.2 s floor", {{1000, 500}}, {{2000, 600}}, 0.05, 5000, 500},
        {"received went down", {{5000, 500}}, {{4000, 900}}, 1.0, 0, 400},
        {"no time at all", {{0, 0}}, {{100, 100}}, 0.0, 500, 500},
        // 32-bit counters of several entries add up in 64 bits.
        {"entries summed", {{0xFFFFFFFF, 0}, {1, 7}}, {{0xFFFFFFFF, 0}, {11, 17}, {0, 0}}, 1.0, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.host->links = c.before;
        SystemStats first = rig.fetcher.fetch();
        EXPECT_EQ(first.netRx, 0);
        EXPECT_EQ(first.netTx, 0);
        // The fetcher measures time on this clock, so the step sets the exact divisor.
        testenv::clock().advance(c.seconds);
        rig.host->links = c.after;
        SystemStats second = rig.fetcher.fetch();
        EXPECT_DOUBLE_EQ(second.netRx, c.rx);
        EXPECT_DOUBLE_EQ(second.netTx, c.tx);
    }
}

TEST(SystemStatsFetcher, NetworkRatesIgnoreWallClockStepsAndKeepPreviousOnFailure) {
    Rig rig;
    rig.host->links = {{1000, 1000}};
    rig.fetcher.fetch();
    testenv::clock().setWallClock(testenv::clock().now() - 3600);  // clock set back an hour
    testenv::clock().advance(2.0);
    rig.host->links = {{3000, 1000}};
    // The wall-clock step has no effect: 2000 bytes over 2 s of monotonic time gives 1000.
    EXPECT_DOUBLE_EQ(rig.fetcher.fetch().netRx, 1000);

    rig.host->links.reset();  // the list cannot be read: 0, previous kept
    testenv::clock().advance(2.0);
    SystemStats failed = rig.fetcher.fetch();
    EXPECT_EQ(failed.netRx, 0);
    testenv::clock().advance(2.0);
    rig.host->links = {{7000, 1000}};
    EXPECT_DOUBLE_EQ(rig.fetcher.fetch().netRx, 1000) << "4000 bytes over the 4 s since the last reading";
}

TEST(SystemStatsFetcher, MemoryAndDiskFigures) {
    Rig rig;
    rig.host->pages = platform::VmPageCounts{100, 200, 20, 16384};
    rig.host->physical = 8ull << 30;
    rig.host->volume = platform::VolumeBlocks{4096, 1000, 250};
    SystemStats s = rig.fetcher.fetch();
    // Used memory is (active 100 + inactive 200 + wired 20) pages × 16384 bytes per page.
    EXPECT_EQ(s.memUsed, 320u * 16384);
    EXPECT_EQ(s.memTotal, 8ull << 30);
    EXPECT_EQ(s.diskTotal, 1000u * 4096);
    // Used disk is (1000 total − 250 free) blocks × 4096 bytes.
    EXPECT_EQ(s.diskUsed, 750u * 4096);

    rig.host->volume = platform::VolumeBlocks{4096, 10, 12};  // more free than total: none used
    EXPECT_EQ(rig.fetcher.fetch().diskUsed, 0u);
    rig.host->volume = platform::VolumeBlocks{4096, 1000, 250};

    rig.host->physical.reset();  // memory size unreadable: total 0, usage 0
    s = rig.fetcher.fetch();
    EXPECT_EQ(s.memUsed, 320u * 16384);
    EXPECT_EQ(s.memTotal, 0u);
    EXPECT_EQ(s.memUsage(), 0);

    rig.host->pages.reset();  // page counts unreadable: the size is not asked
    rig.host->volume.reset();
    rig.host->physical = 1;
    rig.log->clear();
    s = rig.fetcher.fetch();
    EXPECT_EQ(s.memUsed + s.memTotal + s.diskUsed + s.diskTotal, 0u);
    // The log shows physicalMemory was never called once the page counts failed.
    EXPECT_EQ(std::count(rig.log->begin(), rig.log->end(), "physical"), 0);
}

TEST(SystemStatsFetcher, FetchReadsEverySourceInOrderAndStopsAtTheFirstAnsweringKey) {
    Rig rig;
    rig.host->pages = platform::VmPageCounts{1, 1, 1, 4096};
    // Answers only the keys set here; every other key is rejected.
    rig.smc->answers["Tp05"] = {0x00, 0x00};  // 0.0 is an answer
    rig.smc->answers["Tp01"] = {0x30, 0x00};  // never asked
    rig.smc->answers["TG0P"] = {0xFF, 0x80};  // -0.5, the last GPU key
    (*rig.runner.reports)["/usr/bin/pmset"] = "CPU_Scheduler_Limit = 1\n";
    (*rig.runner.reports)["/usr/sbin/ioreg"] = "\"DeviceUtilization %\"=37";

    SystemStats s = rig.fetcher.fetch();
    // Host sources are read in a fixed order, then pmset. CPU keys stop at Tp05, the first that
    // answers, so Tp01 never appears. All six GPU keys are tried because only the last answers,
    // and ioreg runs last.
    EXPECT_EQ(*rig.log, (Log{"ticks", "pages", "physical", "volume", "links", "run:/usr/bin/pmset",
                             "smc:Tp09", "smc:Tp05", "smc:Tg0f", "smc:Tg0D", "smc:Tg0j", "smc:TG0p",
                             "smc:TG0P", "run:/usr/sbin/ioreg"}));
    ASSERT_TRUE(s.cpuTemp);
    EXPECT_EQ(*s.cpuTemp, 0.0);
    ASSERT_TRUE(s.gpuTemp);
    EXPECT_EQ(*s.gpuTemp, -0.5);
    EXPECT_EQ(s.thermalState, "Moderate");
    ASSERT_TRUE(s.gpuUsage);
    // The 37 percent from ioreg is stored as a fraction.
    EXPECT_DOUBLE_EQ(*s.gpuUsage, 0.37);

    const auto& calls = *rig.runner.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"-g", "therm"}));
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"-r", "-c", "IOAccelerator", "-d", "1"}));
    for (const auto& c : calls) {
        EXPECT_EQ(c.timeout, 3.0);
        EXPECT_FALSE(c.cwd);
    }
}

TEST(SystemStatsFetcher, NothingReadableGivesTheEmptySample) {
    // Rig's defaults leave every host optional empty, no SMC answers and no reports. The second
    // pass checks that the earlier empty sample leaves nothing to compute changes from.
    Rig rig;  // every fake source fails, programs report nothing, no SMC keys
    for (int i = 0; i < 2; ++i) {
        SystemStats s = rig.fetcher.fetch();
        EXPECT_EQ(s.cpuUsage, 0);
        EXPECT_EQ(s.memUsed + s.memTotal + s.diskUsed + s.diskTotal, 0u);
        EXPECT_EQ(s.netRx + s.netTx, 0);
        EXPECT_EQ(s.thermalState, "未知");
        EXPECT_FALSE(s.cpuTemp || s.gpuTemp || s.gpuUsage);
        testenv::clock().advance(1);
    }
}

#ifndef NDEBUG
namespace {

// Starts a sample on another thread, and while it waits in its report program
// starts a second sample of the same fetcher on this one.
void sampleOneFetcherFromTwoThreads() {
    std::atomic<bool> inRunner{false}, release{false};
    monitor::CommandRunner blocking = [&](const std::string&, const std::vector<std::string>&,
                                          double, const std::optional<std::string>&) {
        // Tells this thread that the first sample is now inside the runner, so the second fetch
        // overlaps it.
        inRunner = true;
        while (!release) std::this_thread::yield();
        return std::string();
    };
    SystemStatsFetcher fetcher({std::make_shared<FakeHost>(), blocking, std::make_shared<FakeSmc>()});
    std::thread first([&] { fetcher.fetch(); });
    while (!inRunner) std::this_thread::yield();
    // Expected to abort here with the message checked below; release and join are reached only if
    // it does not.
    fetcher.fetch();
    release = true;
    first.join();
}

}  // namespace

TEST(SystemStatsFetcherDeathTest, TwoThreadsSamplingOneFetcherIsCaughtInDebugBuilds) {
    // The threadsafe style runs the death test in a freshly started process, as recommended when
    // the test starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(sampleOneFetcherFromTwoThreads(), "another sample runs");
}
#endif
