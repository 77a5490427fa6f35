#include "EncoderWait.h"

#include "EncoderProcess.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace vellomar {

void WaitForEncodersPainting(const std::vector<EncoderProcess*>& running, int milliseconds,
                             const std::vector<std::intptr_t>& alsoWakeOn,
                             const std::function<bool()>& stop) {
    const EncoderWaitPlan plan = PlanEncoderWait(running, milliseconds, alsoWakeOn);
    if (plan.AnyEnded)
        return;
#ifdef Q_OS_WIN
    // Process handles are no sockets: the core's wait, kept short, then paint.
    (void)stop;
    WaitForEncoders(running,
                    plan.Milliseconds < 0 ? kShortWaitMilliseconds
                                          : std::min(plan.Milliseconds, kShortWaitMilliseconds),
                    alsoWakeOn);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
#else
    // The event loop's own poll watches the plan's handles beside the window's.
    bool woken = false;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (const std::intptr_t handle : plan.Handles) {
        auto notifier =
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
        // Once is enough: a box opened meanwhile runs its own loop, in which a
        // pipe or an end left unread would otherwise wake it without pause.
        QSocketNotifier* raw = notifier.get();
        QObject::connect(raw, &QSocketNotifier::activated, [&woken, raw] {
            woken = true;
            raw->setEnabled(false);
        });
        notifiers.push_back(std::move(notifier));
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&woken] { woken = true; });
    if (plan.Milliseconds >= 0)
        limit.start(plan.Milliseconds);
    // Once a stop is under way the wait is for the stopped encoders to end.
    const bool stopping = stop && stop();
    while (!woken && !(!stopping && stop && stop()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
#endif
}

} // namespace vellomar
