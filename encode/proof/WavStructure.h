#pragma once

// Our own reading of a RIFF or RF64 WAVE file's chunk structure: where its
// audio lies, how many bytes its header claims and how many the file holds.
// It walks the chunks and reads the format description; the samples
// themselves are left to libsndfile. A field that can be worked out (the
// frame size of PCM) is worked out, not taken from the header.

#include <cstdint>
#include <optional>
#include <string>

namespace vellomar {

class BufferedFile;

struct WavFormat {
    std::uint16_t Tag = 0; // the format tag; an extensible file's sub-format
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    // Bytes of one block and the frames it holds: one frame for PCM, float,
    // A-law and mu-law (the block worked out from channels and sample size),
    // many for compressed formats (0 frames where the format does not say).
    std::uint32_t BlockBytes = 0;
    std::uint32_t FramesPerBlock = 0;
    std::uint32_t BytesPerSecond = 0; // as the header says; only for showing a length

    bool IsPcmLike() const;
    // Seconds that `bytes` of this format's data hold.
    double SecondsOf(std::uint64_t bytes) const;
    // Whole frames in `bytes` of data, or nothing where the format does not tell.
    std::optional<std::int64_t> FramesIn(std::uint64_t bytes) const;
};

struct WavStructure {
    bool IsRiffWave = false; // RIFF or RF64 with a WAVE form: otherwise not read here
    std::string Refusal;     // why the structure is not taken, when it is not
    WavFormat Format;
    // The data size the header claims; nothing where the writer left it
    // unwritten (0, 0xFFFFFFFF, an RF64 size of 0): the audio then runs to
    // the end of the file.
    std::optional<std::uint64_t> ClaimedDataBytes;
    std::uint64_t HeldDataBytes = 0; // what the file holds of it
    bool OnlyAudioChunks = false;    // no chunk but audio, its description and padding

    bool Taken() const { return IsRiffWave && Refusal.empty(); }
    // The header's claim and the file's bytes differ by a frame (a block) or more.
    bool ClaimDisagrees() const;
};

// path: UTF-8.
WavStructure ReadWavStructure(const std::string& path);
// The same from a file already open, which a caller reads on afterwards.
WavStructure ReadWavStructure(BufferedFile& file);

// A RIFF/WAVE file of nothing but audio, its description and padding, every
// chunk whole: no tag chunk (LIST, id3) anywhere. False when in doubt.
bool WavHoldsOnlyAudio(const std::string& path);

} // namespace vellomar
