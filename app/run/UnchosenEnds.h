#pragma once

// Ends the program did not choose, handled as the user's stop is: SIGTERM,
// SIGHUP and SIGINT (a logout, a service manager, Ctrl+C) stop the run, keep
// the queue and end the program, by the rules the terminal's run has too
// (StopSignals: under nohup a hang-up stays ignored). Qt's X11 connection ends the process with
// exit() when the display goes away; an exit handler then stops the running
// encoders and removes their unfinished MP3s before the process is gone.
// (A signal cannot reach Qt's event loop directly: the handler only writes a
// byte into a pipe that the loop watches.) On Windows only the exit handler
// applies.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace vellomar {

class RunController;
class StopSignals;

class UnchosenEnds final : public QObject {
public:
    // One at a time; `run` must outlive it.
    explicit UnchosenEnds(RunController& run);
    ~UnchosenEnds() override;
    UnchosenEnds(const UnchosenEnds&) = delete;
    UnchosenEnds& operator=(const UnchosenEnds&) = delete;

private:
    void SignalArrived();

    RunController& m_run;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<StopSignals> m_signals;
};

} // namespace vellomar
