/*
 * Brings two kinds of ending to the run controller: process exit, through an atexit handler
 * reading g_run, and stop signals, through a pipe that wakes the event loop to call EndUnasked.
 */
#include "UnchosenEnds.h"

#include "RunController.h"
#include "StopSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellomar {

namespace {

// What the exit handler and the signal handler reach: plain globals, as
// neither can be given anything (StopSignals writes into the pipe).
std::atomic<RunController*> g_run{nullptr};

void StopEncodersAtExit() {
    if (RunController* run = g_run.exchange(nullptr))
        run->StopEncodersAtExit();
}

#ifndef Q_OS_WIN
int g_pipe[2] = {-1, -1};
#endif

} // namespace

UnchosenEnds::UnchosenEnds(RunController& run) : m_run(run) {
    // Static, so later instances do not register the handler again.
    static const bool registered = std::atexit(StopEncodersAtExit) == 0;
    (void)registered;
    g_run = &run;
#ifndef Q_OS_WIN
    // Non-blocking, so that the read loop in SignalArrived ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnchosenEnds::SignalArrived);
    m_signals = std::make_unique<StopSignals>(StopSignalRules{.HangUpStops = true, .WakeDescriptor = g_pipe[1]});
#endif
}

UnchosenEnds::~UnchosenEnds() {
    g_run = nullptr;
#ifndef Q_OS_WIN
    if (g_pipe[0] < 0)
        return;
    // Signal handling goes before the pipe, lest a handler write to a closed or reused descriptor.
    m_signals.reset();
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

void UnchosenEnds::SignalArrived() {
#ifndef Q_OS_WIN
    char bytes[16];
    // Bytes left behind would activate the notifier again.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    m_run.EndUnasked();
}

} // namespace vellomar
