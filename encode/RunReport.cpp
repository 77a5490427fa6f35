/*
 * Words the sentences that tell why an encoder pass failed and how a run ended.
 * EncoderFailureReason turns one outcome into a reason and leaves processes that did not exit
 * normally to EndedBy. The tally pairs failed WAVs with reasons: FailureDetails lists these, while
 * FailureNotice puts the same tally into counts.
 */
#include "RunReport.h"

#include <cstdio>

#ifndef _WIN32
#include <cstring>
#endif

namespace vellomar {
namespace {

std::string Files(int count) {
    return std::to_string(count) + (count == 1 ? " WAV file" : " WAV files");
}

std::string HasHave(int count) {
    return count == 1 ? " has been " : " have been ";
}

std::string EndedBy(const EncoderOutcome& outcome) {
    if (outcome.Signal > 0) {
        std::string text = "the encoder was ended by signal " + std::to_string(outcome.Signal);
#ifndef _WIN32
        if (const char* name = ::strsignal(outcome.Signal))
            text += std::string(" (") + name + ")";
#endif
        return text;
    }
    // The cast shows a negative code as its 32-bit pattern: -1 gives 0xFFFFFFFF.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(outcome.ExitCode));
    return std::string("the encoder ended abnormally (code ") + code + ")";
}

} // namespace

std::string NameUsedReason(const std::string& earlierWav) {
    return "its MP3 name is already used by " + earlierWav;
}

std::string EncoderFailureReason(const EncoderOutcome& outcome) {
    if (!outcome.Started)
        return outcome.StartError;
    // Tested before the exit state, so that an encoder ended on request is not reported as a
    // crash.
    if (outcome.Stopped)
        return "the encoder was stopped";
    if (outcome.ExitedNormally) {
        if (outcome.ExitCode == 0)
            return kNoMp3Reason;
        if (!outcome.LastLine.empty())
            return outcome.LastLine;
        return "the encoder ended with exit status " + std::to_string(outcome.ExitCode);
    }
    // What a crashed encoder shows last is its progress display, no reason.
    return EndedBy(outcome);
}

std::string FailureNotice(const RunTally& tally) {
    const int failed = static_cast<int>(tally.Failed.size());
    // The noun follows the total, not the failures: 1 failure in 3 passes reads "The encoding of 1
    // of 3 WAV files did not succeed!"
    return "The encoding of " + std::to_string(failed) + " of " + Files(tally.Passes) +
           " did not succeed!\n" + Files(tally.Encoded) + HasHave(tally.Encoded) + "encoded, " +
           Files(tally.Deleted) + HasHave(tally.Deleted) + "deleted and " + Files(tally.Kept) +
           HasHave(tally.Kept) + "kept.";
}

std::string FailureDetails(const RunTally& tally) {
    std::string details;
    for (const FailedFile& file : tally.Failed) {
        if (!details.empty())
            details += '\n';
        details += file.WavPath + ": " + file.Reason;
    }
    return details;
}

} // namespace vellomar
