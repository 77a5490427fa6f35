#pragma once

// Tells the desktop that a long run has ended while the user looked elsewhere:
// one org.freedesktop.Notifications notification with the counts, whose
// click raises the window. Without a session bus or a notification service
// nothing happens; the call never waits for an answer.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace vellomar {

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // Shorter runs end while the user still watches the window.
    static constexpr double kDefaultMinimumRunSeconds = 10.0;

    explicit DesktopNotifier(std::function<void()> raiseWindow,
                             QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void SetMinimumRunSeconds(double seconds) { m_minimumRunSeconds = seconds; }

    // Notifies when the run took at least the minimum and the window is not active.
    void RunEnded(int encoded, int failed, double seconds, bool windowActive);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnActivationToken(uint id, const QString& token);
    void OnNotificationClosed(uint id, uint reason);

private:
    void Notify(int encoded, int failed);

    std::function<void()> m_raiseWindow;
    QDBusConnection m_bus;
    double m_minimumRunSeconds = kDefaultMinimumRunSeconds;
    // The notification shown last, 0 for none: a later run replaces it.
    uint m_notificationId = 0;
};

} // namespace vellomar
