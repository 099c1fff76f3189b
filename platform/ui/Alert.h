#pragma once
// A modal alert: style, message, informative text and buttons; runModal()
// returns which button was pressed (ALERT_FIRST_BUTTON_RETURN + index).
// While it runs, default-mode timers pause (a modal session of the scheduler).
// Tests answer alerts through an injected presenter (ScriptedAlerts).

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class AlertStyle { Warning, Informational, Critical };

constexpr int ALERT_FIRST_BUTTON_RETURN = 1000;
constexpr int ALERT_SECOND_BUTTON_RETURN = 1001;
constexpr int ALERT_THIRD_BUTTON_RETURN = 1002;

class Alert {
public:
    AlertStyle alertStyle = AlertStyle::Warning;
    std::string messageText;
    std::string informativeText;

    // Buttons in the order added; the first is the default (Return), a button
    // titled "取消" or "Cancel" answers Escape.
    void addButton(const std::string& title) { buttons_.push_back(title); }
    const std::vector<std::string>& buttons() const { return buttons_; }

    // Shows the alert and waits for the answer. With no buttons an "OK"
    // button stands in.
    int runModal();

    // Presenter: shows an alert and returns the response. The default is a
    // Qt message box; on the offscreen platform (nobody can answer) it
    // answers with the last button, the "cancel" of every alert we show.
    using Presenter = std::function<int(const Alert&)>;
    static void setPresenter(Presenter presenter);  // empty: the default

private:
    std::vector<std::string> buttons_;
};

// For tests: records every alert shown and answers from a queue (then with
// `fallback`). Install with ScriptedAlerts::install(); uninstall with
// Alert::setPresenter({}).
class ScriptedAlerts {
public:
    struct Shown {
        AlertStyle style;
        std::string message;
        std::string informative;
        std::vector<std::string> buttons;
        bool timersPaused;  // whether default-mode timers were paused while it showed
    };
    static std::shared_ptr<ScriptedAlerts> install();

    std::deque<int> answers;
    int fallback = ALERT_SECOND_BUTTON_RETURN;
    std::vector<Shown> shown;
};

}  // namespace platform
