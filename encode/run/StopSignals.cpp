#include "StopSignals.h"

#include <cerrno>
#include <csignal>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vellomar {

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_wake = -1;

extern "C" void NoteStop(int signal) {
    g_stop = 1;
#ifndef _WIN32
    if (g_wake >= 0) {
        const int saved = errno;
        const char byte = static_cast<char>(signal);
        // Nothing else is safe here; a full pipe already holds a wake-up.
        [[maybe_unused]] const ssize_t written = ::write(g_wake, &byte, 1);
        errno = saved;
    }
#else
    (void)signal;
#endif
}

#ifndef _WIN32
// A handler, not SIG_IGN: an ignored signal would stay ignored in the encoders.
extern "C" void IgnoreHere(int) {}

constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction g_before[NSIG];
bool g_installed[NSIG];

void Handle(int signal, void (*handler)(int)) {
    // A signal ignored from the start stays ignored.
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    g_before[signal] = current;
    g_installed[signal] = true;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Reads and writes carry on; a wait for the encoders returns early all the same.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

void Restore(int signal) {
    if (g_installed[signal])
        ::sigaction(signal, &g_before[signal], nullptr);
    g_installed[signal] = false;
}
#endif

} // namespace

StopSignals::StopSignals(const StopSignalRules& rules) {
    g_stop = 0;
    g_wake = rules.WakeDescriptor;
#ifdef _WIN32
    std::signal(SIGINT, NoteStop);
    std::signal(SIGTERM, NoteStop);
#else
    Handle(SIGINT, NoteStop);
    Handle(SIGTERM, NoteStop);
    if (rules.HangUpStops)
        Handle(SIGHUP, NoteStop);
    if (rules.SurviveClosedPipe)
        Handle(SIGPIPE, IgnoreHere);
#endif
}

StopSignals::~StopSignals() {
#ifdef _WIN32
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#else
    for (const int signal : kHandled)
        Restore(signal);
#endif
    g_wake = -1;
}

bool StopSignals::Arrived() const {
    return g_stop != 0;
}

} // namespace vellomar
