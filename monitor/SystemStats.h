#pragma once
// One sample of the machine's condition (SystemStats) and the sampler that
// takes it (SystemStatsFetcher).

#include "platform/sys/HostStats.h"
#include "platform/sys/Smc.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// One sample. A plain value: copy it freely between threads.
struct SystemStats {
    double cpuUsage = 0;                 // percent, 0...100
    std::optional<double> cpuTemp;       // degrees Celsius
    std::optional<double> gpuUsage;      // graphics load figure, 0...100
    std::optional<double> gpuTemp;       // degrees Celsius
    uint64_t memUsed = 0;                // bytes
    uint64_t memTotal = 0;               // bytes of physical memory
    uint64_t diskUsed = 0;               // bytes in use on the root volume
    uint64_t diskTotal = 0;              // bytes
    double netRx = 0;                    // bytes per second, all link-layer interfaces
    double netTx = 0;
    std::string thermalState = "未知";   // "Nominal" "Moderate" "Heavy" "Trapping" "Sleeping" "未知"

    // Used over total times 100; 0 when the total is 0. Not clamped.
    double memUsage() const;
    double diskUsage() const;
};

// Runs a program (no shell) and returns its standard output; "" on failure.
// Same shape as monitor::runCommand, which is the default.
using CommandRunner = std::function<std::string(const std::string& path,
                                                const std::vector<std::string>& args,
                                                double timeout,
                                                const std::optional<std::string>& cwd)>;

// Where a fetcher reads from. The defaults are this machine's sources.
struct SystemStatsSources {
    std::shared_ptr<platform::HostStatsSource> host;   // null: this machine's
    CommandRunner runCommand;                          // empty: monitor::runCommand
    std::shared_ptr<platform::SmcConnection> smc;      // null: this machine's
};

// The thermal state named by a "pmset -g therm" report: "Nominal" when it
// says there is no warning or the level is not published, else the state of
// its CPU_Scheduler_Limit line, else "未知".
std::string thermalStateFromReport(std::string_view report);

// The graphics load figure of an "ioreg -r -c IOAccelerator -d 1" report
// (DeviceUtilization %, else GPUUtilization), as n / 100 capped at 100;
// nullopt when neither yields a number.
std::optional<double> gpuUsageFromReport(std::string_view report);

// Takes samples. Processor load and network rates are changes since this
// fetcher's previous sample; everything else is read afresh.
//
// fetch() blocks for as long as the two report programs run (up to their
// 3 s time-outs), so it belongs on a background queue. One fetcher must never
// be sampled by two threads at the same time: its owner starts a sample only
// when none of this fetcher is under way (checked in debug builds).
class SystemStatsFetcher {
public:
    SystemStatsFetcher();
    explicit SystemStatsFetcher(SystemStatsSources sources);
    SystemStatsFetcher(const SystemStatsFetcher&) = delete;
    SystemStatsFetcher& operator=(const SystemStatsFetcher&) = delete;

    // One sample. Never fails: a source that cannot be read leaves its default.
    SystemStats fetch();

private:
    struct CpuTotals {
        uint32_t user, sys, idle, nice;
    };
    struct NetTotals {
        uint64_t rx, tx;
        double at;  // monotonic seconds
    };

    double fetchCPU();
    std::pair<uint64_t, uint64_t> fetchMem();
    std::pair<uint64_t, uint64_t> fetchDisk();
    std::pair<double, double> fetchNet();
    std::string fetchThermal();
    std::optional<double> fetchGPU();
    std::optional<double> readTemp(const std::string& key);

    SystemStatsSources sources_;
    std::optional<CpuTotals> prev;
    std::optional<NetTotals> prevNet;
    std::atomic<bool> sampling_{false};
};

}  // namespace monitor
