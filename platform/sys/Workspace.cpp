/*
 * Opens URLs and file paths with the desktop's default handler through one shared instance whose
 * opener and existence check can be replaced. openPath turns a path into a file URL and goes
 * through openURL, which checks the text and then hands it to the injected opener or to a detached
 * xdg-open.
 */
#include "platform/sys/Workspace.h"

#include "platform/sys/Files.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

Workspace& Workspace::shared() {
    // A function-local static, created on first use and kept for the life of the process.
    static Workspace ws;
    return ws;
}

bool Workspace::isValidURL(const std::string& url) {
    if (url.empty()) return false;
    QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    if (!u.isValid() || u.scheme().isEmpty()) return false;
    QString scheme = u.scheme().toLower();
    if ((scheme == "http" || scheme == "https") && u.host().isEmpty()) return false;
    return true;
}

std::string Workspace::fileURL(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

bool Workspace::openURL(const std::string& url) {
    if (!isValidURL(url)) return false;
    if (opener_) return opener_(url);
    // The URL is one argument of xdg-open: no shell sees it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(url)});
}

bool Workspace::openPath(const std::string& path) {
    if (path.empty()) return false;
    return openURL(fileURL(path));
}

bool Workspace::fileExists(const std::string& path) const {
    if (exists_) return exists_(path);
    return files::exists(path);
}

void Workspace::setOpener(Opener opener) { opener_ = std::move(opener); }

void Workspace::setFileExists(std::function<bool(const std::string&)> exists) { exists_ = std::move(exists); }

}  // namespace platform
