#pragma once

// Follows a run on the desktop: progress on the task-bar or dock entry, and
// a notification when a long run ends while the program is not the active
// one, whose click raises the window.

#include "DesktopNotifier.h"
#include "DesktopProgress.h"
#include "IRunObserver.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace vellomar {

class DesktopRunObserver : public IRunObserver {
public:
    explicit DesktopRunObserver(QWidget* window, QDBusConnection bus = QDBusConnection::sessionBus());

    void RunStarted(int total) override;
    void Progressed(int done, int total, double fraction) override;
    void RunEnded(int encoded, int failed) override;

    void SetMinimumRunSeconds(double seconds) { m_notifier.SetMinimumRunSeconds(seconds); }

private:
    void RaiseWindow();

    QPointer<QWidget> m_window;
    DesktopProgress m_progress;
    DesktopNotifier m_notifier;
    QElapsedTimer m_runTime;
};

} // namespace vellomar
