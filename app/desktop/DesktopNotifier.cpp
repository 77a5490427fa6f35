/*
 * Sends a notification over D-Bus at the end of a long, unwatched run and raises the window when
 * it is clicked. RunEnded filters, Notify sends without waiting, and the reply stores the id in
 * m_notificationId. The slots compare incoming signals with that id, since the bus also delivers
 * those about other programs' notifications.
 */
#include "DesktopNotifier.h"

#include "AppMessages.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>
#include <utility>

namespace vellomar {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

DesktopNotifier::DesktopNotifier(std::function<void()> raiseWindow, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_raiseWindow(std::move(raiseWindow)), m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    // Any sender: the service's unique name changes when it is restarted.
    m_bus.connect(QString(), Latin1(kPath), Latin1(kInterface), QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    m_bus.connect(QString(), Latin1(kPath), Latin1(kInterface), QStringLiteral("ActivationToken"), this,
                  SLOT(OnActivationToken(uint, QString)));
    m_bus.connect(QString(), Latin1(kPath), Latin1(kInterface), QStringLiteral("NotificationClosed"), this,
                  SLOT(OnNotificationClosed(uint, uint)));
}

void DesktopNotifier::RunEnded(int encoded, int failed, double seconds, bool windowActive) {
    // With the default minimum, 9.9 seconds stays silent and 10.0 notifies. The bus is checked
    // here again because the constructor leaves the object usable without one.
    if (windowActive || seconds < m_minimumRunSeconds || !m_bus.isConnected())
        return;
    Notify(encoded, failed);
}

void DesktopNotifier::Notify(int encoded, int failed) {
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    QDBusMessage notify = QDBusMessage::createMethodCall(Latin1(kService), Latin1(kPath), Latin1(kInterface),
                                                         QStringLiteral("Notify"));
    // Passing the last id makes the service replace that notification, while 0 asks for a new one.
    // The final -1 leaves the display time to the service.
    notify << QGuiApplication::applicationDisplayName() << m_notificationId << desktopEntry
           << QTr(kRunEndedSummary) << RunEndedNotificationText(encoded, failed)
           << QStringList{Latin1(kDefaultAction), QTr(kRaiseWindowAction)} << hints << qint32(-1);
    // Asynchronous: a missing service answers with an error, which is dropped.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        // An error reply leaves the earlier id in place.
        if (reply.isValid())
            m_notificationId = reply.value();
        call->deleteLater();
    });
}

void DesktopNotifier::OnActivationToken(uint id, const QString& token) {
    // Sent just before ActionInvoked; Wayland lets a window take the focus
    // only with this token, which Qt's Wayland plugin reads from here.
    if (id != 0 && id == m_notificationId && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    // Before the first valid reply the stored id is 0, so an id of 0 is refused on its own; the
    // comparison alone would let it match.
    if (id == 0 || id != m_notificationId || action != Latin1(kDefaultAction))
        return;
    if (m_raiseWindow)
        m_raiseWindow();
}

void DesktopNotifier::OnNotificationClosed(uint id, uint) {
    // Forgetting the id makes the next run open a fresh notification; the closing of any other one
    // changes nothing.
    if (id == m_notificationId)
        m_notificationId = 0;
}

} // namespace vellomar
