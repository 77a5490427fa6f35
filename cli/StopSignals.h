#pragma once

// Ctrl+C, SIGTERM and a hang-up ask a run from the terminal to stop as the
// window's Stop does, instead of killing the program with encoders still
// writing. A closed output pipe no longer kills the program either: the run
// goes on and its exit status still tells.

namespace vellomar::cli {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop signal has arrived since this object was made.
    bool Arrived() const;
};

} // namespace vellomar::cli
