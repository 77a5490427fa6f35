#pragma once

// A recording as the proof reads it before it lets the WAV go: its chunk
// structure is checked against the file's size, libsndfile's reading
// against ours, and every sample is read once, for its true length and its
// loudness envelope. A header that claims too little or too much, or that
// the two readers take differently, leaves the length unknown, with why.

#include "LoudnessEnvelope.h"
#include "WavStructure.h"

#include <cstdint>
#include <string>

namespace vellomar {

struct RecordingLength {
    bool Known = false;
    std::int64_t Frames = 0; // one sample of every channel
    int SampleRate = 0;
    std::string Error; // why the length is not known: the reason the recording is kept
    LoudnessEnvelope Envelope;
    // Read by the same library, through the same path, as lame reads it: a
    // WAV. Other formats (an Opus file) libsndfile may decode at another
    // level than lame's own reading, so only their envelope's shape counts.
    bool LevelComparable = false;

    double Seconds() const;
};

// path: UTF-8. A RIFF or RF64 WAVE file must satisfy both readers; any
// other format libsndfile reads is taken from libsndfile alone. The length
// is what reading to the end gives, never a header's figure.
RecordingLength LengthOfRecording(const std::string& path);

} // namespace vellomar
