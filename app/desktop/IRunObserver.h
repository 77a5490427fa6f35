#pragma once

// What the window's run tells whoever follows it from outside the window:
// that a run began, how far it has come, and how it ended.

namespace vellomar {

class IRunObserver {
public:
    virtual ~IRunObserver() = default;

    virtual void RunStarted(int total) = 0;
    // done: files finished so far, failed ones included; fraction: the share
    // of the run's audio encoded (0 to 1), the one the window's gauge shows.
    virtual void Progressed(int done, int total, double fraction) = 0;
    // Also after a stop; encoded and failed count the files finished before it.
    virtual void RunEnded(int encoded, int failed) = 0;
};

} // namespace vellomar
