#include "platform/ui/OpenPanel.h"

#include "platform/sys/Scheduler.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

OpenPanel::Presenter& presenterSlot() {
    static OpenPanel::Presenter p;
    return p;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "mp3" -> "*.[mM][pP]3": the dialog's name filters are case-sensitive on Linux.
QString caseFreePattern(const std::string& ext) {
    QString out = QStringLiteral("*.");
    for (QChar c : QString::fromStdString(ext)) {
        if (c.isLetter()) out += QStringLiteral("[%1%2]").arg(c.toLower()).arg(c.toUpper());
        else out += c;
    }
    return out;
}

void presentWithQt(OpenPanel& panel, QWidget* parent, OpenPanel::Done done) {
    if (!QApplication::instance() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        scheduler().asyncMain([done] { done(ModalResponse::Cancel, {}); });
        return;
    }
    auto* dlg = new QFileDialog(parent, QString::fromStdString(panel.title));
    dlg->setAttribute(Qt::WA_DeleteOnClose, true);
    dlg->setOption(QFileDialog::DontUseNativeDialog, true);
    if (panel.canChooseDirectories && !panel.canChooseFiles) dlg->setFileMode(QFileDialog::Directory);
    else dlg->setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!panel.allowedExtensions.empty()) {
        QStringList patterns;
        for (const auto& e : panel.allowedExtensions) patterns << caseFreePattern(e);
        dlg->setNameFilter(patterns.join(u' '));
    }
    QObject::connect(dlg, &QDialog::finished, dlg, [dlg, done](int result) {
        std::vector<std::string> chosen;
        if (result == QDialog::Accepted)
            for (const QString& f : dlg->selectedFiles()) chosen.push_back(f.toStdString());
        done(result == QDialog::Accepted ? ModalResponse::OK : ModalResponse::Cancel, chosen);
    });
    if (parent) dlg->open();  // window-modal on its parent
    else dlg->show();         // modeless
}

}  // namespace

std::shared_ptr<OpenPanel> OpenPanel::make() { return std::shared_ptr<OpenPanel>(new OpenPanel()); }

std::optional<std::string> OpenPanel::url() const {
    if (urls_.empty()) return std::nullopt;
    return urls_.front();
}

bool OpenPanel::allows(const std::string& path) const {
    if (allowedExtensions.empty()) return true;
    QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    if (suffix.isEmpty()) return false;
    std::string ext = lower(suffix.toStdString());
    return std::any_of(allowedExtensions.begin(), allowedExtensions.end(),
                       [&](const std::string& e) { return lower(e) == ext; });
}

void OpenPanel::setPresenter(Presenter presenter) { presenterSlot() = std::move(presenter); }

void OpenPanel::begin(std::function<void(ModalResponse)> completion) {
    auto self = shared_from_this();  // kept until the answer came
    Done done = [self, completion](ModalResponse r, std::vector<std::string> chosen) {
        self->urls_.clear();
        if (r == ModalResponse::OK) {
            for (auto& p : chosen)
                if (self->allows(p)) self->urls_.push_back(p);
            if (self->urls_.empty() || (!self->allowsMultipleSelection && self->urls_.size() > 1))
                self->urls_.resize(self->urls_.empty() ? 0 : 1);
            if (self->urls_.empty()) r = ModalResponse::Cancel;
        }
        if (completion) completion(r);
    };
    if (const Presenter& p = presenterSlot()) p(*this, std::move(done));
    else presentWithQt(*this, sheetParent_, std::move(done));
    sheetParent_ = nullptr;
}

void OpenPanel::beginSheet(const std::shared_ptr<Window>& parent, std::function<void(ModalResponse)> completion) {
    sheetParent_ = parent ? parent->qtWidget() : nullptr;
    begin(std::move(completion));
}

std::shared_ptr<ScriptedOpenPanels> ScriptedOpenPanels::install() {
    auto script = std::make_shared<ScriptedOpenPanels>();
    std::weak_ptr<ScriptedOpenPanels> weak = script;
    OpenPanel::setPresenter([weak](OpenPanel& panel, OpenPanel::Done done) {
        std::vector<std::string> answer;
        if (auto s = weak.lock()) {
            s->shown.push_back({panel.title, panel.canChooseFiles, panel.canChooseDirectories,
                                panel.allowsMultipleSelection, panel.allowedExtensions});
            if (!s->answers.empty()) {
                answer = s->answers.front();
                s->answers.pop_front();
            }
        }
        scheduler().asyncMain([done, answer] {
            done(answer.empty() ? ModalResponse::Cancel : ModalResponse::OK, answer);
        });
    });
    return script;
}

}  // namespace platform
