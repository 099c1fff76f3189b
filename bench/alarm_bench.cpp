// The banner layout, which the banner editor runs on every change of its
// preview: a long message at every ratio (at most 17 text measurements each),
// and the largest title size (the editor's size slider limit), on the
// offscreen platform with the real fonts.
//
//   BM_LayoutLongMessage    AlarmManager::layout, automatic size, 6:1
//   BM_LayoutEveryRatio     the same for each of the five ratios, one after another
//   BM_MaxTextSize          AlarmManager::maxTextSize, 6:1
//   BM_TextWidth            one measurement of the long message at 16 points
//
// And the banner the alert shows, for numbers as a state file may hold them:
// loaded by the engine (AlarmManager::loadBannerBackground), laid out and
// built as the alert builds it (makeBanner), drawn offscreen with its icon
// and layer (View::snapshot), once per iteration.
//
//   BM_DrawBanner/<case>    the label: box, title size and the outline that
//                           reaches the drawing, in points
//
// The cases: ordinary banners with and without an outline, the largest the
// editor makes, the engine's bounds (ALARM_*_BOUND) and a stored 1e6 held at
// them; long messages (as many characters as a text field takes and a state
// file holds, many lines, long lines, heavy combining marks); then, set on
// the engine directly past the bounds, wider outlines and larger title
// wishes, to show that the cost levels off rather than grows.

#include "BenchHome.h"

#include "alarm/AlarmBannerView.h"
#include "alarm/AlarmManager.h"
#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

// ---- The banner as the alert shows it -------------------------------------------

const std::string SHORT_MESSAGE = "该休息了，站起来走走";

struct BannerCase {
    const char* name;
    std::string message;
    double ratio;
    std::optional<double> size, stroke, gap;
    bool unbounded = false;  // the engine's values set directly, past the bounds
};

const std::vector<BannerCase>& bannerCases() {
    static const std::vector<BannerCase> cases = [] {
        const double B_SIZE = alarms::ALARM_TEXT_SIZE_BOUND, B_STROKE = alarms::ALARM_TEXT_STROKE_BOUND,
                     B_GAP = alarms::ALARM_SUB_GAP_BOUND;
        std::vector<BannerCase> c = {
            {"plain", SHORT_MESSAGE, 6, std::nullopt, std::nullopt, std::nullopt},
            {"plain_long", LONG_MESSAGE, 6, std::nullopt, std::nullopt, std::nullopt},
            {"ordinary", SHORT_MESSAGE, 6, std::nullopt, 2, std::nullopt},
            {"ordinary_long", LONG_MESSAGE, 6, std::nullopt, 2, std::nullopt},
            {"editor_largest", SHORT_MESSAGE, 16.0 / 9, 227, 50, 60},
            {"editor_largest_long", LONG_MESSAGE, 16.0 / 9, 227, 50, 60},
            {"bounds", SHORT_MESSAGE, 16.0 / 9, B_SIZE, B_STROKE, B_GAP},
            {"bounds_long", LONG_MESSAGE, 16.0 / 9, B_SIZE, B_STROKE, B_GAP},
            {"bounds_6x1", SHORT_MESSAGE, 6, B_SIZE, B_STROKE, B_GAP},
            {"bounds_3x1", SHORT_MESSAGE, 3, B_SIZE, B_STROKE, B_GAP},
            {"stored_1e6", SHORT_MESSAGE, 16.0 / 9, 1e6, 1e6, 1e6},
        };
        // Messages as long as a text field takes and as a state file holds.
        for (size_t length : {size_t(2000), size_t(32767), size_t(300000)}) {
            std::string m;
            for (size_t i = 0; i < length; ++i) m += i % 2 ? "字" : "a";
            c.push_back({"message_chars", m, 6, std::nullopt, 2, std::nullopt});
        }
        // Messages of many lines, whose banner shows the last ones: a pasted
        // list of 300 short lines, 40 lines each longer than a title keeps of
        // a line, a state file's worth (a megabyte) of short lines and of one
        // line, and letters carrying combining marks: 20 on each of 60
        // letters, 100000 on one, and a megabyte of them in long lines.
        {
            std::string list;
            for (int i = 1; i <= 300; ++i) list += "第" + std::to_string(i) + "行提醒\n";
            c.push_back({"lines_300", list + "最后一行：该喝水了", 6, std::nullopt, 2, std::nullopt});
            // Latin and CJK by turns (a run of their own each), and CJK alone.
            std::string longLines, longCjk;
            for (int i = 0; i < 40; ++i) {
                for (int k = 0; k < 1200; ++k) longLines += k % 2 ? "字" : "a";
                for (int k = 0; k < 1200; ++k) longCjk += "字";
                longLines += "\n";
                longCjk += "\n";
            }
            c.push_back({"lines_40x1200", longLines, 6, std::nullopt, 2, std::nullopt});
            c.push_back({"lines_40x1200_cjk", longCjk, 6, std::nullopt, 2, std::nullopt});
            std::string manyLines;
            while (manyLines.size() < (1u << 20)) manyLines += "第" + std::to_string(manyLines.size()) + "行\n";
            c.push_back({"mb_of_lines", manyLines, 6, std::nullopt, 2, std::nullopt});
            std::string oneLine;
            while (oneLine.size() < (1u << 20)) oneLine += "a字";
            c.push_back({"mb_line", oneLine, 6, std::nullopt, 2, std::nullopt});
            std::string marked;
            for (int i = 0; i < 60; ++i) {
                marked += "a";
                for (int k = 0; k < 20; ++k) marked += "\u0301";
            }
            c.push_back({"marks_60x20", marked, 6, std::nullopt, 2, std::nullopt});
            std::string heavy = "a";
            for (int k = 0; k < 100000; ++k) heavy += "\u0301";
            c.push_back({"marks_1x100000", heavy + "b", 6, std::nullopt, 2, std::nullopt});
            // A megabyte of letters with 12 marks each, in lines of 1000 of them.
            std::string letter = "a", markedLine, markedLines;
            for (int k = 0; k < 12; ++k) letter += "\u0301";
            for (int k = 0; k < 1000; ++k) markedLine += letter;
            while (markedLines.size() < (1u << 20)) markedLines += markedLine + "\n";
            c.push_back({"mb_of_marked_lines", markedLines, 6, std::nullopt, 2, std::nullopt});
        }
        for (double stroke : {100.0, 500.0, 2000.0, 1e4, 1e6})
            c.push_back({"outline", SHORT_MESSAGE, 16.0 / 9, 227, stroke, std::nullopt, true});
        for (double size : {1000.0, 9999.0, 1e6})
            c.push_back({"title_size", SHORT_MESSAGE, 16.0 / 9, size, 50, std::nullopt, true});
        return c;
    }();
    return cases;
}

void BM_DrawBanner(benchmark::State& st, const BannerCase& c) {
    auto engine = alarms::AlarmManager::create();
    engine->message = c.message;
    core::AppState state;
    state.alarmBgRatio = c.ratio;
    state.alarmTextSize = c.size;
    state.alarmTextStroke = c.stroke;
    state.alarmSubGap = c.gap;
    engine->loadBannerBackground(state);
    if (c.unbounded) {
        engine->textSize = c.size.value_or(0);
        engine->textStroke = c.stroke.value_or(0);
    }
    std::shared_ptr<alarms::AlarmBannerView> banner;
    for (auto _ : st) {
        banner = engine->makeBanner(1500);
        benchmark::DoNotOptimize(banner->snapshot());
    }
    char label[160];
    std::snprintf(label, sizeof label, "%.0fx%.0f @%.1f outline %.0f", banner->frame().width(),
                  banner->frame().height(), banner->titleFontSize(), banner->strokeW());
    st.SetLabel(label);
}

void registerBannerCases() {
    for (const BannerCase& c : bannerCases()) {
        std::string name = std::string("BM_DrawBanner/") + c.name;
        if (c.unbounded) {
            char v[32];
            std::snprintf(v, sizeof v, "/%g", std::string(c.name) == "outline" ? *c.stroke : *c.size);
            name += v;
        } else if (std::string(c.name) == "message_chars") {
            // Characters, counted by the bytes that begin them in UTF-8.
            name += "/" + std::to_string(std::count_if(c.message.begin(), c.message.end(),
                                                       [](char b) { return (b & 0xC0) != 0x80; }));
        }
        benchmark::RegisterBenchmark(name.c_str(), BM_DrawBanner, c)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string home = bench::useTemporaryHome(true);  // fonts need the toolkit, never a display
    if (home.empty()) return 2;
    benchmark::Initialize(&argc, argv);
    registerBannerCases();
    const int rc = platform::runApplication(argc, argv, [] {
        platform::scheduler().asyncMain([] {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            platform::Application::shared().terminate();
        });
    });
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
