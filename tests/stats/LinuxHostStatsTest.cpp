#include "Fakes.h"
#include "platform/sys/Files.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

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

// The root volume as the statistics show it, against the system's own
// figures: used space counts the blocks free to the superuser as free
// (f_bfree), not only those free to ordinary users (f_bavail).
TEST(LinuxHostStats, RootVolumeMatchesStatvfsWithTheSuperusersFreeBlocks) {
    struct statvfs before {}, after {};
    ASSERT_EQ(::statvfs("/", &before), 0);
    monitor::SystemStatsFetcher fetcher({nullptr, statstest::FakeRunner().runner(), nullptr});
    const auto s = fetcher.fetch();
    ASSERT_EQ(::statvfs("/", &after), 0);
    const uint64_t unit = before.f_frsize ? before.f_frsize : before.f_bsize;
    EXPECT_EQ(s.diskTotal, uint64_t(before.f_blocks) * unit);
    // Other programs write meanwhile: the figure lies between the two readings,
    // give or take what they wrote.
    const uint64_t usedBefore = uint64_t(before.f_blocks - before.f_bfree) * unit;
    const uint64_t usedAfter = uint64_t(after.f_blocks - after.f_bfree) * unit;
    const uint64_t slack = 256ull << 20;
    EXPECT_GE(s.diskUsed + slack, std::min(usedBefore, usedAfter));
    EXPECT_LE(s.diskUsed, std::max(usedBefore, usedAfter) + slack);
    if (before.f_bfree == before.f_bavail)
        std::cout << "[ note ] this volume reserves no blocks: f_bfree and f_bavail agree\n";
}

namespace {

// The kernel's byte counters of every interface, each cut to 32 bits as the
// link-layer entries carry them, summed.
std::optional<std::pair<uint64_t, uint64_t>> kernelByteCounters() {
    uint64_t rx = 0, tx = 0;
    std::error_code ec;
    int interfaces = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        auto read = [&](const char* name) -> std::optional<uint64_t> {
            auto text = platform::files::read(entry.path().string() + "/statistics/" + name);
            if (!text || text->empty()) return std::nullopt;
            return std::stoull(*text);
        };
        auto r = read("rx_bytes"), t = read("tx_bytes");
        if (!r || !t) return std::nullopt;
        rx += uint32_t(*r);
        tx += uint32_t(*t);
        ++interfaces;
    }
    if (ec || interfaces == 0) return std::nullopt;
    return std::pair{rx, tx};
}

}  // namespace

// The link-layer counters, against the kernel's own: every interface, the
// received and the sent bytes each in their place.
TEST(LinuxHostStats, LinkCountersMatchTheKernelsByteCounters) {
    const auto before = kernelByteCounters();
    if (!before) GTEST_SKIP() << "no /sys/class/net here";
    const auto links = platform::systemHostStats()->linkCounters();
    const auto after = kernelByteCounters();
    ASSERT_TRUE(links && after);
    uint64_t rx = 0, tx = 0;
    for (const auto& l : *links) {
        rx += l.rxBytes;
        tx += l.txBytes;
    }
    size_t interfaces = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/sys/class/net", ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++interfaces;
    EXPECT_EQ(links->size(), interfaces);
    // Traffic goes on meanwhile: each total lies between the two readings.
    EXPECT_GE(rx, before->first);
    EXPECT_LE(rx, after->first);
    EXPECT_GE(tx, before->second);
    EXPECT_LE(tx, after->second);
}
