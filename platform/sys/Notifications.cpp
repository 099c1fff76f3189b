/*
 * Sends user notifications to the desktop's notification server over the session D-Bus, and keeps
 * one process-wide centre that routes them to a replaceable sink. The centre gives each
 * notification an identifier when it has none and hands it to its sink. The desktop sink builds a
 * freedesktop Notify call from the note's title and body, escaping the body only when the server
 * has said it reads markup. It asks about markup at most once per sink and caches the answer.
 */
#include "platform/sys/Notifications.h"

#include "platform/sys/Scheduler.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>

namespace platform {

namespace {

const char* const NOTIFY_SERVICE = "org.freedesktop.Notifications";
const char* const NOTIFY_PATH = "/org/freedesktop/Notifications";
const char* const NOTIFY_INTERFACE = "org.freedesktop.Notifications";
const char* const APP_NAME = "图克维";

// Servers that announce "body-markup" read the body as a small HTML subset;
// the texts we send are plain, so their markup characters are escaped.
QString escapeMarkup(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'&') out += QStringLiteral("&amp;");
        else if (c == u'<') out += QStringLiteral("&lt;");
        else if (c == u'>') out += QStringLiteral("&gt;");
        else out += c;
    }
    return out;
}

class DesktopNotificationSink : public NotificationSink {
public:
    void deliver(const UserNotification& note) override {
        // Without a Qt application object or a connected session bus the note is dropped silently,
        // and markup_ stays unset, so a later delivery asks the server again.
        if (!QCoreApplication::instance()) return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        if (!markup_) {
            // Asked once; a short bounded wait.
            QDBusMessage caps = QDBusMessage::createMethodCall(NOTIFY_SERVICE, NOTIFY_PATH,
                                                               NOTIFY_INTERFACE, "GetCapabilities");
            // A failed or timed-out reply (500 ms) counts as no markup, and that answer is kept,
            // so this sink never asks again.
            QDBusReply<QStringList> reply = bus.call(caps, QDBus::Block, 500);
            markup_ = reply.isValid() && reply.value().contains(QStringLiteral("body-markup"));
        }
        QString body = QString::fromStdString(note.body);
        // For example "a<b & c" is sent as "a&lt;b &amp; c".
        if (*markup_) body = escapeMarkup(body);
        QVariantMap hints;
        if (note.defaultSound) hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        QDBusMessage msg = QDBusMessage::createMethodCall(NOTIFY_SERVICE, NOTIFY_PATH, NOTIFY_INTERFACE, "Notify");
        // Notify arguments in order: application name, replaces id 0 (a new notification), no
        // icon, summary, body, no actions, hints, and expire timeout -1 (the server's default).
        // The note's identifier is not part of the call.
        msg << QString::fromUtf8(APP_NAME) << quint32(0) << QString() << QString::fromStdString(note.title) << body
            << QStringList() << hints << qint32(-1);
        bus.asyncCall(msg);  // the answer (the server's id) is not needed
    }

private:
    // Unset until the capability query has run, then true or false for the rest of this sink's
    // life.
    std::optional<bool> markup_;
};

}  // namespace

std::shared_ptr<NotificationSink> makeDesktopNotificationSink() {
    return std::make_shared<DesktopNotificationSink>();
}

NotificationCenter::NotificationCenter() : sink_(makeDesktopNotificationSink()) {}

NotificationCenter& NotificationCenter::current() {
    // A function-local static is built once, on the first call, and its constructor installs the
    // desktop sink.
    static NotificationCenter center;
    return center;
}

void NotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::shared_ptr<NotificationCenterDelegate> NotificationCenter::delegate() const { return delegate_.lock(); }

void NotificationCenter::requestAuthorization(std::function<void(bool)> completion) {
    if (!completion) return;
    // Granted is always true; the completion goes through the current scheduler's asyncMain
    // instead of being called here.
    scheduler().asyncMain([completion = std::move(completion)] { completion(true); });
}

void NotificationCenter::add(UserNotification note) {
    // Only an empty identifier is replaced; a duplicate identifier is kept as given.
    if (note.identifier.empty()) note.identifier = newIdentifier();
    if (sink_) sink_->deliver(note);
}

void NotificationCenter::post(const std::string& title, const std::string& body) {
    // Always a fresh identifier and the default sound, whatever the caller has used before.
    add(UserNotification{newIdentifier(), title, body, true});
}

void NotificationCenter::setSink(std::shared_ptr<NotificationSink> sink) { sink_ = std::move(sink); }

std::shared_ptr<NotificationSink> NotificationCenter::sink() const { return sink_; }

std::string NotificationCenter::newIdentifier() {
    // Random UUID text without braces, upper-cased, in the 8-4-4-4-12 hex digit groups.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace platform
