#pragma once
// Host statistics: processor ticks, virtual-memory page counts, physical
// memory, root-volume blocks and link-layer byte counters, read from the
// operating system. On Linux these come from /proc/stat, /proc/meminfo,
// statvfs("/") and getifaddrs (AF_PACKET entries).
//
// Callers hold a HostStatsSource so tests can hand in exact figures; the
// Linux source itself takes its /proc root, volume path and page size so its
// parsing can be checked against files written by a test.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Tick counters of one processor. Each wraps modulo 2^32.
struct ProcessorTicks {
    uint32_t user = 0;
    uint32_t system = 0;
    uint32_t idle = 0;
    uint32_t nice = 0;
    friend bool operator==(const ProcessorTicks&, const ProcessorTicks&) = default;
};

// Page counts of the virtual-memory system and the size of one page in bytes.
struct VmPageCounts {
    uint64_t active = 0;
    uint64_t inactive = 0;
    uint64_t wired = 0;
    uint64_t pageSize = 0;
    friend bool operator==(const VmPageCounts&, const VmPageCounts&) = default;
};

// Block counts of a volume; a block is `blockSize` bytes.
struct VolumeBlocks {
    uint64_t blockSize = 0;
    uint64_t totalBlocks = 0;
    uint64_t freeBlocks = 0;  // free to the superuser (not only to ordinary users)
    friend bool operator==(const VolumeBlocks&, const VolumeBlocks&) = default;
};

// Received and sent byte counters of one link-layer interface entry (32-bit,
// they wrap).
struct LinkByteCounters {
    uint32_t rxBytes = 0;
    uint32_t txBytes = 0;
    friend bool operator==(const LinkByteCounters&, const LinkByteCounters&) = default;
};

class HostStatsSource {
public:
    virtual ~HostStatsSource() = default;
    // Ticks of every processor, in processor order; nullopt when unreadable.
    virtual std::optional<std::vector<ProcessorTicks>> processorTicks() = 0;
    // nullopt when unreadable.
    virtual std::optional<VmPageCounts> vmPageCounts() = 0;
    // Physical memory in bytes; nullopt when unreadable.
    virtual std::optional<uint64_t> physicalMemory() = 0;
    // nullopt when the root volume cannot be queried.
    virtual std::optional<VolumeBlocks> rootVolume() = 0;
    // The counters of every link-layer entry of the interface list (loopback
    // and interfaces that are down included). nullopt when the list cannot be
    // read or is empty; an empty vector when the list holds no link-layer entry.
    virtual std::optional<std::vector<LinkByteCounters>> linkCounters() = 0;
};

// The Linux source.
//  processorTicks: the cpuN lines of <procRoot>/stat; system = system + irq +
//    softirq + steal, idle = idle + iowait; every figure truncated to 32 bits.
//  vmPageCounts: <procRoot>/meminfo; active = Active, inactive = Inactive,
//    wired = Unevictable + SUnreclaim + KernelStack + PageTables, in pages.
//  physicalMemory: MemTotal of <procRoot>/meminfo.
//  rootVolume: statvfs(volumePath), f_frsize as the block size, f_bfree free.
//  linkCounters: getifaddrs, AF_PACKET entries (rtnl_link_stats rx/tx bytes).
class LinuxHostStats : public HostStatsSource {
public:
    // pageSize 0 means the system's page size.
    explicit LinuxHostStats(std::string procRoot = "/proc", std::string volumePath = "/",
                            uint64_t pageSize = 0);

    std::optional<std::vector<ProcessorTicks>> processorTicks() override;
    std::optional<VmPageCounts> vmPageCounts() override;
    std::optional<uint64_t> physicalMemory() override;
    std::optional<VolumeBlocks> rootVolume() override;
    std::optional<std::vector<LinkByteCounters>> linkCounters() override;

private:
    std::string procRoot_;
    std::string volumePath_;
    uint64_t pageSize_;
};

// The source of this machine (shared, stateless, safe from any thread).
std::shared_ptr<HostStatsSource> systemHostStats();

}  // namespace platform
