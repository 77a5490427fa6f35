#pragma once

// A coarse loudness envelope of a sound, and how closely one envelope
// follows another: enough to tell an MP3 of the recording from an MP3 of
// other sound, silence from sound, or a recording with a stretch missing,
// while the encoder's filters, resampling and quantisation pass.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellomar {

class LoudnessEnvelope {
public:
    // Hops of 5 ms; their bounds are whole samples at any rate, without drift.
    static constexpr int kHopsPerSecond = 200;

    // Begins a stretch at this rate (a new stream, or a rate change within one).
    void SetRate(int sampleRate);
    // Interleaved samples of full scale 1.0, mixed to one channel.
    void AddFloat(const float* samples, std::size_t frames, int channels);
    // Interleaved 16-bit samples, mixed to one channel.
    void Add16(const std::int16_t* samples, std::size_t frames, int channels);
    // One channel of 16-bit samples.
    void AddMono16(const std::int16_t* samples, std::size_t count) { Add16(samples, count, 1); }
    // Closes the last hop, however short.
    void Finish();

    // The mean square of each hop.
    const std::vector<float>& Hops() const { return m_hops; }

private:
    template <typename SquareOf> void Take(std::size_t count, SquareOf squareOf);
    void CloseHop();

    std::vector<float> m_hops;
    int m_rate = 0;
    std::int64_t m_hopInStretch = 0; // hops since SetRate
    std::int64_t m_hopLength = 0;    // samples of the hop being filled
    std::int64_t m_inHop = 0;
    double m_sum = 0.0;
};

struct EnvelopeMatch {
    // Blocks (20 ms) whose level the copy misses, as a share of the blocks
    // where either has sound; 0 when both are silent throughout.
    double MismatchShare = 0.0;
    double GainDb = 0.0; // the copy's level against the original's, over blocks with sound
    int OffsetHops = 0;  // how far the copy runs late
    int Blocks = 0;      // blocks compared
};

// A block whose level lies this far outside its original's (after the
// overall gain) is missed. Measured over every encoder mode the settings
// page sets: an MP3 of the recording missed at most 3.3 % of its blocks by
// this much, one of other speech or sound at least 19.9 %.
inline constexpr double kMissedBlockDb = 6.0;

// The best alignment of `copy` against `original` within -2 .. longestDelayHops hops.
EnvelopeMatch MatchEnvelopes(const LoudnessEnvelope& original, const LoudnessEnvelope& copy,
                             int longestDelayHops, double missedBlockDb = kMissedBlockDb);

} // namespace vellomar
