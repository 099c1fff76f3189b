/*
 * Reads host figures from Linux pseudo-files and system calls and turns them into the plain
 * structs of HostStatsSource. readProcFile pulls a whole /proc file into memory, forEachLine
 * splits it into lines, and nextNumber reads the decimal figures that follow a key or a cpu label.
 * readMemInfo collects the meminfo lines that vmPageCounts and physicalMemory both use, and each
 * of them reads the file afresh. Volume and link figures come straight from statvfs and
 * getifaddrs. No reader keeps state between calls beyond the roots and page size fixed at
 * construction.
 */
#include "platform/sys/HostStats.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace platform {

namespace {

// Reads a whole (pseudo-)file. /proc files report size 0, so read until EOF.
std::optional<std::string> readProcFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of any child process that another thread starts.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    out.resize(8192);
    size_t used = 0;
    for (;;) {
        // The buffer doubles each time it fills: a 20000-byte file grows 8192 -> 16384 -> 32768
        // and is trimmed to 20000 at the end.
        if (used == out.size()) out.resize(out.size() * 2);
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            // A read interrupted by a signal is retried; any other error drops the partial text
            // and closes the descriptor.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += size_t(n);
    }
    ::close(fd);
    // Trims the unfilled tail so callers see only the bytes actually read.
    out.resize(used);
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Parses the next unsigned decimal number of `s` from `pos`, skipping blanks.
std::optional<uint64_t> nextNumber(std::string_view s, size_t& pos) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
    uint64_t v = 0;
    // from_chars accepts no sign or leading blanks; where no digits start at pos (such as the end
    // of a line), it gives nullopt and pos is left unchanged.
    auto [end, ec] = std::from_chars(s.data() + pos, s.data() + s.size(), v);
    if (ec != std::errc()) return std::nullopt;
    pos = size_t(end - s.data());
    return v;
}

// Calls fn(line) for each line of `text`.
template <typename Fn>
void forEachLine(std::string_view text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(start, end - start));
        // A trailing newline ends the loop without an empty last line: "a\nb\n" gives "a" and "b".
        start = end + 1;
    }
}

// The meminfo figures we use, in kB; a missing line stays nullopt.
struct MemInfo {
    std::optional<uint64_t> memTotal, active, inactive, unevictable, sUnreclaim, kernelStack,
        pageTables;
};

std::optional<MemInfo> readMemInfo(const std::string& path) {
    auto text = readProcFile(path);
    if (!text) return std::nullopt;
    MemInfo m;
    forEachLine(*text, [&](std::string_view line) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        std::string_view key = line.substr(0, colon);
        // slot points at the field for a wanted key; lines with any other key are skipped.
        std::optional<uint64_t>* slot = nullptr;
        if (key == "MemTotal") slot = &m.memTotal;
        else if (key == "Active") slot = &m.active;
        else if (key == "Inactive") slot = &m.inactive;
        else if (key == "Unevictable") slot = &m.unevictable;
        else if (key == "SUnreclaim") slot = &m.sUnreclaim;
        else if (key == "KernelStack") slot = &m.kernelStack;
        else if (key == "PageTables") slot = &m.pageTables;
        if (!slot) return;
        // The number starts after the colon: "MemTotal:  16384 kB" gives 16384, and " kB" is
        // ignored. A repeated key keeps the later value.
        size_t pos = colon + 1;
        *slot = nextNumber(line, pos);
    });
    return m;
}

}  // namespace

LinuxHostStats::LinuxHostStats(std::string procRoot, std::string volumePath, uint64_t pageSize)
    : procRoot_(std::move(procRoot)), volumePath_(std::move(volumePath)), pageSize_(pageSize) {
    // If sysconf fails, 4096 is used.
    if (pageSize_ == 0) {
        long ps = ::sysconf(_SC_PAGESIZE);
        pageSize_ = ps > 0 ? uint64_t(ps) : 4096;
    }
}

std::optional<std::vector<ProcessorTicks>> LinuxHostStats::processorTicks() {
    auto text = readProcFile(procRoot_ + "/stat");
    if (!text) return std::nullopt;
    std::vector<ProcessorTicks> cpus;
    forEachLine(*text, [&](std::string_view line) {
        // "cpuN user nice system idle iowait irq softirq steal ..."; the
        // aggregate "cpu " line is not a processor.
        if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') return;
        // pos is the blank after "cpuN", which nextNumber skips.
        size_t pos = line.find_first_of(" \t");
        if (pos == std::string_view::npos) return;
        uint64_t f[8] = {};
        int count = 0;
        // Reads up to eight figures (user nice system idle iowait irq softirq steal); columns
        // after those are ignored. Missing columns stay 0, so a four-figure line gives system =
        // f[2].
        for (; count < 8; ++count) {
            auto v = nextNumber(line, pos);
            if (!v) break;
            f[count] = *v;
        }
        if (count < 4) return;  // not a tick line we understand
        ProcessorTicks t;
        t.user = uint32_t(f[0]);
        t.nice = uint32_t(f[1]);
        // For example, system 100, irq 5, softirq 7 and steal 0 give 112. Each sum is cast to 32
        // bits and so wraps modulo 2^32.
        t.system = uint32_t(f[2] + f[5] + f[6] + f[7]);
        t.idle = uint32_t(f[3] + f[4]);
        cpus.push_back(t);
    });
    if (cpus.empty()) return std::nullopt;
    return cpus;
}

std::optional<VmPageCounts> LinuxHostStats::vmPageCounts() {
    auto m = readMemInfo(procRoot_ + "/meminfo");
    // Active and Inactive are required; any missing wired part counts as 0.
    if (!m || !m->active || !m->inactive) return std::nullopt;
    // Converts kB to pages and truncates the remainder: with 4096-byte pages, Active 8000 kB gives
    // 8000*1024/4096 = 2000 pages.
    auto pages = [&](uint64_t kb) { return kb * 1024 / pageSize_; };
    VmPageCounts c;
    c.pageSize = pageSize_;
    c.active = pages(*m->active);
    c.inactive = pages(*m->inactive);
    c.wired = pages(m->unevictable.value_or(0) + m->sUnreclaim.value_or(0) +
                    m->kernelStack.value_or(0) + m->pageTables.value_or(0));
    return c;
}

std::optional<uint64_t> LinuxHostStats::physicalMemory() {
    auto m = readMemInfo(procRoot_ + "/meminfo");
    if (!m || !m->memTotal) return std::nullopt;
    return *m->memTotal * 1024;
}

std::optional<VolumeBlocks> LinuxHostStats::rootVolume() {
    struct statvfs st {};
    if (::statvfs(volumePath_.c_str(), &st) != 0) return std::nullopt;
    VolumeBlocks v;
    // f_frsize is the unit that f_blocks counts in; f_bsize is used when it is zero.
    v.blockSize = st.f_frsize ? uint64_t(st.f_frsize) : uint64_t(st.f_bsize);
    v.totalBlocks = uint64_t(st.f_blocks);
    v.freeBlocks = uint64_t(st.f_bfree);
    return v;
}

std::optional<std::vector<LinkByteCounters>> LinuxHostStats::linkCounters() {
    struct ifaddrs* head = nullptr;
    if (::getifaddrs(&head) != 0) return std::nullopt;
    // An empty interface list reads as unreadable. A list with no link-layer entry instead gives
    // an empty vector.
    if (!head) return std::nullopt;
    std::vector<LinkByteCounters> out;
    for (struct ifaddrs* p = head; p; p = p->ifa_next) {
        // Only AF_PACKET entries carry rtnl_link_stats in ifa_data; address entries are skipped.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_PACKET || !p->ifa_data) continue;
        const auto* stats = static_cast<const struct rtnl_link_stats*>(p->ifa_data);
        out.push_back({stats->rx_bytes, stats->tx_bytes});
    }
    ::freeifaddrs(head);
    return out;
}

std::shared_ptr<HostStatsSource> systemHostStats() {
    // A function-local static is initialised once, even with concurrent callers, so every caller
    // shares one instance.
    static const std::shared_ptr<HostStatsSource> source = std::make_shared<LinuxHostStats>();
    return source;
}

}  // namespace platform
