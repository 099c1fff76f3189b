#include "monitor/MonitorStatus.h"

#include <gtest/gtest.h>

using namespace monitor;

namespace {

struct Sample {
    double cpu = 0;
    std::optional<double> cpuTemp = std::nullopt, gpuTemp = std::nullopt;
    double memPercent = 0, diskPercent = 0;  // of a total of 10000
    std::string thermal = "未知";
    bool noTotals = false;
};

SystemStats make(const Sample& in) {
    SystemStats s;
    s.cpuUsage = in.cpu;
    s.cpuTemp = in.cpuTemp;
    s.gpuTemp = in.gpuTemp;
    s.thermalState = in.thermal;
    if (!in.noTotals) {
        s.memTotal = s.diskTotal = 10000;
        s.memUsed = uint64_t(in.memPercent * 100 + 0.5);
        s.diskUsed = uint64_t(in.diskPercent * 100 + 0.5);
    }
    return s;
}

}  // namespace

TEST(MonitorStatus, ThresholdsAndTexts) {
    struct Case {
        const char* name;
        Sample sample;
        MonitorStatus status;
        std::string text;
    };
    const Case cases[] = {
        {"default sample", {}, MonitorStatus::normal, "系统正常"},
        {"cpu 85.4 degrees", {.cpuTemp = 85.4}, MonitorStatus::critical, "CPU 温度过高 85℃"},
        {"cpu exactly 80", {.cpuTemp = 80.0}, MonitorStatus::critical, "CPU 温度过高 80℃"},
        {"cpu 79.9", {.cpuTemp = 79.9}, MonitorStatus::normal, "系统正常"},
        {"both hot: cpu named", {.cpuTemp = 90, .gpuTemp = 90}, MonitorStatus::critical, "CPU 温度过高 90℃"},
        {"gpu hot", {.cpuTemp = 50, .gpuTemp = 80.6}, MonitorStatus::critical, "GPU 温度过高 81℃"},
        {"temperature hides warnings", {.cpuTemp = 81, .memPercent = 99}, MonitorStatus::critical,
         "CPU 温度过高 81℃"},
        {"absent temperatures", {.cpu = 10, .thermal = "Nominal"}, MonitorStatus::normal, "系统正常"},
        {"heavy", {.cpuTemp = 40, .thermal = "Heavy"}, MonitorStatus::critical, "系统过热（Heavy）"},
        {"trapping", {.thermal = "Trapping"}, MonitorStatus::critical, "系统过热（Trapping）"},
        {"sleeping", {.thermal = "Sleeping"}, MonitorStatus::critical, "系统过热（Sleeping）"},
        {"state compared exactly", {.thermal = "heavy"}, MonitorStatus::normal, "系统正常"},
        {"moderate", {.thermal = "Moderate"}, MonitorStatus::warning, "温度偏高"},
        {"memory and disk", {.memPercent = 86.2, .diskPercent = 93.0}, MonitorStatus::warning,
         "内存报警 86%，磁盘占用 93%"},
        {"all four", {.cpu = 95, .memPercent = 85, .diskPercent = 90, .thermal = "Moderate"},
         MonitorStatus::warning, "内存报警 85%，CPU 占用 95%，磁盘占用 90%，温度偏高"},
        {"cpu 89.99", {.cpu = 89.99}, MonitorStatus::normal, "系统正常"},
        {"cpu 90.0", {.cpu = 90.0}, MonitorStatus::warning, "CPU 占用 90%"},
        {"memory 84.99", {.memPercent = 84.99}, MonitorStatus::normal, "系统正常"},
        {"totals 0", {.noTotals = true}, MonitorStatus::normal, "系统正常"},
    };
    for (const auto& c : cases) {
        auto [status, text] = computeMonitorStatus(make(c.sample));
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(MonitorStatus, Colours) {
    EXPECT_EQ(MONITOR_BAR_COLOR, MONITOR_GREEN);
    EXPECT_EQ(MONITOR_GREEN, platform::Color(0x34 / 255.0, 0xC7 / 255.0, 0x59 / 255.0));
    EXPECT_EQ(MONITOR_YELLOW, platform::Color(1.0, 0xCC / 255.0, 0.0));
    EXPECT_EQ(MONITOR_RED, platform::Color(1.0, 0x3B / 255.0, 0x30 / 255.0));
    EXPECT_EQ(monitorStatusColor(MonitorStatus::normal), MONITOR_GREEN);
    EXPECT_EQ(monitorStatusColor(MonitorStatus::warning), MONITOR_YELLOW);
    EXPECT_EQ(monitorStatusColor(MonitorStatus::critical), MONITOR_RED);
}
