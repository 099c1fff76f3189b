// The status item's repaint (reload + icon + title, every 2 s with pinned
// metrics) and one full rebuild of the popover panel, on the real event loop
// and the offscreen platform, in a temporary home folder.

#include "app/AppDelegate.h"
#include "app/ViewFactories.h"
#include "core/Paths.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Files.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/StatusItem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::shared_ptr<app::AppDelegate> gDelegate;

void BM_UpdateIcon(benchmark::State& st) {
    for (auto _ : st) gDelegate->updateIcon();
    st.SetLabel(gDelegate->statusItem->button()->attributedTitle().string());
}
BENCHMARK(BM_UpdateIcon)->Unit(benchmark::kMicrosecond);

void BM_PanelBuild(benchmark::State& st) {
    auto panel = gDelegate->controller->popoverView();
    for (auto _ : st) panel->refresh();
}
BENCHMARK(BM_PanelBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the user's own work folder, never a real display.
    std::string home = (std::filesystem::temp_directory_path() / "tockwell-bench-XXXXXX").string();
    if (!::mkdtemp(home.data())) return 2;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::files::createDirectories(core::WORK_DIR());

    // Plan on with every metric pinned: the longest title.
    core::AppState s;
    s.enabled = true;
    s.accentColorHex = "#FF9500";
    s.nextRestartTarget = platform::dates::isoString(platform::now() + 12 * 86400.0);
    s.menuMetrics = std::vector<std::string>{"cpu", "mem", "disk", "net"};
    s.save();

    benchmark::Initialize(&argc, argv);
    app::installViewFactories();
    gDelegate = std::make_shared<app::AppDelegate>();
    platform::Application::shared().setDelegate(gDelegate);
    int rc = platform::runApplication(argc, argv, [] {
        // After the delegate's start-up, on the running loop.
        platform::scheduler().asyncMain([] {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            // Views go while the Qt application still exists.
            platform::StatusBar::system().removeStatusItem(gDelegate->statusItem);
            gDelegate.reset();
            platform::Application::shared().terminate();
        });
    });

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
