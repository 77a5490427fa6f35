#include "DesktopRunObserver.h"

#include <QApplication>

namespace vellomar {

DesktopRunObserver::DesktopRunObserver(QWidget* window, QDBusConnection bus)
    : m_window(window), m_progress(bus), m_notifier([this] { RaiseWindow(); }, bus) {}

void DesktopRunObserver::RunStarted(int) {
    m_runTime.start();
    m_progress.Start();
}

void DesktopRunObserver::Progressed(int, int, double fraction) {
    m_progress.Progress(fraction);
}

void DesktopRunObserver::RunEnded(int encoded, int failed) {
    m_progress.Finish();
    const double seconds = m_runTime.isValid() ? static_cast<double>(m_runTime.elapsed()) / 1000.0 : 0.0;
    m_runTime.invalidate();
    // Any window of the program counts: the output window or a box of the run
    // being active means the user is watching.
    const bool active = QApplication::activeWindow() != nullptr;
    m_notifier.RunEnded(encoded, failed, seconds, active);
}

void DesktopRunObserver::RaiseWindow() {
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace vellomar
