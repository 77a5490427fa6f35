/*
 * Builds 16-bit PCM WAV files in memory, header first and samples after, then replaces the target
 * file with the finished bytes. The tone, level and silence writers share one routine and differ
 * only in the frequency and amplitude they pass. The syllable writer first synthesizes a mono
 * track from its seed, then lays out a stereo header of its own and doubles each sample. The
 * folder of the path must already exist, as opening the stream creates none.
 */
#include "WavWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace vellomar::testing {
namespace {

// Low byte first whatever the host's byte order: 44100 (0xAC44) in two bytes becomes 44 AC.
void PutLE(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::string& path, double seconds, int sampleRate, int channels, double frequency,
              double amplitude) {
    // A fraction of a frame is dropped. 0.1 s at 8000 Hz in mono gives 800 frames and 1600 data
    // bytes.
    const auto frames = static_cast<std::uint32_t>(seconds * sampleRate);
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes.
    PutLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // SetWavDataSize relies on this 16-byte chunk: it puts the data size at 12 + 8 + 16 + 4 = 40.
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, static_cast<std::uint32_t>(channels), 2);
    PutLE(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
    PutLE(out, static_cast<std::uint32_t>(channels * 2), 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const auto sample =
            static_cast<std::int16_t>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * t));
        for (int c = 0; c < channels; ++c)
            PutLE(out, static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace

bool WriteToneWav(const std::string& path, double seconds, int sampleRate, int channels, double frequency) {
    return WriteWav(path, seconds, sampleRate, channels, frequency, 8000.0);
}

bool WriteSyllablesWav(const std::string& path, double seconds, unsigned seed, double level, int sampleRate) {
    // A generator of our own: the same syllables on every platform.
    std::uint32_t state = seed * 2654435761u + 1u;
    // Both ends are included. Each call advances the state, so reordering the draws changes the
    // sound of every seed.
    const auto draw = [&state](int lowest, int highest) {
        state = state * 1664525u + 1013904223u;
        return lowest + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(highest - lowest + 1));
    };
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> mono(frames, 0.0);
    for (std::size_t at = 0; at < frames;) {
        const auto length = static_cast<std::size_t>(draw(80, 250) * sampleRate / 1000);
        const double pitch = draw(100, 250);
        for (std::size_t i = 0; i < length && at + i < frames; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            // Half a sine period, so a syllable starts at zero and fades out without a click.
            const double swell =
                std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
            double voiced = 0.0;
            for (int harmonic = 1; harmonic <= 5; ++harmonic)
                voiced += std::sin(2.0 * std::numbers::pi * pitch * harmonic * t) / harmonic;
            // The harmonic weights sum to 1 + 1/2 + 1/3 + 1/4 + 1/5, about 2.283, so dividing by
            // 2.3 keeps samples within `level`.
            mono[at + i] = level * swell * voiced / 2.3;
        }
        // The skipped samples stay 0.0 and form the pause.
        at += length + static_cast<std::size_t>(draw(30, 200) * sampleRate / 1000);
    }
    std::vector<char> out;
    const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 2, 2);
    PutLE(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<std::uint32_t>(sampleRate * 4), 4);
    PutLE(out, 4, 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataBytes, 4);
    for (const double value : mono)
        for (int c = 0; c < 2; ++c)
            PutLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(32767.0 * value)), 2);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

bool WriteToneWavAtLevel(const std::string& path, double seconds, double level) {
    // Keep `level` within 1, or samples no longer fit 16 bits.
    return WriteWav(path, seconds, 44100, 2, 1000.0, 32767.0 * level);
}

bool WriteSilentWav(const std::string& path, double seconds, int sampleRate, int channels) {
    // Zero amplitude makes the frequency irrelevant.
    return WriteWav(path, seconds, sampleRate, channels, 440.0, 0.0);
}

} // namespace vellomar::testing
