#pragma once

// How long the recording in an audio file is, judged by what the file holds
// rather than what its header claims: a WAV whose header claims too little
// would otherwise pass for a short recording, and its encoder would stop early
// without an error.

#include <cstdint>
#include <string>

namespace vellomar {

struct RecordingLength {
    bool Known = false;
    std::int64_t Frames = 0; // one sample of every channel
    int SampleRate = 0;
    std::string Error; // why the length is not known

    double Seconds() const;
};

// path: UTF-8. RIFF/WAVE with PCM, float, A-law or mu-law data is read here;
// every other format (and WAV variants not taken here) through libsndfile.
RecordingLength LengthOfRecording(const std::string& path);

// A RIFF/WAVE file of nothing but audio, its description and padding, every
// chunk whole: no tag chunk (LIST, id3) anywhere. False when in doubt.
bool WavHoldsOnlyAudio(const std::string& path);

} // namespace vellomar
