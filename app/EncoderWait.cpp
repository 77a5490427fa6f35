/*
 * Waits on running encoders while the window's events keep being handled, and returns at once if
 * one has already ended. On Windows it waits briefly and then processes events once. Elsewhere it
 * sleeps in Qt's event loop until a handle becomes readable, the time limit passes or stop() turns
 * true.
 */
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
                             const std::function<bool()>& stop) {
    std::vector<std::intptr_t> handles;
    bool everyEndHeard = true;
    for (const EncoderProcess* encoder : running) {
        if (encoder->Ended())
            return;
        // WaitHandles() stands first so that it still runs for this encoder after an earlier one
        // returned false.
        everyEndHeard = encoder->WaitHandles(handles) && everyEndHeard;
    }
#ifdef Q_OS_WIN
    // Process handles are no sockets: wait on them briefly, then paint.
    (void)everyEndHeard;
    (void)stop;
    WaitForEncoders(running, milliseconds < 0 ? kShortWaitMilliseconds
                                              : std::min(milliseconds, kShortWaitMilliseconds));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
#else
    if (!everyEndHeard)
        milliseconds =
            milliseconds < 0 ? kShortWaitMilliseconds : std::min(milliseconds, kShortWaitMilliseconds);
    bool woken = false;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (const std::intptr_t handle : handles) {
        auto notifier =
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&woken] { woken = true; });
        notifiers.push_back(std::move(notifier));
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&woken] { woken = true; });
    // A negative time starts no timer, so the limit never ends the wait.
    if (milliseconds >= 0)
        limit.start(milliseconds);
    // Once a stop is under way the wait is for the stopped encoders to end.
    const bool stopping = stop && stop();
    // stop() is asked before each round of events, but not if it was already true at the start:
    // the loop would then end without waiting at all.
    while (!woken && !(!stopping && stop && stop()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
#endif
}

} // namespace vellomar
