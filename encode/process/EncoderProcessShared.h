#pragma once

// What the POSIX and the Windows process layers both need: the checks made
// before any attempt to start and the one child process each platform file
// implements. The wording of a start failure is in EncodeMessages.h.

#include "EncodeMessages.h"
#include "EncoderProcess.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar::process_detail {

// Why no program can be started from these arguments at all, or "" when one can.
std::string UnstartableReason(const std::vector<std::string>& arguments);

// The platform's handles of one child: its process and the read end of the
// pipe carrying its standard error (and standard output when captured).
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess(); // closes what is open; never waits (the owner reaps)
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the child; on failure returns false with startError set.
    bool Start(const std::vector<std::string>& arguments, bool captureOutput, std::string& startError);

    // Waits at most `milliseconds` for output, then hands everything ready to
    // deliver. Once the pipe is at its end (or closed) it only sleeps.
    void Read(int milliseconds, const std::function<void(std::string_view)>& deliver);
    void ClosePipe();

    // True once the child has ended (blocking: waits for it); fills the exit
    // fields of outcome.
    bool Reap(bool block, EncoderOutcome& outcome);

    void Terminate(); // asks it to end
    void Kill();      // ends it

    // Adds what a waiter can block on for this child: POSIX the output pipe
    // while open (when `withOutput`) and a pidfd for its end; Windows the
    // process handle. False when something it would need to hear about has no
    // handle (no pidfd on an old kernel, an open pipe on Windows): the waiter
    // then keeps its waits short.
    bool AddWaitHandles(std::vector<std::intptr_t>& handles, bool withOutput) const;
    bool OutputOpen() const;

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

// Blocks until one of the handles is ready or `milliseconds` have passed (-1: no limit).
void WaitForHandles(const std::vector<std::intptr_t>& handles, int milliseconds);

} // namespace vellomar::process_detail
