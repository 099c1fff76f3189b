#pragma once
// The real popover panel over a fake system monitor, for the tests of the
// alarm and display-sleep sections: a work folder in the temporary HOME, a
// system sounds folder of our own, the fake sound backend, scripted alerts and
// open panels, recorded notifications, and the one alarm engine put back to
// its first values around every test. Header only: the sleep panel tests use
// it too.

#include "alarm/AlarmManager.h"
#include "app/AppFixtures.h"
#include "controls/RotaryClockView.h"
#include "core/Paths.h"
#include "core/PopoverController.h"
#include "panel/PopoverView.h"
#include "platform/sys/Files.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace paneltest {

// The system sounds of these tests.
inline const std::vector<std::string> SYSTEM_SOUNDS = {"Basso", "Glass", "Ping"};

// Puts the shared engine back to what a fresh one holds.
inline void resetEngine() {
    auto& e = alarms::AlarmManager::shared();
    e.onUpdate = nullptr;
    e.stop();
    e.dismissAlert();
    e.customSounds.clear();
    e.selectedURL.reset();
    e.soundName = alarms::ALARM_FALLBACK_SOUND;
    e.volume = 0.5f;
    e.message.clear();
}

inline void writeFile(const std::string& path, const std::string& bytes = "RIFF....WAVE") {
    platform::files::createDirectories(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(platform::files::writeAtomic(path, bytes)) << path;
}

// ---- Typing -----------------------------------------------------------------------

inline void key(QWidget* w, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
    uitest::processEvents();
}

// Replaces the field's text as a user would: select all, type the new text.
inline void typeInto(platform::TextField& field, const std::string& text) {
    QLineEdit* e = field.lineEdit();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    key(e, Qt::Key_Delete);
    for (QChar c : QString::fromStdString(text)) key(e, c.unicode() < 128 ? c.toUpper().unicode() : 0, QString(c));
}

inline void pressReturn(platform::TextField& field) { key(field.lineEdit(), Qt::Key_Return); }

// The focus leaves the field (to another field, another window, ...).
inline void leaveField(platform::TextField& field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field.lineEdit(), &out);
    uitest::processEvents();
}

// ---- Finding and clicking ------------------------------------------------------------

inline std::string buttonText(const platform::Button& b) {
    return b.attributedTitle().isEmpty() ? b.title() : b.attributedTitle().string();
}

// The panel's button showing `title`, or null.
inline std::shared_ptr<platform::Button> buttonTitled(platform::View& panel, const std::string& title) {
    for (const auto& v : panel.subviews())
        if (auto b = std::dynamic_pointer_cast<platform::Button>(v); b && buttonText(*b) == title) return b;
    return nullptr;
}

// Writes <snapshotDir>/<name>.png: the panel as the popover shows it, on the
// window background.
inline void snapshotPanel(platform::View& view, const std::string& name) {
    uitest::host(view);
    platform::Image shot = view.snapshot();
    platform::Rect all{0, 0, shot.size().width, shot.size().height};
    platform::Image composed = platform::Image::draw(all.size, [&](platform::DrawContext& ctx) {
        ctx.fillRect(all, platform::systemColor(platform::SystemColor::WindowBackground));
        ctx.drawImage(shot, all);
    });
    EXPECT_TRUE(composed.writePng(testenv::snapshotDir() + "/" + name + ".png"));
}

inline void clickCentre(platform::View& v) {
    uitest::click(v, {v.bounds().width() / 2, v.bounds().height() / 2});
}

// A point of the dial's face on the ray of a minute value.
inline platform::Point dialPoint(const controls::RotaryClockView& dial, double minutes, double rho = 20) {
    return controls::RotaryClockGeometry::of(dial.bounds(), 0).onRay(minutes / 60 * 2 * M_PI, rho);
}

// ---- The fixture ---------------------------------------------------------------------

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::makeWorkDir();
        platform::Application::shared().resetForTesting();
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen>{platform::Screen{{0, 0, 1440, 900}, {0, 0, 1440, 875}}});
        sounds = std::make_shared<platform::FakeSoundBackend>();
        platform::setSoundBackend(sounds);
        systemSounds = testenv::tempDir();
        for (const auto& name : SYSTEM_SOUNDS) writeFile(systemSounds + "/" + name + ".aiff");
        platform::setSystemSoundsDir(systemSounds);
        resetEngine();
        alerts = platform::ScriptedAlerts::install();
        openPanels = platform::ScriptedOpenPanels::install();
        core::ControllerViewFactories f;
        f.makeMonitor = [](core::PopoverController&) {
            return std::make_shared<apptest::FakeMonitor>(
                platform::Rect{0, 0, core::MONITOR_INITIAL_WIDTH, core::MONITOR_INITIAL_HEIGHT});
        };
        f.makePanel = [](core::PopoverController& c) { return panel::PopoverView::create(c.shared_from_this()); };
        core::setControllerViewFactories(std::move(f));
    }

    void TearDown() override {
        panel.reset();
        controller.reset();
        resetEngine();
        platform::Alert::setPresenter({});
        platform::OpenPanel::setPresenter({});
        platform::setSystemSoundsDir("");
        platform::Screen::setScreensForTesting(std::nullopt);
        core::setControllerViewFactories({});
        platform::Application::shared().resetForTesting();
    }

    // Writes a state file (defaults changed by `edit`) before the panel exists.
    template <class Edit>
    void writeState(Edit edit) {
        core::AppState s;
        edit(s);
        s.save();
    }

    // The controller and its panel, built from the state file.
    panel::PopoverView& open() {
        controller = std::make_shared<core::PopoverController>();
        panel = std::dynamic_pointer_cast<panel::PopoverView>(controller->popoverView());
        EXPECT_TRUE(panel);
        uitest::host(*panel);
        return *panel;
    }

    // The state as saved in the file.
    static core::AppState saved() {
        core::AppState s;
        s.reload();
        return s;
    }

    static alarms::AlarmManager& engine() { return alarms::AlarmManager::shared(); }
    static void advance(double seconds) { testenv::clock().advance(seconds); }
    static int beeps() { return platform::Application::shared().beepCount(); }

    std::shared_ptr<core::PopoverController> controller;
    std::shared_ptr<panel::PopoverView> panel;
    std::shared_ptr<platform::FakeSoundBackend> sounds;
    std::string systemSounds;
    std::shared_ptr<platform::ScriptedAlerts> alerts;
    std::shared_ptr<platform::ScriptedOpenPanels> openPanels;
    apptest::NotificationRecorder notes;
};

}  // namespace paneltest
