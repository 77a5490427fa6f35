#pragma once

// The run's progress on the program's task-bar or dock entry, sent as the
// com.canonical.Unity.LauncherEntry "Update" signal that KDE Plasma and the
// common GNOME docks read. Without a session bus, or without a desktop file
// name to name the entry, nothing is sent and nothing is reported.

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

namespace vellomar {

class DesktopProgress {
public:
    // The entry is the one of QGuiApplication::desktopFileName().
    explicit DesktopProgress(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DesktopProgress();
    DesktopProgress(const DesktopProgress&) = delete;
    DesktopProgress& operator=(const DesktopProgress&) = delete;

    void Start(int total);
    void Progress(int done, int total);
    // Hides the progress again.
    void Finish();

private:
    void Send(const QVariantMap& properties);

    QDBusConnection m_bus;
    QString m_appUri;
    bool m_shown = false;
};

} // namespace vellomar
