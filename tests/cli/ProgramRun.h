#pragma once

// Runs the built program as a user or a script would: its standard output
// and error read apart (or both from a terminal), its environment without a
// display, its exit status. The test can signal it while it runs.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vellomar::testing {

struct ProgramResult {
    bool Exited = false; // ended by itself within the time limit
    int Status = -1;     // its exit status when Exited
    std::string Out;
    std::string Err; // empty when run on a terminal: both streams went there
};

struct ProgramRunOptions {
    // Added to the environment, which has no DISPLAY, WAYLAND_DISPLAY or
    // QT_QPA_PLATFORM, and whose Qt plugins cannot be found.
    std::vector<std::string> Environment;
    std::vector<std::string> Unset; // further names taken out of the environment
    bool Terminal = false;          // on a pseudo-terminal rather than pipes
    bool OwnProcessGroup = false;   // as a shell starts a job: a terminal's Ctrl+C reaches the whole group
    bool IgnoreHangUp = false;      // started as nohup starts it
    std::chrono::seconds Limit{120};
    // Called every few milliseconds while the program runs, with its id;
    // the output so far is in the result.
    std::function<void(pid_t, const ProgramResult&)> WhileRunning;
};

// The built program, and the fake encoder beside it.
std::string ProgramUnderTest();
std::string FakeEncoder();

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const ProgramRunOptions& options = {});

// The ids of the processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent);

// Whether a process of this id still exists (a zombie counts).
bool ProcessExists(pid_t pid);

} // namespace vellomar::testing
