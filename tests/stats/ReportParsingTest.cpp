#include "monitor/SystemStats.h"

#include <gtest/gtest.h>

using monitor::gpuUsageFromReport;
using monitor::thermalStateFromReport;

TEST(ThermalReport, PhrasesAndSchedulerLimit) {
    struct Case {
        std::string report;
        const char* expected;
    };
    const Case cases[] = {
        {"Note: No thermal warning level has been recorded\n", "Nominal"},
        {"No thermal warning level has been recorded\nCPU_Scheduler_Limit = 2\n", "Nominal"},
        {"Note: No performance warning level has been recorded\nCPU power status has not published\n", "Nominal"},
        {"CPU_Scheduler_Limit = 0", "Nominal"},
        {"CPU_Scheduler_Limit=1", "Moderate"},
        {"\tCPU_Scheduler_Limit = 2\n\tCPU_Available_CPUs = 8\n", "Heavy"},
        {"CPU_Scheduler_Limit  =  3", "Trapping"},
        {"CPU_Scheduler_Limit\t=\t4", "Sleeping"},
        {"CPU_Scheduler_Limit = 100", "未知"},
        {"CPU_Scheduler_Limit = 25", "未知"},
        {"CPU_Speed_Limit = 2", "未知"},
        {"", "未知"},
        {"no thermal warning", "未知"},             // the phrases are case-sensitive
        {"CPU_Scheduler_Limit =\n2", "未知"},        // a line break is not trimmed away
        {"CPU_Scheduler_Limit = x\nCPU_Scheduler_Limit = 1", "Moderate"},  // first match
        {"CPU_Scheduler_Limit = 2x", "Heavy"},
    };
    for (const auto& c : cases) EXPECT_EQ(thermalStateFromReport(c.report), c.expected) << c.report;
}

TEST(GpuReport, TwoPatternsInOrder) {
    struct Case {
        std::string report;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {R"(| "PerformanceStatistics" = {"DeviceUtilization %"=37,"In use"=1})", 0.37},
        {R"("DeviceUtilization %" = 0)", 0.0},
        {R"({"GPUUtilization":12345})", 100.0},
        {R"("GPUUtilization" = 250)", 2.5},
        {R"("GPUUtilization"=99999999999999999999)", std::nullopt},  // too large for 64 bits
        {"", std::nullopt},
        {"IOAccelerator without figures", std::nullopt},
        // the first pattern wins when both match
        {R"("DeviceUtilization %"=5, "GPUUtilization"=9000)", 0.05},
        // a first-pattern number too large falls back to the second pattern
        {R"("DeviceUtilization %"=99999999999999999999, "GPUUtilization"=250)", 2.5},
        // no digits after the equals sign: no first-pattern match
        {R"("DeviceUtilization %"=abc)", std::nullopt},
        // a closing brace before any digit ends the second pattern
        {R"("GPUUtilization"} 5)", std::nullopt},
        // the digits of the whole match count, not only the last number
        {R"("DeviceUtilization %" v2 = 37)", 2.37},
    };
    for (const auto& c : cases) {
        auto got = gpuUsageFromReport(c.report);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.report;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.report;
        }
    }
}
