#include "Fakes.h"
#include "platform/sys/Files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using platform::LinuxHostStats;
using platform::ProcessorTicks;

namespace {

const char* const STAT =
    "cpu  5000 10 3000 90000 100 20 30 40 0 0\n"
    "cpu0 100 5 20 1000 50 3 2 1 0 0\n"
    "cpu1 4294967301 0 4294967296 7 0 0 0 0 0 0\n"
    "intr 123456 0 0\n"
    "ctxt 987654\n"
    "cpufreq 1 2 3 4\n";

const char* const MEMINFO =
    "MemTotal:       16384000 kB\n"
    "MemFree:         1000000 kB\n"
    "Active:              400 kB\n"
    "Inactive:            800 kB\n"
    "Active(anon):        999 kB\n"
    "Inactive(file):      999 kB\n"
    "Unevictable:          16 kB\n"
    "SUnreclaim:           32 kB\n"
    "KernelStack:           8 kB\n"
    "PageTables:           24 kB\n"
    "HugePages_Total:       0\n";

std::string procWith(const std::string& stat, const std::string& meminfo) {
    std::string root = testenv::tempDir();
    if (!stat.empty()) platform::files::writeAtomic(root + "/stat", stat);
    if (!meminfo.empty()) platform::files::writeAtomic(root + "/meminfo", meminfo);
    return root;
}

}  // namespace

TEST(LinuxHostStats, MapsProcFiguresExactly) {
    LinuxHostStats host(procWith(STAT, MEMINFO), "/", 4096);

    auto ticks = host.processorTicks();
    ASSERT_TRUE(ticks);
    // user, system (+irq +softirq +steal), idle (+iowait), nice; 32-bit wrapped.
    EXPECT_EQ(*ticks, (std::vector<ProcessorTicks>{{100, 26, 1050, 5}, {5, 0, 7, 0}}));

    auto pages = host.vmPageCounts();
    ASSERT_TRUE(pages);
    EXPECT_EQ(*pages, (platform::VmPageCounts{100, 200, 20, 4096}));
    EXPECT_EQ(host.physicalMemory(), 16384000ull * 1024);

    // Through the sampler: used = (active + inactive + wired) pages.
    monitor::SystemStatsFetcher fetcher({std::make_shared<LinuxHostStats>(procWith(STAT, MEMINFO), "/", 4096),
                                         statstest::FakeRunner().runner(),
                                         std::make_shared<statstest::FakeSmc>()});
    auto s = fetcher.fetch();
    EXPECT_EQ(s.memUsed, 320u * 4096);
    EXPECT_EQ(s.memTotal, 16384000ull * 1024);
}

TEST(LinuxHostStats, UnreadableSourcesAreAbsent) {
    LinuxHostStats missing(testenv::tempDir(), testenv::home() + "/no-such-volume", 4096);
    EXPECT_FALSE(missing.processorTicks());
    EXPECT_FALSE(missing.vmPageCounts());
    EXPECT_FALSE(missing.physicalMemory());
    EXPECT_FALSE(missing.rootVolume());

    LinuxHostStats odd(procWith("cpu  1 2 3 4\nintr 5\n", "MemTotal: 100 kB\nActive: 4 kB\n"), "/", 4096);
    EXPECT_FALSE(odd.processorTicks()) << "no per-processor lines";
    EXPECT_FALSE(odd.vmPageCounts()) << "no Inactive line";
    EXPECT_EQ(odd.physicalMemory(), 102400u);
}

TEST(LinuxHostStats, RealSourcesGivePlausibleFigures) {
    // This machine's /proc, root volume and interfaces; no programs are run.
    monitor::SystemStatsFetcher fetcher({nullptr, statstest::FakeRunner().runner(), nullptr});
    fetcher.fetch();
    testenv::clock().advance(1.0);
    auto s = fetcher.fetch();
    EXPECT_GT(s.memTotal, 64ull << 20);
    EXPECT_GT(s.memUsed, 0u);
    EXPECT_LE(s.memUsed, s.memTotal);
    EXPECT_GT(s.diskTotal, 0u);
    EXPECT_LE(s.diskUsed, s.diskTotal);
    EXPECT_GE(s.cpuUsage, 0);
    EXPECT_LE(s.cpuUsage, 100);
    EXPECT_GE(s.netRx, 0);
    EXPECT_GE(s.netTx, 0);
    EXPECT_EQ(s.thermalState, "未知");
    EXPECT_FALSE(s.cpuTemp || s.gpuTemp || s.gpuUsage) << "no SMC, pmset or ioreg here";

    auto links = platform::systemHostStats()->linkCounters();
    ASSERT_TRUE(links);
    EXPECT_FALSE(links->empty()) << "at least the loopback interface";
}
