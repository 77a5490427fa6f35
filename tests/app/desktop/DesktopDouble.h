#pragma once

// The desktop's side of the bus: a notification service that records every
// Notify call and can send the signals a click sends, and a dock that records
// every launcher-entry update. Has a bus connection of its own, as a real
// desktop would.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

namespace vellomar::testing {

class DesktopDouble : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        uint replacesId;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    struct LauncherUpdate {
        QString appUri;
        QVariantMap properties;
    };

    QList<Notification> notifications;
    QList<LauncherUpdate> launcherUpdates;

    // offerNotifications false: only a dock, no notification service.
    DesktopDouble(const QString& address, bool offerNotifications)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("vellomar-desktop-double"))) {
        // The object is always there for SyncWith; only the name makes it the service.
        m_bus.registerObject(QString::fromLatin1(kPath), this, QDBusConnection::ExportAllSlots);
        if (offerNotifications)
            m_bus.registerService(QString::fromLatin1(kService));
        m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                      QStringLiteral("Update"), this, SLOT(RecordLauncherUpdate(QString, QVariantMap)));
    }

    ~DesktopDouble() override {
        m_bus.unregisterObject(QString::fromLatin1(kPath));
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    bool IsConnected() const { return m_bus.isConnected(); }

    // Sends what a click on the notification sends (Wayland's token first).
    void Click(uint id, const QString& action, const QString& activationToken = QString()) {
        if (!activationToken.isEmpty())
            SendSignal(QStringLiteral("ActivationToken"), {id, activationToken});
        SendSignal(QStringLiteral("ActionInvoked"), {id, action});
    }

    // Returns once everything `app` sent before has been handled here, and
    // everything sent from here before has been handled by `app`: each side's
    // messages keep their order on the bus and in delivery to this thread,
    // and this double answers the round trip only after what came first.
    void SyncWith(const QDBusConnection& app) {
        const QDBusPendingCall roundTrip = app.asyncCall(
            QDBusMessage::createMethodCall(m_bus.baseService(), QString::fromLatin1(kPath),
                                           QString::fromLatin1(kService), QStringLiteral("GetCapabilities")));
        QTRY_VERIFY(roundTrip.isFinished());
        QVERIFY(!roundTrip.isError());
        QCoreApplication::sendPostedEvents();
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        notifications.append({appName, replacesId, icon, summary, body, actions, hints});
        return kFirstId + uint(notifications.size()) - 1;
    }

    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

public:
    static constexpr uint kFirstId = 41;

private slots:
    void RecordLauncherUpdate(const QString& appUri, const QVariantMap& properties) {
        launcherUpdates.append({appUri, properties});
    }

private:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    void SendSignal(const QString& name, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kService), name);
        message.setArguments(arguments);
        m_bus.send(message);
    }

    QDBusConnection m_bus;
};

} // namespace vellomar::testing
