#pragma once
// Fake sources for the statistics sampler: a host whose figures the test sets,
// an SMC that answers chosen keys, and a command runner with canned reports.
// Each can write what it is asked into a shared log, to check the order.

#include "monitor/Smc.h"
#include "monitor/SystemStats.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace statstest {

using Log = std::vector<std::string>;

class FakeHost : public platform::HostStatsSource {
public:
    explicit FakeHost(std::shared_ptr<Log> log = std::make_shared<Log>()) : log(std::move(log)) {}

    std::optional<std::vector<platform::ProcessorTicks>> ticks;
    std::optional<platform::VmPageCounts> pages;
    std::optional<uint64_t> physical;
    std::optional<platform::VolumeBlocks> volume;
    std::optional<std::vector<platform::LinkByteCounters>> links;
    std::shared_ptr<Log> log;

    std::optional<std::vector<platform::ProcessorTicks>> processorTicks() override {
        log->push_back("ticks");
        return ticks;
    }
    std::optional<platform::VmPageCounts> vmPageCounts() override {
        log->push_back("pages");
        return pages;
    }
    std::optional<uint64_t> physicalMemory() override {
        log->push_back("physical");
        return physical;
    }
    std::optional<platform::VolumeBlocks> rootVolume() override {
        log->push_back("volume");
        return volume;
    }
    std::optional<std::vector<platform::LinkByteCounters>> linkCounters() override {
        log->push_back("links");
        return links;
    }
};

// Answers the keys in `answers` with their two data bytes; every other key
// is rejected with status 1.
class FakeSmc : public platform::SmcConnection {
public:
    explicit FakeSmc(std::shared_ptr<Log> log = std::make_shared<Log>()) : log(std::move(log)) {}

    bool hasService = true;
    int openStatus = 0;
    std::map<std::string, std::pair<uint8_t, uint8_t>> answers;
    std::shared_ptr<Log> log;

    // What was asked.
    std::vector<std::string> matchedClasses;
    std::vector<uint32_t> openTypes;
    std::vector<uint32_t> selectors;
    std::vector<std::pair<size_t, size_t>> sizes;  // (in, out) as passed
    std::vector<platform::SmcRecord> requests;
    int opens = 0, closes = 0, releases = 0;

    static constexpr platform::SmcServiceHandle SERVICE = 77;
    static constexpr platform::SmcConnectionHandle CONNECTION = 99;

    platform::SmcServiceHandle matchingService(const std::string& className) override {
        matchedClasses.push_back(className);
        return hasService ? SERVICE : 0;
    }
    int open(platform::SmcServiceHandle service, uint32_t type,
             platform::SmcConnectionHandle& connection) override {
        ++opens;
        openTypes.push_back(type);
        if (service != SERVICE || openStatus != 0) return openStatus ? openStatus : 1;
        connection = CONNECTION;
        return 0;
    }
    int callStruct(platform::SmcConnectionHandle connection, uint32_t selector,
                   const platform::SmcRecord& in, size_t inSize, platform::SmcRecord& out,
                   size_t& outSize) override {
        selectors.push_back(selector);
        sizes.push_back({inSize, outSize});
        requests.push_back(in);
        std::string key = unpack(in.key);
        log->push_back("smc:" + key);
        if (connection != CONNECTION) return 1;
        auto it = answers.find(key);
        if (it == answers.end()) return 1;
        out.bytes[0] = it->second.first;
        out.bytes[1] = it->second.second;
        out.res = 0xEE;  // noise the reader must ignore
        out.bytes[2] = 0xEE;
        return 0;
    }
    void close(platform::SmcConnectionHandle connection) override {
        if (connection == CONNECTION) ++closes;
    }
    void release(platform::SmcServiceHandle service) override {
        if (service == SERVICE) ++releases;
    }

    static std::string unpack(uint32_t key) {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8) s += char((key >> shift) & 0xFF);
        return s;
    }
};

// A runner returning `reports[path]` ("" for others), logging each call.
struct FakeRunner {
    std::shared_ptr<std::map<std::string, std::string>> reports =
        std::make_shared<std::map<std::string, std::string>>();
    std::shared_ptr<Log> log = std::make_shared<Log>();
    struct Call {
        std::string path;
        std::vector<std::string> args;
        double timeout;
        std::optional<std::string> cwd;
    };
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();

    monitor::CommandRunner runner() {
        // Captures copies, so the runner may outlive this object.
        return [reports = reports, log = log, calls = calls](
                   const std::string& path, const std::vector<std::string>& args, double timeout,
                   const std::optional<std::string>& cwd) {
            calls->push_back({path, args, timeout, cwd});
            log->push_back("run:" + path);
            auto it = reports->find(path);
            return it == reports->end() ? std::string() : it->second;
        };
    }
};

// Fixed figures for tests of the real views: 6 GiB of 16 GiB memory used,
// a 500 GiB disk with 381 GiB used, one link, and no SMC.
inline void useFixedFigures(FakeHost& host, FakeSmc& smc) {
    constexpr uint64_t gib = 1ull << 30;
    host.ticks = std::vector<platform::ProcessorTicks>{{100, 50, 850, 0}};
    host.pages = platform::VmPageCounts{1'000'000, 372'864, 200'000, 4096};
    host.physical = 16 * gib;
    host.volume = platform::VolumeBlocks{4096, 131'072'000, 31'072'000};
    host.links = std::vector<platform::LinkByteCounters>{{1000, 2000}};
    smc.hasService = false;
}

}  // namespace statstest
