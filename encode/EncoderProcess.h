#pragma once

// Starts the encoder from an argument list and waits for it to end. The
// program is started directly (never through a shell), inherits no
// descriptor of ours beyond the three standard ones, runs at normal priority
// with our environment and current folder, and is fully reaped afterwards.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

struct EncoderOutcome {
    bool Started = false;        // the program could be started at all
    bool ExitedNormally = false; // it ended by itself, not by a signal or crash
    int ExitCode = -1;           // valid when ExitedNormally
    std::string StartError;      // readable reason when !Started

    bool Succeeded() const { return Started && ExitedNormally && ExitCode == 0; }
};

struct EncoderProcessOptions {
    // Off: the child's standard input, output and error are the null device.
    // On: input is the null device, output and error are handed to OnOutput
    // as they arrive.
    bool CaptureOutput = false;
    std::function<void(std::string_view chunk)> OnOutput;
    // Called repeatedly while the child runs (at least every PollMilliseconds),
    // so a window can keep itself painted. It must not start another run.
    std::function<void()> WhileWaiting;
    int PollMilliseconds = 20;
};

// arguments[0] is the program path, used as given (no search along PATH);
// each further entry is one argument as is. A program that cannot be started
// (missing, not executable, not a program) gives Started == false with a
// readable StartError, never a run with an exit code. Should a callback throw,
// the child is still waited for before the exception leaves.
// On Windows the encoder never gets a console window: captured output is
// shown by our own window, uncaptured output goes nowhere.
EncoderOutcome RunEncoderProcess(const std::vector<std::string>& arguments,
                                 const EncoderProcessOptions& options = {});

} // namespace vellomar
