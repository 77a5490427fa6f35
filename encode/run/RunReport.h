#pragma once

// What the closing notice of a batch run says when not every file went
// through: how many files were encoded, deleted and kept, and for each
// failed file why.

#include "EncodeMessages.h"
#include "EncoderProcess.h"

#include <string>
#include <vector>

namespace vellomar {

// Why an encoder run that did not succeed failed: why it could not be
// started; for a failure exit the output line naming the problem, else its
// last line, else the exit status; for a crash the signal.
std::string EncoderFailureReason(const EncoderOutcome& outcome);

// A file the closing notice names: one that did not go through, or one that
// went through but whose WAV could not be deleted or whose cover was left out.
struct FailedFile {
    std::string WavPath;
    std::string Reason;
    // Not a failure of its encoding: its WAV could not be deleted, or its cover was left out.
    bool Encoded = false;
    bool NotDeleted = false; // its MP3 is whole and its WAV could not be deleted
    bool Repeat = false;     // a further queue entry of a file already counted
};

struct RunTally {
    int Passes = 0; // files, however often each was queued
    int Encoded = 0;
    int Deleted = 0;
    int Kept = 0;                   // WAVs of the run still there at its end
    int AlreadyEncoded = 0;         // skipped, their MP3 already whole
    std::vector<FailedFile> Failed; // in queue order
    bool AllWav = true;             // every source of the run is a WAV file

    int EncodingFailures() const;
};

std::string FailureNotice(const RunTally& tally);
// One line per failed file: its name and its reason.
std::string FailureDetails(const RunTally& tally);

} // namespace vellomar
