/*
 * Brings termination signals and process exit to one RunController. A signal goes from the handler
 * through a pipe to a socket notifier, so the controller is called from the event loop and not
 * inside the handler. The exit handler finds the controller through a global pointer, set while an
 * UnchosenEnds lives.
 */
#include "UnchosenEnds.h"

#include "RunController.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellomar {

namespace {

// What the exit handler and the signal handler reach: plain globals, as
// neither can be given anything.
std::atomic<RunController*> g_run{nullptr};

void StopEncodersAtExit() {
    // Null once the destructor has run, and then nothing happens; the exchange keeps a second call
    // from reaching the controller again.
    if (RunController* run = g_run.exchange(nullptr))
        run->StopEncodersAtExit();
}

#ifndef Q_OS_WIN
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
#endif

} // namespace

UnchosenEnds::UnchosenEnds(RunController& run) : m_run(run) {
    static const bool registered = std::atexit(StopEncodersAtExit) == 0;
    (void)registered;
    g_run = &run;
#ifndef Q_OS_WIN
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnchosenEnds::SignalArrived);
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
#endif
}

UnchosenEnds::~UnchosenEnds() {
    g_run = nullptr;
#ifndef Q_OS_WIN
    if (g_pipe[0] < 0)
        return;
    // The default actions come back before the pipe closes, so that no later signal writes to a
    // closed descriptor.
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
#endif
}

void UnchosenEnds::SignalArrived() {
#ifndef Q_OS_WIN
    char bytes[16];
    // Reads until the non-blocking pipe is empty, so several waiting signals lead to one stop.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
#endif
    m_run.EndUnasked();
}

} // namespace vellomar
