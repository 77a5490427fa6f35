#pragma once

// What both fake encoders (POSIX and Windows) write for a WAV: silent
// MPEG-1 layer III frames as long as the WAV's header claims. Standard
// library only; each fake opens the WAV its own system's way.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace fake_lame {

inline std::uint32_t Le(const unsigned char* b, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

struct WavClaim {
    std::uint64_t Frames = 0;
    std::uint32_t SampleRate = 0;
};

// What a WAV header claims, as lame takes it: the data chunk's size in blocks.
// Closes `file`.
inline bool ReadWavClaim(std::FILE* file, WavClaim& claim) {
    if (file == nullptr)
        return false;
    unsigned char riff[12];
    bool wave = std::fread(riff, 1, 12, file) == 12 && std::memcmp(riff, "RIFF", 4) == 0 &&
                std::memcmp(riff + 8, "WAVE", 4) == 0;
    std::uint32_t blockAlign = 0;
    unsigned char chunk[8];
    while (wave && std::fread(chunk, 1, 8, file) == 8) {
        const std::uint32_t size = Le(chunk + 4, 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            claim.Frames = blockAlign > 0 ? size / blockAlign : 0;
            std::fclose(file);
            return blockAlign > 0 && claim.SampleRate > 0;
        }
        long skip = static_cast<long>(size + (size & 1));
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char format[16];
            wave = std::fread(format, 1, 16, file) == 16;
            claim.SampleRate = Le(format + 4, 4);
            blockAlign = Le(format + 12, 2);
            skip -= 16;
        }
        wave = wave && std::fseek(file, skip, SEEK_CUR) == 0;
    }
    std::fclose(file);
    return false;
}

// Silent MPEG-1 layer III frames (joint stereo, 128 kbit/s): header, zero
// side information, zero main data. Enough of them to cover `seconds` plus
// lame's encoder and decoder delay, as lame without a LAME tag writes.
inline std::string SilentMp3(double seconds, std::uint32_t sourceRate) {
    struct Rate {
        std::uint32_t Hertz;
        unsigned char Index;
    };
    const Rate rates[] = {{44100, 0}, {48000, 1}, {32000, 2}};
    Rate rate = rates[0];
    for (const Rate& candidate : rates)
        if (candidate.Hertz == sourceRate)
            rate = candidate;
    const std::size_t frameBytes = 144 * 128000 / rate.Hertz;
    const double samples = seconds * rate.Hertz + 576 + 529;
    const auto frames = static_cast<std::size_t>(std::ceil(samples / 1152));
    std::string frame(frameBytes, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = static_cast<char>(0x90 | rate.Index << 2);
    frame[3] = '\x64';
    std::string mp3;
    mp3.reserve(frames * frameBytes);
    for (std::size_t i = 0; i < frames; ++i)
        mp3 += frame;
    return mp3;
}

// The MP3 for the WAV open in `wav` (closed here), half as long when `half`;
// one frame, the delay alone, when it cannot be read.
inline std::string FakeMp3For(std::FILE* wav, bool half) {
    WavClaim claim;
    if (!ReadWavClaim(wav, claim))
        return SilentMp3(0.0, 0);
    const double seconds = static_cast<double>(claim.Frames) / claim.SampleRate;
    return SilentMp3(half ? seconds / 2 : seconds, claim.SampleRate);
}

} // namespace fake_lame
