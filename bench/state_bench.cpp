// Save and reload of a fully populated state file, in a temporary home folder.

#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

core::AppState fullState() {
    core::AppState s;
    s.enabled = true;
    s.restartIntervalDays = 14;
    s.restartHour = 4;
    s.restartMinute = 30;
    s.accentColorHex = "#FF9500";
    s.lastCheckTime = "2026-12-01T04:00:00Z";
    s.lastResult = "已跳过：有程序阻止重启";
    s.nextCheckTime = "2026-12-01T10:00:00Z";
    s.nextRestartTarget = "2026-12-15T20:30:00Z";
    s.lastRestartTime = "2026-11-15T20:31:07Z";
    s.lastRestartBlockedReason = "Keynote 有未保存的文稿";
    s.scheduleStart = "2026-11-14T16:00:00Z";
    s.scheduleEnd = "2027-11-14T16:00:00Z";
    s.countdownActive = true;
    s.countdownPaused = false;
    s.countdownFrom = "2026-11-14T16:00:00Z";
    s.countdownAnchor = "2026-11-20T09:12:13Z";
    s.countdownElapsed = 12345.678;
    s.displaySleepMinutes = 10;
    s.displaySleepOriginal = 15;
    s.menuMetrics = std::vector<std::string>{"cpu", "mem", "disk", "net"};
    s.alarmMessage = "该休息了 ☕️";
    s.launchAtLogin = true;
    s.alarmVolume = 0.65;
    s.alarmSound = "Glass";
    s.alarmBgImage = "banner.jpg";
    s.alarmBgColorHex = "#F75445";
    s.alarmBgCrop = std::vector<double>{0.1, 0.2, 0.7, 1.0 / 3.0};
    s.alarmBgMode = 0;
    s.alarmBgRatio = 16.0 / 9.0;
    s.alarmTextSize = 48;
    s.alarmTextColorHex = "#FFFFFF";
    s.alarmTextStroke = -3.5;
    s.alarmTextStrokeColorHex = "#000000";
    s.alarmTextFont = "Noto Sans CJK SC";
    s.alarmTextPosX = -0.25;
    s.alarmTextPosY = 0.5;
    s.alarmSubGap = 6;
    s.alarmSubColorHex = "#FFD60A";
    return s;
}

void BM_SaveReload(benchmark::State& st) {
    const core::AppState full = fullState();
    core::AppState back;
    for (auto _ : st) {
        full.save();
        back.reload();
        benchmark::DoNotOptimize(back);
    }
    if (!(back == full)) st.SkipWithError("reload did not give back the saved state");
}
BENCHMARK(BM_SaveReload);

void BM_EncodeDecode(benchmark::State& st) {
    const core::AppState full = fullState();
    for (auto _ : st) {
        auto decoded = core::AppState::decode(*full.encode());
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_EncodeDecode);

}  // namespace

int main(int argc, char** argv) {
    // Never the user's own work folder.
    std::string home = (std::filesystem::temp_directory_path() / "tockwell-bench-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 2;
    ::setenv("HOME", home.c_str(), 1);
    platform::files::createDirectories(core::WORK_DIR());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
