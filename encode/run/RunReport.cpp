/*
 * Words an encoder's outcome as one reason, and a run's tally as the closing notice with its
 * details. The first check that applies picks the reason, so their order matters. Notice and
 * details both read the tally's failed list and leave it unchanged.
 */
#include "RunReport.h"

#include <cstdio>

#ifndef _WIN32
#include <cstring>
#endif

namespace vellomar {
namespace {

std::string EndedBy(const EncoderOutcome& outcome) {
    if (outcome.Signal > 0) {
        const char* name = nullptr;
#ifndef _WIN32
        name = ::strsignal(outcome.Signal);
#endif
        return SignalReason(outcome.Signal, name);
    }
    char code[16];
    // The cast prints a negative code as its 32-bit pattern: -1 becomes 0xFFFFFFFF, ten characters
    // plus the terminator.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(outcome.ExitCode));
    return AbnormalEndReason(code);
}

} // namespace

std::string EncoderFailureReason(const EncoderOutcome& outcome) {
    if (!outcome.Started)
        return outcome.StartError;
    // Tested before the exit status, so a stopped encoder's exit code or last output is not given
    // as the reason.
    if (outcome.Stopped)
        return Tr(kStoppedReason);
    if (outcome.ExitedNormally) {
        if (outcome.ExitCode == 0)
            return Tr(kNoMp3Reason);
        if (!outcome.TellingLine.empty())
            return outcome.TellingLine;
        if (!outcome.LastLine.empty())
            return outcome.LastLine;
        return ExitStatusReason(outcome.ExitCode);
    }
    // What a crashed encoder shows last is its progress display, no reason.
    return EndedBy(outcome);
}

int RunTally::EncodingFailures() const {
    int count = 0;
    // The || binds before ?:, so an entry with either flag adds 0; a failed file with one Repeat
    // entry counts once.
    for (const FailedFile& file : Failed)
        count += file.Encoded || file.Repeat ? 0 : 1;
    return count;
}

std::string FailureNotice(const RunTally& tally) {
    int notDeleted = 0;
    for (const FailedFile& file : tally.Failed)
        notDeleted += file.NotDeleted ? 1 : 0;
    std::string notice = FailureCountsNotice(tally.EncodingFailures(), notDeleted, tally.Passes,
                                             tally.Encoded, tally.Deleted, tally.Kept, tally.AllWav);
    if (tally.AlreadyEncoded > 0)
        notice.append("\n").append(AlreadyEncodedNotice(tally.AlreadyEncoded, tally.AllWav));
    return notice;
}

std::string FailureDetails(const RunTally& tally) {
    std::string details;
    for (const FailedFile& file : tally.Failed) {
        // The break goes between entries, so the text has none at its end.
        if (!details.empty())
            details += '\n';
        details += FailedFileLine(file.WavPath, file.Reason);
    }
    return details;
}

} // namespace vellomar
