// The banner layout, which the banner editor runs on every change of its
// preview: a long message at every ratio (at most 17 text measurements each),
// and the largest title size (the editor's size slider limit), on the
// offscreen platform with the real fonts.
//
//   BM_LayoutLongMessage    AlarmManager::layout, automatic size, 6:1
//   BM_LayoutEveryRatio     the same for each of the five ratios, one after another
//   BM_MaxTextSize          AlarmManager::maxTextSize, 6:1
//   BM_TextWidth            one measurement of the long message at 16 points

#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const std::string LONG_MESSAGE =
    "会议十分钟后开始：请带上笔记本电脑、充电器和上周的季度报告，先去三楼茶水间接一杯水，"
    "再到 402 会议室签到，别忘了把手机调成静音。";

void BM_LayoutLongMessage(benchmark::State& st) {
    alarms::BannerLayout l;
    for (auto _ : st) benchmark::DoNotOptimize(l = alarms::AlarmManager::layout(LONG_MESSAGE, 6, 0));
    st.SetLabel(std::to_string(int(l.size.width)) + "x" + std::to_string(int(l.size.height)) + " @" +
                std::to_string(l.font));
}
BENCHMARK(BM_LayoutLongMessage)->Unit(benchmark::kMicrosecond);

void BM_LayoutEveryRatio(benchmark::State& st) {
    for (auto _ : st)
        for (const auto& r : core::ALARM_BG_RATIOS)
            benchmark::DoNotOptimize(alarms::AlarmManager::layout(LONG_MESSAGE, r.ratio, 0));
}
BENCHMARK(BM_LayoutEveryRatio)->Unit(benchmark::kMicrosecond);

void BM_MaxTextSize(benchmark::State& st) {
    double f = 0;
    for (auto _ : st) benchmark::DoNotOptimize(f = alarms::AlarmManager::maxTextSize(LONG_MESSAGE, 6));
    st.SetLabel("@" + std::to_string(f));
}
BENCHMARK(BM_MaxTextSize)->Unit(benchmark::kMicrosecond);

void BM_TextWidth(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(alarms::AlarmManager::textWidth(LONG_MESSAGE, 16));
}
BENCHMARK(BM_TextWidth)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // fonts need the toolkit, never a display
    benchmark::Initialize(&argc, argv);
    return platform::runApplication(argc, argv, [] {
        platform::scheduler().asyncMain([] {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            platform::Application::shared().terminate();
        });
    });
}
