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

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Reads and writes carry on; a wait for the encoders returns early all the same.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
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
        std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
#endif
}

bool StopSignals::Arrived() const {
    return g_stop != 0;
}

} // namespace vellomar::cli
