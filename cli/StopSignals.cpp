#include "StopSignals.h"

#include <csignal>

namespace vellomar::cli {

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void NoteStop(int) {
    g_stop = 1;
}

#ifndef _WIN32
// A handler, not SIG_IGN: an ignored signal would stay ignored in the encoders.
extern "C" void IgnoreHere(int) {}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_before[NSIG];
bool g_installed[NSIG];

void Handle(int signal, void (*handler)(int)) {
    // A signal ignored from the start stays ignored: nohup, and a shell's
    // background job, ask for that.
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

StopSignals::StopSignals() {
    g_stop = 0;
#ifdef _WIN32
    std::signal(SIGINT, NoteStop);
    std::signal(SIGTERM, NoteStop);
#else
    for (const int signal : kStopSignals)
        Handle(signal, NoteStop);
    Handle(SIGPIPE, IgnoreHere);
#endif
}

StopSignals::~StopSignals() {
#ifdef _WIN32
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#else
    for (const int signal : kStopSignals)
        Restore(signal);
    Restore(SIGPIPE);
#endif
}

bool StopSignals::Arrived() const {
    return g_stop != 0;
}

} // namespace vellomar::cli
