/*
 * Runs alerts modally, either through an injected presenter or through a Qt message box, and lets
 * tests script the answers. runModal adds an OK button when there is none, holds a scheduler modal
 * scope while the alert is shown, and asks the presenter kept in the process-wide slot. Every path
 * answers with ALERT_FIRST_BUTTON_RETURN plus a button index.
 */
#include "platform/ui/Alert.h"

#include "platform/sys/Scheduler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

Alert::Presenter& presenterSlot() {
    static Alert::Presenter p;
    return p;
}

bool isCancelTitle(const std::string& t) { return t == "取消" || t == "Cancel"; }

int presentWithQt(const Alert& alert) {
    const auto& titles = alert.buttons();
    // With no application, or on the offscreen platform, nobody can click, so the last button
    // answers; with three buttons that is 1002.
    if (!QApplication::instance() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return ALERT_FIRST_BUTTON_RETURN + int(titles.size()) - 1;
    QMessageBox box;
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setIcon(alert.alertStyle == AlertStyle::Informational ? QMessageBox::Information
                                                                 : QMessageBox::Warning);
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QPushButton*> buttons;
    for (size_t i = 0; i < titles.size(); ++i) {
        // The first button always takes the accept role and a cancel-titled one the reject role;
        // any other button is a plain action.
        auto role = i == 0 ? QMessageBox::AcceptRole
                           : (isCancelTitle(titles[i]) ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        QPushButton* b = box.addButton(QString::fromStdString(titles[i]), role);
        buttons.push_back(b);
        if (i == 0) box.setDefaultButton(b);
        if (isCancelTitle(titles[i])) box.setEscapeButton(b);
    }
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return ALERT_FIRST_BUTTON_RETURN + int(i);
    // Closed without a button (window manager): the last button, as a cancel.
    return ALERT_FIRST_BUTTON_RETURN + int(buttons.size()) - 1;
}

}  // namespace

int Alert::runModal() {
    // This guarantees at least one button, so "first plus size minus one" never gives 999.
    if (buttons_.empty()) buttons_.push_back("OK");
    ModalScope modal;
    const Presenter& p = presenterSlot();
    return p ? p(*this) : presentWithQt(*this);
}

void Alert::setPresenter(Presenter presenter) { presenterSlot() = std::move(presenter); }

std::shared_ptr<ScriptedAlerts> ScriptedAlerts::install() {
    auto script = std::make_shared<ScriptedAlerts>();
    std::weak_ptr<ScriptedAlerts> weak = script;
    Alert::setPresenter([weak](const Alert& a) {
        auto s = weak.lock();
        // The presenter holds the script weakly: once the test drops it, alerts answer with the
        // last button and nothing is recorded.
        if (!s) return ALERT_FIRST_BUTTON_RETURN + int(a.buttons().size()) - 1;
        // Records whether the scheduler reports a modal session while the alert is shown.
        s->shown.push_back({a.alertStyle, a.messageText, a.informativeText, a.buttons(), scheduler().inModal()});
        // Queued answers are used in order; once the queue is empty, every further alert gets
        // fallback.
        if (s->answers.empty()) return s->fallback;
        int r = s->answers.front();
        s->answers.pop_front();
        return r;
    });
    return script;
}

}  // namespace platform
