/*
 * Turns host readings and two command reports into one SystemStats sample. fetch() calls the
 * readers in a fixed order. Processor load and network rates are differences against totals this
 * fetcher kept from its previous call, so the first sample reports 0 for both. Memory, disk,
 * thermal state, temperatures and graphics load are read afresh each time. The report parsers are
 * free functions that search the text by hand for the first match of a small pattern and map it to
 * a state name or a number. A flag set for the length of fetch() marks a sample as under way.
 */
#include "monitor/SystemStats.h"

#include "monitor/RunCommand.h"
#include "monitor/Smc.h"
#include "platform/sys/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <charconv>

namespace monitor {

// 6 GiB used of 16 GiB gives 37.5; a zero total gives 0 instead of a division by zero.
double SystemStats::memUsage() const {
    return memTotal == 0 ? 0.0 : double(memUsed) / double(memTotal) * 100.0;
}

double SystemStats::diskUsage() const {
    return diskTotal == 0 ? 0.0 : double(diskUsed) / double(diskTotal) * 100.0;
}

// ---------------------------------------------------------------------------
// Report parsing. The three patterns are small enough to match by hand; each
// matcher returns the first (leftmost) match, as a regular-expression search
// would, without backtracking over long reports.

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t skipSpaces(std::string_view s, size_t i) {
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

size_t skipDigits(std::string_view s, size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

// `CPU_Scheduler_Limit\s*=\s*(\d+)`: the whole match, or empty.
std::string_view matchSchedulerLimit(std::string_view s) {
    constexpr std::string_view lit = "CPU_Scheduler_Limit";
    // Each occurrence of the name is tried in turn. A candidate without '=' and at least one digit
    // after it is skipped, and the search resumes one character later, so a bare name followed by
    // a later "CPU_Scheduler_Limit = 70" yields the second one.
    for (size_t pos = s.find(lit); pos != std::string_view::npos; pos = s.find(lit, pos + 1)) {
        size_t i = skipSpaces(s, pos + lit.size());
        if (i >= s.size() || s[i] != '=') continue;
        size_t digits = skipSpaces(s, i + 1);
        size_t end = skipDigits(s, digits);
        if (end == digits) continue;
        return s.substr(pos, end - pos);
    }
    return {};
}

// `"DeviceUtilization %"[^=]*=\s*(\d+)`: the whole match, or empty.
std::string_view matchDeviceUtilization(std::string_view s) {
    constexpr std::string_view lit = "\"DeviceUtilization %\"";
    for (size_t pos = s.find(lit); pos != std::string_view::npos; pos = s.find(lit, pos + 1)) {
        // Everything up to the first '=' after the quoted name stands for the [^=]* part; the
        // digits must follow that '=' after optional white space.
        size_t eq = s.find('=', pos + lit.size());
        if (eq == std::string_view::npos) continue;
        size_t digits = skipSpaces(s, eq + 1);
        size_t end = skipDigits(s, digits);
        if (end == digits) continue;
        return s.substr(pos, end - pos);
    }
    return {};
}

// `"GPUUtilization"[^}]*?(\d+)`: the whole match, or empty.
std::string_view matchGpuUtilization(std::string_view s) {
    constexpr std::string_view lit = "\"GPUUtilization\"";
    for (size_t pos = s.find(lit); pos != std::string_view::npos; pos = s.find(lit, pos + 1)) {
        size_t i = pos + lit.size();
        while (i < s.size() && !isDigit(s[i]) && s[i] != '}') ++i;
        if (i >= s.size() || !isDigit(s[i])) continue;
        return s.substr(pos, skipDigits(s, i) - pos);
    }
    return {};
}

// All decimal digits of `match` joined, read as a signed 64-bit number.
std::optional<int64_t> digitsAsNumber(std::string_view match) {
    // Digits are gathered from the whole match, including any before the '='; a run too long for
    // int64 makes from_chars fail and gives nullopt.
    std::string digits;
    for (char c : match)
        if (isDigit(c)) digits += c;
    if (digits.empty()) return std::nullopt;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

}  // namespace

std::string thermalStateFromReport(std::string_view report) {
    // Either phrase wins over any limit line elsewhere in the report.
    if (report.find("No thermal warning") != std::string_view::npos ||
        report.find("not published") != std::string_view::npos)
        return "Nominal";
    std::string_view match = matchSchedulerLimit(report);
    if (match.empty()) return "未知";
    // The match ends on its digits, so the text after its last '=' is the number with leading
    // blanks; "CPU_Scheduler_Limit = 100" gives "100", which names no state and falls through to
    // "未知".
    std::string_view value = match.substr(match.rfind('=') + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value == "0") return "Nominal";
    if (value == "1") return "Moderate";
    if (value == "2") return "Heavy";
    if (value == "3") return "Trapping";
    if (value == "4") return "Sleeping";
    return "未知";
}

std::optional<double> gpuUsageFromReport(std::string_view report) {
    // DeviceUtilization is tried first; GPUUtilization is used only when the first has no match or
    // no readable number.
    for (auto matcher : {matchDeviceUtilization, matchGpuUtilization}) {
        std::string_view match = matcher(report);
        if (match.empty()) continue;
        auto n = digitsAsNumber(match);
        if (!n) continue;
        // The number is divided by 100 and clamped into 0...100: 250 gives 2.5, and anything above
        // 10000 gives 100.
        return std::clamp(double(*n) / 100.0, 0.0, 100.0);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------

SystemStatsFetcher::SystemStatsFetcher() : SystemStatsFetcher(SystemStatsSources{}) {}

// Each source left empty is replaced by this machine's, so the readers below use host, runCommand
// and smc directly.
SystemStatsFetcher::SystemStatsFetcher(SystemStatsSources sources) : sources_(std::move(sources)) {
    if (!sources_.host) sources_.host = platform::systemHostStats();
    if (!sources_.runCommand) {
        sources_.runCommand = [](const std::string& path, const std::vector<std::string>& args,
                                 double timeout, const std::optional<std::string>& cwd) {
            return runCommand(path, args, timeout, cwd);
        };
    }
    if (!sources_.smc) sources_.smc = platform::systemSmc();
}

SystemStats SystemStatsFetcher::fetch() {
    // The previous readings are read and replaced by each sample, so two
    // samples of one fetcher must not overlap (the owner serialises them).
    [[maybe_unused]] const bool alreadySampling = sampling_.exchange(true);
    assert(!alreadySampling && "SystemStatsFetcher::fetch called while another sample runs");
    // Done clears the flag however fetch() leaves, by return or by exception.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{sampling_};

    SystemStats s;
    s.cpuUsage = fetchCPU();
    std::tie(s.memUsed, s.memTotal) = fetchMem();
    std::tie(s.diskUsed, s.diskTotal) = fetchDisk();
    std::tie(s.netRx, s.netTx) = fetchNet();
    s.thermalState = fetchThermal();
    auto read = [this](const std::string& key) { return readTemp(key); };
    s.cpuTemp = smcFirstTemp(SMC_CPU_TEMP_KEYS, read);
    s.gpuTemp = smcFirstTemp(SMC_GPU_TEMP_KEYS, read);
    s.gpuUsage = fetchGPU();
    return s;
}

double SystemStatsFetcher::fetchCPU() {
    auto ticks = sources_.host->processorTicks();
    if (!ticks) return 0;
    CpuTotals now{0, 0, 0, 0};
    for (const auto& p : *ticks) {  // unsigned 32-bit: the totals wrap
        now.user += p.user;
        now.sys += p.system;
        now.idle += p.idle;
        now.nice += p.nice;
    }
    double result = 0;
    if (prev) {
        // Busy is user, system and nice ticks. The differences are taken in 64 bits, so totals
        // that wrapped between samples give a negative change, which the clamps or the totalChange
        // check turn into a small value or 0 instead of a huge load. Busy 1000→1300 and idle
        // 5000→5700 give 300 of 1000, 30%.
        uint32_t busyNow = now.user + now.sys + now.nice;
        uint32_t busyBefore = prev->user + prev->sys + prev->nice;
        int64_t busyChange = int64_t(busyNow) - int64_t(busyBefore);
        int64_t idleChange = int64_t(now.idle) - int64_t(prev->idle);
        int64_t totalChange = busyChange + idleChange;
        // No elapsed ticks leaves 0 rather than dividing by zero.
        if (totalChange >= 1) {
            result = double(busyChange) / double(totalChange) * 100.0;
            if (result > 100) result = 100;
            if (result < 0) result = 0;
        }
    }
    // Stored even when the result is 0, so the next sample measures from here.
    prev = now;
    return result;
}

std::pair<uint64_t, uint64_t> SystemStatsFetcher::fetchMem() {
    auto pages = sources_.host->vmPageCounts();
    if (!pages) return {0, 0};
    // Used counts active, inactive and wired pages times the page size: 1,000,000 pages of 16384
    // bytes make 16,384,000,000 bytes.
    uint64_t used = (pages->active + pages->inactive + pages->wired) * pages->pageSize;
    // A missing physical size gives total 0, which memUsage shows as 0.
    uint64_t total = sources_.host->physicalMemory().value_or(0);
    return {used, total};
}

std::pair<uint64_t, uint64_t> SystemStatsFetcher::fetchDisk() {
    auto volume = sources_.host->rootVolume();
    if (!volume) return {0, 0};
    uint64_t total = volume->totalBlocks * volume->blockSize;
    uint64_t free = volume->freeBlocks * volume->blockSize;
    // Used is total minus free, or 0 when free is the larger.
    return {total >= free ? total - free : 0, total};
}

std::pair<double, double> SystemStatsFetcher::fetchNet() {
    auto counters = sources_.host->linkCounters();
    if (!counters) return {0, 0};
    uint64_t rx = 0, tx = 0;
    for (const auto& c : *counters) {
        rx += c.rxBytes;
        tx += c.txBytes;
    }
    // Monotonic time: a step of the wall clock must not make a spike.
    const double now = platform::scheduler().monotonic();
    std::pair<double, double> result{0, 0};
    if (prevNet) {
        // Intervals under 0.2 s count as 0.2 s, so two close samples cannot give a huge rate:
        // 1,000,000 bytes after 0.1 s give 5,000,000 B/s.
        double elapsed = now - prevNet->at;
        if (!(elapsed >= 0.2)) elapsed = 0.2;  // also catches NaN
        // A total that fell since the last sample counts as no traffic instead of a wrapped
        // unsigned difference.
        uint64_t rxChange = rx >= prevNet->rx ? rx - prevNet->rx : 0;
        uint64_t txChange = tx >= prevNet->tx ? tx - prevNet->tx : 0;
        result = {double(rxChange) / elapsed, double(txChange) / elapsed};
    }
    // Saved after every successful read, including the first, which itself reports 0.
    prevNet = NetTotals{rx, tx, now};
    return result;
}

std::string SystemStatsFetcher::fetchThermal() {
    // Runs pmset with a 3 s time-out; the empty output of a failed run matches nothing and gives
    // "未知".
    return thermalStateFromReport(
        sources_.runCommand("/usr/bin/pmset", {"-g", "therm"}, 3.0, std::nullopt));
}

std::optional<double> SystemStatsFetcher::fetchGPU() {
    // An empty or unmatched ioreg output leaves the graphics load unset.
    return gpuUsageFromReport(sources_.runCommand(
        "/usr/sbin/ioreg", {"-r", "-c", "IOAccelerator", "-d", "1"}, 3.0, std::nullopt));
}

std::optional<double> SystemStatsFetcher::readTemp(const std::string& key) {
    return smcReadTemp(key, *sources_.smc);
}

}  // namespace monitor
