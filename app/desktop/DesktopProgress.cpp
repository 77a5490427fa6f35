/*
 * Broadcasts a run's progress as a D-Bus signal, to which no answer is expected. Start shows 0,
 * Progress updates it and Finish hides it; m_shown and m_sent remember the last state so that
 * small steps can be skipped.
 */
#include "DesktopProgress.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vellomar {

namespace {

constexpr const char* kLauncherPath = "/org/example/Vellomar/LauncherEntry";
constexpr const char* kLauncherInterface = "com.canonical.Unity.LauncherEntry";

} // namespace

DesktopProgress::DesktopProgress(QDBusConnection bus) : m_bus(std::move(bus)) {
    const QString desktopFile = QGuiApplication::desktopFileName();
    if (!desktopFile.isEmpty())
        m_appUri = QStringLiteral("application://%1.desktop").arg(desktopFile);
}

DesktopProgress::~DesktopProgress() {
    // A dock keeps an entry's progress until the program's bus name goes away;
    // hide it as soon as the run's owner does.
    if (m_shown)
        Finish();
}

void DesktopProgress::Start() {
    // Cleared so that the 0 goes out even if progress near 0 is still shown from before.
    m_shown = false;
    Progress(0);
}

void DesktopProgress::Progress(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // After 0.50, 0.505 is skipped and 0.52 is sent. After 0.995, 1.0 is sent although the step is
    // below 0.01, so the bar gets full; a second 1.0 is skipped.
    if (m_shown && std::abs(fraction - m_sent) < 0.01 && (fraction < 1 || m_sent >= 1))
        return;
    Send({{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
    m_shown = true;
    m_sent = fraction;
}

void DesktopProgress::Finish() {
    Send({{QStringLiteral("progress-visible"), false}});
    m_shown = false;
}

void DesktopProgress::Send(const QVariantMap& properties) {
    if (m_appUri.isEmpty() || !m_bus.isConnected())
        return;
    QDBusMessage update =
        QDBusMessage::createSignal(QString::fromLatin1(kLauncherPath),
                                   QString::fromLatin1(kLauncherInterface), QStringLiteral("Update"));
    update << m_appUri << properties;
    m_bus.send(update);
}

} // namespace vellomar
