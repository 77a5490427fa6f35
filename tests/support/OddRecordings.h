#pragma once

// Recordings whose header and contents disagree, or whose layout is unusual,
// as crashed recorders, stalled copies and odd writers leave them: each
// maker writes one kind of file at a path. For the tests of what the proof
// takes as a recording, and of which WAVs a run lets go.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <vector>

namespace vellomar::testing {

inline std::string LeBytes(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    return out;
}

struct RiffChunk {
    std::string Id;
    std::string Body;
    bool Pad = true;             // a pad byte after an odd body
    std::int64_t SizeField = -1; // the size written, when not the body's
};

// A RIFF (or RF64) WAVE file of these chunks; its RIFF size is the file's.
inline bool WriteRiff(const std::string& path, const std::vector<RiffChunk>& chunks,
                      const char* form = "RIFF") {
    std::string body = "WAVE";
    for (const RiffChunk& chunk : chunks) {
        const std::uint64_t size =
            chunk.SizeField >= 0 ? static_cast<std::uint64_t>(chunk.SizeField) : chunk.Body.size();
        body += chunk.Id + LeBytes(size, 4) + chunk.Body;
        if (chunk.Pad && chunk.Body.size() % 2 == 1)
            body.push_back('\0');
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::uint64_t riffSize = std::string(form) == "RF64" ? 0xFFFFFFFF : body.size();
    file << form << LeBytes(riffSize, 4) << body;
    return static_cast<bool>(file);
}

// A fmt chunk's body; blockAlign 0 works it out from channels and sample size.
inline std::string FormatBody(int tag, int channels, int rate, int bits, int blockAlign = 0) {
    if (blockAlign == 0)
        blockAlign = channels * ((bits + 7) / 8);
    return LeBytes(static_cast<std::uint64_t>(tag), 2) + LeBytes(static_cast<std::uint64_t>(channels), 2) +
           LeBytes(static_cast<std::uint64_t>(rate), 4) +
           LeBytes(static_cast<std::uint64_t>(rate * channels * ((bits + 7) / 8)), 4) +
           LeBytes(static_cast<std::uint64_t>(blockAlign), 2) + LeBytes(static_cast<std::uint64_t>(bits), 2);
}

// A 440 Hz tone at about -12 dBFS (its level as a value of full scale 1.0).
inline double ToneAt(std::size_t frame, int rate) {
    return 0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(frame) / rate);
}

inline std::string ToneSamples(double seconds, int rate, int channels, int bits, bool floating = false) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::string out;
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const double value = ToneAt(f, rate);
            if (floating) {
                const float sample = static_cast<float>(value);
                std::uint32_t raw = 0;
                static_assert(sizeof raw == sizeof sample);
                std::memcpy(&raw, &sample, sizeof raw);
                out += LeBytes(raw, 4);
            } else if (bits == 8) {
                out.push_back(static_cast<char>(static_cast<int>(128 + 127 * value)));
            } else {
                out += LeBytes(static_cast<std::uint64_t>(static_cast<std::int16_t>(32767 * value)), 2);
            }
        }
    return out;
}

// A tone written by libsndfile in any format it writes.
inline bool WriteToneWithSndfile(const std::string& path, int format, double seconds, int rate = 22050,
                                 int channels = 1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(ToneAt(f, rate));
    const bool ok = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames)) ==
                    static_cast<sf_count_t>(frames);
    return sf_close(file) == 0 && ok;
}

// Overwrites the size field of the first chunk with this id; false when there is none.
inline bool SetChunkSize(const std::string& path, const char* id, std::uint32_t size) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (std::size_t offset = 12; offset + 8 <= bytes.size();) {
        const auto field = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 4])) |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 5])) << 8 |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 6])) << 16 |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 7])) << 24;
        if (bytes.compare(offset, 4, id) == 0) {
            file.clear();
            file.seekp(static_cast<std::streamoff>(offset + 4));
            file << LeBytes(size, 4);
            return static_cast<bool>(file);
        }
        offset += 8 + field + (field & 1);
    }
    return false;
}

// The size of the first chunk with this id, or 0.
inline std::uint32_t ChunkSize(const std::string& path, const char* id) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (std::size_t offset = 12; offset + 8 <= bytes.size();) {
        std::uint32_t field = 0;
        for (int i = 3; i >= 0; --i)
            field = field << 8 | static_cast<unsigned char>(bytes[offset + 4 + static_cast<std::size_t>(i)]);
        if (bytes.compare(offset, 4, id) == 0)
            return field;
        offset += 8 + field + (field & 1);
    }
    return 0;
}

// A compressed WAV (IMA ADPCM, GSM 6.10) of `seconds` whose data size claims
// `claimedShare` of what it holds.
inline bool WriteCompressedWav(const std::string& path, int subtype, double seconds,
                               double claimedShare = 1.0) {
    if (!WriteToneWithSndfile(path, SF_FORMAT_WAV | subtype, seconds))
        return false;
    if (claimedShare == 1.0)
        return true;
    const std::uint32_t held = ChunkSize(path, "data");
    return held > 0 && SetChunkSize(path, "data", static_cast<std::uint32_t>(held * claimedShare));
}

// A 16-bit stereo RF64 file of `seconds` whose ds64 data size claims
// `claimedShare` of what it holds (0: a recorder that never filled it in).
inline bool WriteRf64(const std::string& path, double seconds, double claimedShare = 1.0) {
    const std::string data = ToneSamples(seconds, 44100, 2, 16);
    const auto claimed = static_cast<std::uint64_t>(static_cast<double>(data.size()) * claimedShare);
    const std::string ds64 = LeBytes(0, 8) + LeBytes(claimed, 8) + LeBytes(claimed / 4, 8) + LeBytes(0, 4);
    return WriteRiff(
        path, {{"ds64", ds64}, {"fmt ", FormatBody(1, 2, 44100, 16)}, {"data", data, true, 0xFFFFFFFF}},
        "RF64");
}

// 32-bit float mono at 44.1 kHz (the byte rate of 16-bit stereo), its data
// chunk before its fmt chunk, or after two fmt chunks.
inline bool WriteFloatDataBeforeFormat(const std::string& path, double seconds) {
    return WriteRiff(
        path, {{"data", ToneSamples(seconds, 44100, 1, 32, true)}, {"fmt ", FormatBody(3, 1, 44100, 32)}});
}
inline bool WriteFloatWithTwoFormats(const std::string& path, double seconds) {
    return WriteRiff(path, {{"fmt ", FormatBody(3, 1, 44100, 32)},
                            {"fmt ", FormatBody(3, 1, 44100, 32)},
                            {"data", ToneSamples(seconds, 44100, 1, 32, true)}});
}

// A 16-bit stereo WAV whose header claims `seconds` but whose file was cut
// after half of them and one byte of the next sample.
inline bool WriteCutShortWav(const std::string& path, double seconds) {
    const std::string data = ToneSamples(seconds, 44100, 2, 16);
    if (!WriteRiff(path, {{"fmt ", FormatBody(1, 2, 44100, 16)}, {"data", data}}))
        return false;
    std::filesystem::resize_file(path, 44 + data.size() / 2 + 1);
    return true;
}

// An 8-bit mono WAV with an odd number of samples written without its pad
// byte, followed by an id3 chunk.
inline bool WriteUnpaddedOddDataWithId3(const std::string& path, double seconds) {
    std::string data = ToneSamples(seconds, 44100, 1, 8);
    if (data.size() % 2 == 0)
        data.push_back('\x80');
    const std::string id3 = std::string("ID3\x03\0\0\0\0\0\x0a", 10) + std::string(10, '\0');
    return WriteRiff(path, {{"fmt ", FormatBody(1, 1, 44100, 8)}, {"data", data, false}, {"id3 ", id3}});
}

// A 16-bit stereo WAV whose block align field says 2 instead of 4.
inline bool WriteWrongBlockAlign(const std::string& path, double seconds) {
    return WriteRiff(
        path, {{"fmt ", FormatBody(1, 2, 44100, 16, 2)}, {"data", ToneSamples(seconds, 44100, 2, 16)}});
}

// Silence, then a tone in the last quarter: a few 20 ms blocks, most of
// them quiet, as a short cue or a click of a recorder leaves them.
inline bool WriteShortToneAtTheEnd(const std::string& path, int frames, int rate) {
    std::string samples;
    for (int i = 0; i < frames; ++i) {
        const double value = i > frames * 3 / 4 ? 20000.0 * std::sin(i * 0.2) : 0.0;
        samples += LeBytes(static_cast<std::uint64_t>(static_cast<std::int16_t>(value)) & 0xFFFF, 2);
    }
    return WriteRiff(path, {{"fmt ", FormatBody(1, 1, rate, 16)}, {"data", samples}});
}

// A FLAC as a writer into a pipe leaves it: no total sample count in STREAMINFO.
inline bool WriteStreamedFlac(const std::string& path, double seconds) {
    if (!WriteToneWithSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, seconds, 44100, 2))
        return false;
    // "fLaC", the block header, then STREAMINFO: the 36-bit count begins in
    // the low half of its byte 13.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    char byte = 0;
    file.seekg(8 + 13);
    file.get(byte);
    file.seekp(8 + 13);
    file.put(static_cast<char>(byte & 0xF0));
    file.write("\0\0\0\0", 4);
    return static_cast<bool>(file);
}

} // namespace vellomar::testing
