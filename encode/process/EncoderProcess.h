#pragma once

// Starts the encoder from an argument list. The program is started directly
// (never through a shell), inherits no descriptor of ours beyond the three
// standard ones, runs at normal priority with our environment and current
// folder, and is fully reaped afterwards. Its standard error is always read
// while it runs, so a failed run can say why; its standard output joins it
// only when captured.

#include "ConsoleScreen.h"
#include "LameProgress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

struct EncoderOutcome {
    bool Started = false;        // the program could be started at all
    bool ExitedNormally = false; // it ended by itself, not by a signal or crash
    int ExitCode = -1;           // valid when ExitedNormally; on Windows also the crash code
    int Signal = 0;              // the signal that ended it (POSIX), 0 when none
    bool Stopped = false;        // it was stopped on our request before it ended by itself
    std::string StartError;      // readable reason when !Started
    std::string LastLine;        // the last non-blank line its output shows at its end
    std::string TellingLine;     // the first line shown then that names a problem ("Unsupported ..."), if any

    bool Succeeded() const { return Started && ExitedNormally && ExitCode == 0 && !Stopped; }
};

// How long a stopped encoder may take to end before it is killed.
inline constexpr int kStopGraceMilliseconds = 2000;

namespace process_detail {
class ChildProcess;
}

// How a wait hears of one encoder.
enum class EncoderHeard {
    Fully,   // its output and its end wake the wait
    EndOnly, // its end wakes the wait; its output is only looked at now and then
    NotAll,  // its end cannot wake the wait (or, on Windows, its open output): look often
};

// One started encoder that is not waited for: its owner pumps the output and
// polls for the end from its own loop, so several can run side by side on
// one thread. Destroying it while the child still runs stops the child
// (terminate, then kill after the grace) and reaps it; no child outlives it.
class EncoderProcess {
public:
    static constexpr std::size_t kScreenLines = 64;

    // arguments[0] is the program path, used as given (no search along PATH);
    // each further entry is one argument as is. A program that cannot be
    // started (missing, not executable, not a program) gives Started() ==
    // false with a readable StartError, never a run with an exit code.
    // captureOutput: the child's standard output joins its standard error;
    // otherwise it goes to the null device. onOutput gets every byte read.
    EncoderProcess(const std::vector<std::string>& arguments, bool captureOutput,
                   std::function<void(std::string_view chunk)> onOutput = {});
    ~EncoderProcess();
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    bool Started() const { return m_outcome.Started; }
    // Poll() has seen the end (or the program never started).
    bool Ended() const { return m_ended; }
    // Adds what a wait for this encoder blocks on (POSIX: file descriptors of
    // its output pipe and its end; Windows: its process handle). Output that
    // nobody follows (no onOutput) is left out while it only trickles: lame
    // redraws its progress a dozen times for even a short file, and a wake for
    // each costs more than the file's own bookkeeping. It is still read at
    // every wake, and a pipe that came back full is waited on again.
    EncoderHeard WaitHandles(std::vector<std::intptr_t>& handles) const;

    // Hands what the child has written to onOutput, waiting at most
    // `milliseconds` for the first byte. Should onOutput throw, the exception
    // leaves here and the child is stopped when this object goes.
    void Pump(int milliseconds);

    // True once the child has ended; it is reaped then and its last output read.
    bool Poll();

    // Asks the child to end now; Poll kills it once the grace has passed.
    void RequestStop(int graceMilliseconds = kStopGraceMilliseconds);

    // Complete once Poll() returned true, or at once when !Started().
    const EncoderOutcome& Outcome() const { return m_outcome; }

    // The share of its file the encoder has reported done (0 to 1), read from
    // its progress display as the output is pumped; none before its first report.
    std::optional<double> EncodedShare() const;
    // When the output was last pumped, and whether that pump found the pipe
    // busy (at least a pipe buffer's worth): whoever reads between the run's
    // own looks (a box is up) decides by these when to read again.
    std::chrono::steady_clock::time_point LastPump() const { return m_lastPump; }
    bool OutputBusy() const { return m_outputBusy; }

private:
    void Deliver(std::string_view chunk);

    std::unique_ptr<process_detail::ChildProcess> m_child;
    std::function<void(std::string_view)> m_onOutput;
    EncoderOutcome m_outcome;
    // The output as a console shows it, for its last line: lame draws its
    // progress display with carriage returns and cursor moves.
    ConsoleScreen m_screen{kScreenLines};
    LameProgressReader m_progress;
    std::chrono::steady_clock::time_point m_lastPump = std::chrono::steady_clock::now();
    bool m_ended = false;
    bool m_outputBusy = false; // the last Pump found at least a pipe buffer's worth
    bool m_stopRequested = false;
    bool m_killed = false;
    std::chrono::steady_clock::time_point m_killAt;
};

struct EncoderProcessOptions {
    // Off: the child's standard output is the null device. On: it joins the
    // standard error, which is handed to OnOutput either way.
    bool CaptureOutput = false;
    std::function<void(std::string_view chunk)> OnOutput;
    // Called repeatedly while the child runs (at least every PollMilliseconds),
    // so a window can keep itself painted. It must not start another run.
    std::function<void()> WhileWaiting;
    // Asked while the child runs: true stops it (terminate, then kill after
    // the grace); the outcome then says Stopped.
    std::function<bool()> StopWhen;
    int PollMilliseconds = 20;
};

// How long a wait for several encoders lasts at most where the end of one
// cannot be waited for (see WaitForEncoders).
inline constexpr int kShortWaitMilliseconds = 10;
// How long at most where the output of one is not waited for: its pipe holds
// 64 KiB, which lame's progress display does not fill in minutes.
inline constexpr int kOutputLookMilliseconds = 250;

// What a wait for several encoders blocks on, and for how long at most.
struct EncoderWaitPlan {
    bool AnyEnded = false; // one has ended already: no wait at all
    std::vector<std::intptr_t> Handles;
    int Milliseconds = -1; // -1: no limit
};

// The handles of the encoders (and `alsoWakeOn`, handles of other work the
// waiter follows) and the time-out to use: `milliseconds`, cut to
// kShortWaitMilliseconds where an end has no handle to wait on and to
// kOutputLookMilliseconds where an output is not waited on. Every wait for
// encoders (the plain one below, a window's) follows this plan.
EncoderWaitPlan PlanEncoderWait(const std::vector<EncoderProcess*>& encoders, int milliseconds,
                                const std::vector<std::intptr_t>& alsoWakeOn = {});

// Blocks until one of the encoders has output to pump or has ended, or until
// `milliseconds` have passed (-1: no limit), without looking at any of them
// in between: on POSIX one poll(2) over their output pipes and pidfds. Where
// an end has no handle to wait on (a kernel without pidfd; on Windows while
// an output pipe is open) a wait lasts at most kShortWaitMilliseconds; where
// an output is not waited on (see EncoderProcess::WaitHandles), at most
// kOutputLookMilliseconds.
// Returns at once when one of them has already ended, and wakes as well when
// one of `alsoWakeOn` is ready.
void WaitForEncoders(const std::vector<EncoderProcess*>& encoders, int milliseconds,
                     const std::vector<std::intptr_t>& alsoWakeOn = {});

// Starts the encoder and waits for it to end. Should a callback throw, the
// child is stopped and reaped before the exception leaves.
// On Windows the encoder never gets a console window: captured output is
// shown by our own window, uncaptured output goes nowhere.
EncoderOutcome RunEncoderProcess(const std::vector<std::string>& arguments,
                                 const EncoderProcessOptions& options = {});

} // namespace vellomar
