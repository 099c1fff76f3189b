#pragma once
// Driving the banner editor: a launched application with the real panel (and
// the fake monitor), the editor opened from its controller, images written
// into the temporary home, and the editor closed after every test.

#include "alarm/AlarmBackgroundWindow.h"
#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "panel/PanelFixtures.h"
#include "platform/sys/Files.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Path.h"
#include "platform/ui/Screen.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace editortest {

using alarms::AlarmBackgroundWindow;

// The one screen of these tests: 1440 x 900 with a 25-point bar at the top.
inline const platform::Screen TEST_SCREEN{{0, 0, 1440, 900}, {0, 0, 1440, 875}};

// A landscape: sky from orange to blue, a sun, two hills. Distinct enough
// everywhere that a misplaced crop shows.
inline platform::Image landscape(double w, double h) {
    using platform::Color;
    return platform::Image::draw({w, h}, [&](platform::DrawContext& ctx) {
        ctx.drawLinearGradient(platform::Gradient(Color(0.98, 0.62, 0.25), Color(0.20, 0.35, 0.75)),
                               platform::Rect{0, 0, w, h}, 90);
        ctx.fill(platform::Path::oval({w * 0.62, h * 0.45, h * 0.3, h * 0.3}), Color(1, 0.9, 0.4));
        ctx.fill(platform::Path::oval({-w * 0.2, -h * 0.5, w * 0.8, h * 0.9}), Color(0.15, 0.45, 0.25));
        ctx.fill(platform::Path::oval({w * 0.35, -h * 0.6, w * 0.9, h * 0.95}), Color(0.1, 0.35, 0.2));
    });
}

// A plain image of one colour.
inline platform::Image solid(double w, double h, const platform::Color& c) {
    return platform::Image::draw({w, h}, [&](platform::DrawContext& ctx) { ctx.fillRect({0, 0, w, h}, c); });
}

class EditorTest : public paneltest::LaunchedPanel {
protected:
    void SetUp() override {
        platform::Screen::setScreensForTesting(std::vector<platform::Screen>{TEST_SCREEN});
        LaunchedPanel::SetUp();
    }
    void TearDown() override {
        closeEditor();
        LaunchedPanel::TearDown();
        platform::Screen::setScreensForTesting(std::nullopt);
    }

    // Opens the editor for the application's controller.
    std::shared_ptr<AlarmBackgroundWindow> open() {
        AlarmBackgroundWindow::present(controller());
        auto e = AlarmBackgroundWindow::shared();
        EXPECT_TRUE(e);
        return e;
    }
    // Changes the saved state first (as earlier edits or the check script would).
    std::shared_ptr<AlarmBackgroundWindow> openWith(const std::function<void(core::AppState&)>& change) {
        change(controller()->state);
        controller()->state.save();
        return open();
    }
    // Closes the open editor, if any, and lets it go.
    static void closeEditor() {
        if (auto e = AlarmBackgroundWindow::shared()) e->closeWindow();
        testenv::clock().runPending();
    }

    // Writes an image into the banner folder under `name` (PNG bytes).
    static std::string storeImage(const platform::Image& img, const std::string& name = "alarm_bg.jpg") {
        EXPECT_TRUE(platform::files::createDirectories(core::ALARM_BG_DIR()));
        const std::string path = core::ALARM_BG_DIR() + "/" + name;
        EXPECT_TRUE(img.writePng(path));
        return path;
    }
    // Writes an image somewhere the user might pick it from.
    static std::string pickable(const platform::Image& img, const std::string& name = "photo.png") {
        const std::string path = testenv::tempDir() + "/" + name;
        EXPECT_TRUE(img.writePng(path));
        return path;
    }
};

}  // namespace editortest
