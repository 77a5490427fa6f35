#pragma once

// Signals that ask a run to stop as the user's Stop does, instead of killing
// the program with encoders still writing: Ctrl+C, SIGTERM and a hang-up
// (a closed terminal, a logout). The terminal and the window share it; what
// differs between them is in StopSignalRules. A signal ignored from the
// start stays ignored: nohup, and a shell's background job, ask for that.
// On Windows only Ctrl+C and SIGTERM exist.

namespace vellomar {

struct StopSignalRules {
    bool HangUpStops = true;        // SIGHUP asks for a stop like SIGTERM
    bool SurviveClosedPipe = false; // a closed output pipe no longer ends the program: its writes fail instead
    // A pipe's write end that gets one byte for each stop signal, for an
    // event loop that cannot be reached from a signal handler; -1: none.
    int WakeDescriptor = -1;
};

class StopSignals {
public:
    // One at a time; what was installed before comes back when it goes.
    explicit StopSignals(const StopSignalRules& rules = {});
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop signal has arrived since this object was made.
    bool Arrived() const;
};

} // namespace vellomar
