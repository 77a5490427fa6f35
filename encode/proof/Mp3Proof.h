#pragma once

// The proof the batch run asks for before it deletes a recording: the MP3
// decodes to its end and is as long as the recording it was made from. An
// encoder that exits 0 after encoding only what a WAV header claimed fails it.

#include "RecordingLength.h"

#include <string>

namespace vellomar {

struct Mp3Proof {
    bool Whole = false;
    std::string Reason; // when not Whole
};

// Decodes the MP3 (UTF-8 path) to its end with libmpg123 and compares its
// length in seconds with the recording's.
Mp3Proof ProveMp3(const std::string& mp3Path, const RecordingLength& recording);

} // namespace vellomar
