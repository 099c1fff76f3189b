#pragma once
// User notifications: an immediate banner with a title, a body and the default
// sound. On Linux they go to the desktop's notification server over the
// session D-Bus (org.freedesktop.Notifications); without a session bus
// nothing is shown. Tests install a RecordingNotificationSink.

#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What the application asks to show.
struct UserNotification {
    std::string identifier;  // unique: a notification never replaces an earlier one
    std::string title;
    std::string body;
    bool defaultSound = true;
};

// Where delivered notifications go.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    virtual void deliver(const UserNotification& note) = 0;
};

// Keeps every delivered notification, in order. For tests.
class RecordingNotificationSink : public NotificationSink {
public:
    void deliver(const UserNotification& note) override { delivered.push_back(note); }
    std::vector<UserNotification> delivered;
};

// The freedesktop sink: Notify over the session bus when one is connected,
// nothing otherwise. Never blocks for long (asynchronous calls).
std::shared_ptr<NotificationSink> makeDesktopNotificationSink();

// Marker base for the object the application sets as the centre's delegate.
// The centre calls nothing on it (no foreground presentation hooks here).
class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;
};

class NotificationCenter {
public:
    static NotificationCenter& current();

    // Held weakly; stored only.
    void setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate);
    std::shared_ptr<NotificationCenterDelegate> delegate() const;

    // Authorisation for alerts, sounds and badges. Linux needs none: the
    // completion (if any) is queued on the main thread with granted = true.
    void requestAuthorization(std::function<void(bool granted)> completion = {});

    // Delivers at once (no trigger). An empty identifier gets a fresh one.
    void add(UserNotification note);
    // Shorthand: title, body, the default sound and a fresh identifier.
    void post(const std::string& title, const std::string& body);

    // The sink; the desktop sink until a test replaces it. nullptr = drop all.
    void setSink(std::shared_ptr<NotificationSink> sink);
    std::shared_ptr<NotificationSink> sink() const;

    // A fresh UUID text (upper case, with dashes).
    static std::string newIdentifier();

private:
    NotificationCenter();
    std::weak_ptr<NotificationCenterDelegate> delegate_;
    std::shared_ptr<NotificationSink> sink_;
};

}  // namespace platform
