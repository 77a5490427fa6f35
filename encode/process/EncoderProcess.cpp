/*
 * Runs one encoder child through a ChildProcess and keeps what its output shows. The constructor
 * starts the child; the owner then alternates Pump, which reads the pipe, with Poll, which reaps
 * the child and completes the outcome. Both pass chunks through Deliver to the screen, the
 * progress reader and the owner's callback. RequestStop sets a deadline that a later Poll
 * enforces, so a stop needs continued polling. PlanEncoderWait turns the state of several encoders
 * into one blocking wait, and RunEncoderProcess is the simple loop for a single one.
 */
#include "EncoderProcessShared.h"
#include "LameProgress.h"

#include <algorithm>
#include <thread>

// The platform halves live in EncoderProcessPosix.cpp and EncoderProcessWin.cpp.

namespace vellomar {
namespace process_detail {
namespace {

bool HasZeroByte(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument.find('\0') != std::string::npos; });
}

} // namespace

// An empty result means the start may be tried; the constructor uses it as that test.
std::string UnstartableReason(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty())
        return Tr(kNoProgramError);
    // exec would cut such an argument short without a word.
    if (HasZeroByte(arguments))
        return CannotStart(arguments[0], Tr(kZeroByteReason));
    return {};
}

} // namespace process_detail

EncoderProcess::EncoderProcess(const std::vector<std::string>& arguments, bool captureOutput,
                               std::function<void(std::string_view)> onOutput)
    : m_child(std::make_unique<process_detail::ChildProcess>()), m_onOutput(std::move(onOutput)) {
    m_outcome.StartError = process_detail::UnstartableReason(arguments);
    if (m_outcome.StartError.empty())
        m_outcome.Started = m_child->Start(arguments, captureOutput, m_outcome.StartError);
    // A child that never started counts as ended, so Poll, RequestStop and the destructor return
    // before touching it.
    m_ended = !m_outcome.Started;
}

EncoderProcess::~EncoderProcess() {
    if (m_ended)
        return;
    // Nobody reads any more: a child writing to the pipe gets an error at once.
    m_child->ClosePipe();
    m_child->Terminate();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMilliseconds);
    EncoderOutcome ignored;
    // The destructor may block for about the grace period, and after Kill until the child is
    // reaped.
    while (!m_child->Reap(false, ignored)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            m_child->Kill();
            m_child->Reap(true, ignored);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// At least this much in one look: the writer may be waiting on a full pipe.
constexpr std::size_t kBusyOutputBytes = 4096;

// The callback comes last: if it throws, the screen and the progress reader already have the
// chunk.
void EncoderProcess::Deliver(std::string_view chunk) {
    m_screen.Feed(chunk);
    m_progress.Feed(chunk);
    if (m_onOutput)
        m_onOutput(chunk);
}

void EncoderProcess::Pump(int milliseconds) {
    if (!m_outcome.Started)
        return;
    std::size_t delivered = 0;
    m_child->Read(std::max(0, milliseconds), [this, &delivered](std::string_view chunk) {
        delivered += chunk.size();
        Deliver(chunk);
    });
    // Summed over all chunks of this pump: 4096 bytes count as busy, 4095 do not. WaitHandles then
    // includes the pipe even without a callback.
    m_outputBusy = delivered >= kBusyOutputBytes;
    m_lastPump = std::chrono::steady_clock::now();
}

std::optional<double> EncoderProcess::EncodedShare() const {
    if (const std::optional<LameProgress>& latest = m_progress.Latest())
        return latest->Share();
    return std::nullopt;
}

bool EncoderProcess::Poll() {
    if (m_ended)
        return true;
    // m_killed limits this to one Kill, however many polls pass before the child can be reaped.
    if (m_stopRequested && !m_killed && std::chrono::steady_clock::now() >= m_killAt) {
        m_child->Kill();
        m_killed = true;
    }
    if (!m_child->Reap(false, m_outcome))
        return false;
    // Set before the last read, so if onOutput throws there, the destructor does not try to stop a
    // child already reaped.
    m_ended = true;
    // What the child wrote just before it ended. A descendant of the encoder
    // may still hold the pipe open; we take what is there and do not wait.
    m_child->Read(0, [this](std::string_view chunk) { Deliver(chunk); });
    m_child->ClosePipe();
    // Both lines are taken after the final read, as the last chunk often holds the error message.
    m_outcome.LastLine = m_screen.LastNonEmptyLine();
    m_outcome.TellingLine = TellingLine(m_screen.Lines());
    m_outcome.Stopped = m_stopRequested;
    return true;
}

// A repeated request changes nothing, so the first deadline stands. A grace of 0 or less lets the
// next Poll kill.
void EncoderProcess::RequestStop(int graceMilliseconds) {
    if (m_ended || m_stopRequested)
        return;
    m_stopRequested = true;
    m_killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, graceMilliseconds));
    m_child->Terminate();
}

EncoderHeard EncoderProcess::WaitHandles(std::vector<std::intptr_t>& handles) const {
    if (m_ended)
        return EncoderHeard::Fully;
    const bool watchOutput = m_onOutput || m_outputBusy;
    if (!m_child->AddWaitHandles(handles, watchOutput))
        return EncoderHeard::NotAll;
    // With the pipe closed there is no output to miss, so the end alone is enough for Fully.
    return watchOutput || !m_child->OutputOpen() ? EncoderHeard::Fully : EncoderHeard::EndOnly;
}

EncoderWaitPlan PlanEncoderWait(const std::vector<EncoderProcess*>& encoders, int milliseconds,
                                const std::vector<std::intptr_t>& alsoWakeOn) {
    EncoderWaitPlan plan;
    plan.Milliseconds = milliseconds;
    plan.Handles = alsoWakeOn;
    // A negative time means no limit, so any limit replaces it: -1 becomes 250 for EndOnly, then
    // 10 if another encoder gives NotAll, while 5 stays 5.
    const auto atMost = [&plan](int limit) {
        if (plan.Milliseconds < 0 || plan.Milliseconds > limit)
            plan.Milliseconds = limit;
    };
    for (const EncoderProcess* encoder : encoders) {
        if (encoder->Ended()) {
            // Drops the handles gathered so far and resets the time to -1, so callers must check
            // AnyEnded before waiting.
            plan = EncoderWaitPlan{};
            plan.AnyEnded = true;
            return plan;
        }
        switch (encoder->WaitHandles(plan.Handles)) {
        case EncoderHeard::Fully:
            break;
        case EncoderHeard::EndOnly:
            atMost(kOutputLookMilliseconds);
            break;
        case EncoderHeard::NotAll:
            atMost(kShortWaitMilliseconds);
            break;
        }
    }
    return plan;
}

void WaitForEncoders(const std::vector<EncoderProcess*>& encoders, int milliseconds,
                     const std::vector<std::intptr_t>& alsoWakeOn) {
    const EncoderWaitPlan plan = PlanEncoderWait(encoders, milliseconds, alsoWakeOn);
    if (!plan.AnyEnded)
        process_detail::WaitForHandles(plan.Handles, plan.Milliseconds);
}

EncoderOutcome RunEncoderProcess(const std::vector<std::string>& arguments,
                                 const EncoderProcessOptions& options) {
    EncoderProcess process(arguments, options.CaptureOutput, options.OnOutput);
    // At least 1, since a pump with 0 would not wait and the loop would spin.
    const int pollMilliseconds = std::max(1, options.PollMilliseconds);
    while (!process.Poll()) {
        process.Pump(pollMilliseconds);
        // Polling again after the pump keeps the callbacks below from running once the child has
        // ended.
        if (process.Poll())
            break;
        if (options.WhileWaiting)
            options.WhileWaiting();
        if (options.StopWhen && options.StopWhen())
            process.RequestStop();
    }
    return process.Outcome();
}

} // namespace vellomar
