// Save and reload of a fully populated state file (each save flushed to the
// disk), and the decoding of a file at the size limit holding a great many
// members, in a temporary home folder.

#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "tests/core/FullState.h"

#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using testdata::fullState;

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

// An object of STATE_FILE_MAX_BYTES: the required members, pinned metrics and
// as many small unknown members as fit.
std::string manyMembersAtTheLimit() {
    std::string text = R"({"enabled":true,"restartIntervalDays":3,"restartHour":5,"restartMinute":0,)"
                       R"("accentColorHex":"#123456","displaySleepMinutes":1,"menuMetrics":["cpu","net"])";
    for (int i = 0;; ++i) {
        const std::string member = ",\"k" + std::to_string(i) + "\":" + std::to_string(i % 10);
        if (text.size() + member.size() + 1 > core::STATE_FILE_MAX_BYTES) break;
        text += member;
    }
    text.append(core::STATE_FILE_MAX_BYTES - 1 - text.size(), ' ');
    return text + "}";
}

void BM_DecodeAtTheSizeLimit(benchmark::State& st) {
    const std::string text = manyMembersAtTheLimit();
    for (auto _ : st) {
        auto decoded = core::AppState::decode(text);
        benchmark::DoNotOptimize(decoded);
        if (!decoded) st.SkipWithError("the file was not taken");
    }
    st.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_DecodeAtTheSizeLimit)->Unit(benchmark::kMillisecond);

// The 2 s re-read with such a file at the state path.
void BM_ReloadAtTheSizeLimit(benchmark::State& st) {
    platform::files::writeAtomic(core::STATE_PATH(), manyMembersAtTheLimit());
    core::AppState s;
    for (auto _ : st) {
        s.reload();
        benchmark::DoNotOptimize(s);
    }
    if (s.restartIntervalDays != 3) st.SkipWithError("the file was not taken");
}
BENCHMARK(BM_ReloadAtTheSizeLimit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the user's own work folder.
    const std::string home = bench::useTemporaryHome(false);
    if (home.empty()) return 2;
    platform::files::createDirectories(core::WORK_DIR());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
