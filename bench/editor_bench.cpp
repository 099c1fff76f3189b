// The banner editor's live preview while the user drags, on the offscreen
// platform with the real fonts: the editor open with a 1600 x 1200 background
// image (the largest the banner stores), zoomed in, the default title shown.
//
//   BM_StageDragStep        one drag step on the stage and the repaint it asks for
//   BM_SizeSliderStep       one step of the size slider: the preview refresh
//                           (the banner layout, the read-outs) and the repaint
//   BM_RefreshPreview       the preview refresh alone, without painting
//
// One frame at 60 Hz is 16.7 ms; each of these should stay well under it.

#include "alarm/AlarmBackgroundWindow.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/Path.h"

#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::shared_ptr<alarms::AlarmBackgroundWindow> gEditor;

platform::Image landscape(double w, double h) {
    using platform::Color;
    return platform::Image::draw({w, h}, [&](platform::DrawContext& ctx) {
        ctx.drawLinearGradient(platform::Gradient(Color(0.98, 0.62, 0.25), Color(0.20, 0.35, 0.75)),
                               platform::Rect{0, 0, w, h}, 90);
        ctx.fill(platform::Path::oval({w * 0.62, h * 0.45, h * 0.3, h * 0.3}), Color(1, 0.9, 0.4));
        ctx.fill(platform::Path::oval({-w * 0.2, -h * 0.5, w * 0.8, h * 0.9}), Color(0.15, 0.45, 0.25));
    });
}

void BM_StageDragStep(benchmark::State& st) {
    auto& stage = *gEditor->stage;
    platform::MouseEvent e;
    e.location = {200, 40};
    stage.mouseDown(e);
    double dx = 3;
    for (auto _ : st) {
        e.location.x += dx;
        dx = -dx;  // back and forth, never held at an edge
        stage.mouseDragged(e);
        platform::processPendingEvents();  // the loop paints what the step changed
    }
    stage.mouseUp(e);
}
BENCHMARK(BM_StageDragStep)->Unit(benchmark::kMicrosecond);

void BM_SizeSliderStep(benchmark::State& st) {
    auto& slider = *gEditor->fontSlider;
    double v = 20;
    for (auto _ : st) {
        v = v == 20 ? 21 : 20;
        slider.setDoubleValue(v);
        slider.sendAction();
        platform::processPendingEvents();
    }
}
BENCHMARK(BM_SizeSliderStep)->Unit(benchmark::kMicrosecond);

void BM_RefreshPreview(benchmark::State& st) {
    for (auto _ : st) gEditor->refreshPreview();
}
BENCHMARK(BM_RefreshPreview)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Never the user's own work folder, never a real display.
    const std::string home = bench::useTemporaryHome(true);
    if (home.empty()) return 2;
    benchmark::Initialize(&argc, argv);
    int rc = platform::runApplication(argc, argv, [] {
        platform::scheduler().asyncMain([] {
            alarms::AlarmBackgroundWindow::present(nullptr);
            gEditor = alarms::AlarmBackgroundWindow::shared();
            gEditor->stage->setImage(landscape(1600, 1200));
            gEditor->stage->zoom(1.5);
            gEditor->refreshPreview();
            platform::processPendingEvents();
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            gEditor->closeWindow();
            gEditor.reset();
            platform::Application::shared().terminate();
        });
    });
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
