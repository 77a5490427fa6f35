#pragma once

// The verdict on one pass's MP3: whether the encoder that wrote it ended by
// itself with success and left a file that begins like an MP3 and decodes
// to the whole length of its recording. Runs off the window's thread.

#include "EncoderProcess.h"
#include "RunQueue.h"

#include <string>

namespace vellomar {

struct PassResult {
    bool Encoded = false;
    bool AlreadyEncoded = false;   // skipped: its MP3 was there, whole, before the run
    bool Stopped = false;          // the encoder was stopped on request; the file stays queued
    bool LeftToAnotherRun = false; // refused: another live run holds its MP3 name
    std::string Reason;            // why not, when not encoded
};

// What a pass whose encoder has ended comes to, judged on what it wrote
// (pass.WritePath). An encoder that ended by itself with success before a
// stop reached it is judged like any other. A genre text the encoder may
// have bent is set again first, so the proof judges the file as it stays.
PassResult JudgeMp3(EncoderOutcome outcome, const EncoderPass& pass, const std::string& genreText);

// An MP3 already at the pass's path that the proof takes for this very recording.
bool AlreadyEncoded(const EncoderPass& pass);

// The signals a terminal, a logout or a service manager send to end a program.
bool EndedByStopSignal(const EncoderOutcome& outcome);

} // namespace vellomar
