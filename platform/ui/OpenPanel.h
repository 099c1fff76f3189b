#pragma once
// The open panel: lets the user choose existing files. Shown modeless with a
// completion (begin) or attached to a window (beginSheet); the completion runs
// on the main thread with OK or Cancel, and `urls()` holds the chosen paths.
// Tests answer it through an injected presenter (ScriptedOpenPanels).

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Window;
}  // namespace platform
class QWidget;
namespace platform {

enum class ModalResponse { OK, Cancel };

class OpenPanel : public std::enable_shared_from_this<OpenPanel> {
public:
    static std::shared_ptr<OpenPanel> make();

    std::string title;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    // Extensions without the dot, matched without regard to case. Empty: any file.
    std::vector<std::string> allowedExtensions;

    // Modeless: returns at once; `completion` runs later on the main thread.
    // The panel keeps itself alive until the completion has run.
    void begin(std::function<void(ModalResponse)> completion);
    // As a sheet of `parent` (a window-modal dialog on Linux).
    void beginSheet(const std::shared_ptr<Window>& parent, std::function<void(ModalResponse)> completion);

    // The chosen paths (after OK); the first of them, if any.
    const std::vector<std::string>& urls() const { return urls_; }
    std::optional<std::string> url() const;

    // Whether a path passes `allowedExtensions`.
    bool allows(const std::string& path) const;

    // Presenter: shows the panel and later calls `done` (on the main thread)
    // with the response and the chosen paths. The default is a Qt file dialog;
    // on the offscreen platform it answers Cancel.
    using Done = std::function<void(ModalResponse, std::vector<std::string>)>;
    using Presenter = std::function<void(OpenPanel& panel, Done done)>;
    static void setPresenter(Presenter presenter);  // empty: the default

private:
    OpenPanel() = default;
    std::vector<std::string> urls_;
    QWidget* sheetParent_ = nullptr;  // while begin() runs for beginSheet
};

// For tests: records every panel shown and answers from a queue of choices
// (empty vector = Cancel; then Cancel). Answers are delivered through the
// scheduler's main queue, as a real dialog's would be.
class ScriptedOpenPanels {
public:
    struct Shown {
        std::string title;
        bool canChooseFiles;
        bool canChooseDirectories;
        bool allowsMultipleSelection;
        std::vector<std::string> allowedExtensions;
    };
    static std::shared_ptr<ScriptedOpenPanels> install();

    std::deque<std::vector<std::string>> answers;
    std::vector<Shown> shown;
};

}  // namespace platform
