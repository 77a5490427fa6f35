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

    void Start();
    // fraction: 0 to 1. Sent only once it has moved by a hundredth (or
    // reached the end): the run reports it several times a second.
    void Progress(double fraction);
    // Hides the progress again.
    void Finish();

private:
    void Send(const QVariantMap& properties);

    QDBusConnection m_bus;
    QString m_appUri;
    bool m_shown = false;
    double m_sent = 0; // the fraction shown
};

} // namespace vellomar
