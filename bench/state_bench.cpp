// Save and reload of a fully populated state file, in a temporary home folder.

#include "core/AppState.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "tests/core/FullState.h"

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
