// One statistics sample beside a bare read of the same sources.
//
//   BM_Fetch            SystemStatsFetcher::fetch() on this machine's sources;
//                       the two report programs (pmset, ioreg) do not exist
//                       on Linux, so the runner answers "" as a failed run does.
//   BM_FetchDefaultRun  the same with the fetcher's default process runner.
//   BM_BareReads        read /proc/stat and /proc/meminfo, statvfs("/"),
//                       getifaddrs, with no parsing.

#include "monitor/SystemStats.h"
#include "platform/sys/Scheduler.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ifaddrs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

size_t readAll(const char* path, char* buf, size_t cap) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t used = 0;
    ssize_t n;
    while ((n = ::read(fd, buf + used, cap - used)) > 0) used += size_t(n);
    ::close(fd);
    return used;
}

void BM_BareReads(benchmark::State& state) {
    static char buf[1 << 16];
    for (auto _ : state) {
        size_t n = readAll("/proc/stat", buf, sizeof buf);
        n += readAll("/proc/meminfo", buf, sizeof buf);
        struct statvfs st {};
        ::statvfs("/", &st);
        struct ifaddrs* head = nullptr;
        if (::getifaddrs(&head) == 0) ::freeifaddrs(head);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_BareReads);

void BM_Fetch(benchmark::State& state) {
    monitor::SystemStatsFetcher fetcher(
        {nullptr,
         [](const std::string&, const std::vector<std::string>&, double,
            const std::optional<std::string>&) { return std::string(); },
         nullptr});
    for (auto _ : state) benchmark::DoNotOptimize(fetcher.fetch());
}
BENCHMARK(BM_Fetch);

void BM_FetchDefaultRun(benchmark::State& state) {
    monitor::SystemStatsFetcher fetcher;
    for (auto _ : state) benchmark::DoNotOptimize(fetcher.fetch());
}
BENCHMARK(BM_FetchDefaultRun);

}  // namespace

BENCHMARK_MAIN();
