#pragma once

// Edits of a WAV written by WriteToneWav, for tests of files whose header
// does not tell the truth about the audio they hold.

#include <cstdint>
#include <fstream>
#include <string>

namespace vellomar::testing {

// WriteToneWav's files have one "fmt " chunk of 16 bytes, so the data
// chunk's size field sits at byte 40.
inline constexpr std::streamoff kToneWavDataSizeOffset = 40;

inline bool SetWavDataSize(const std::string& path, std::uint32_t claimedBytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(kToneWavDataSizeOffset);
    const char bytes[4] = {
        static_cast<char>(claimedBytes & 0xFF), static_cast<char>(claimedBytes >> 8 & 0xFF),
        static_cast<char>(claimedBytes >> 16 & 0xFF), static_cast<char>(claimedBytes >> 24 & 0xFF)};
    file.write(bytes, 4);
    return static_cast<bool>(file);
}

// The RIFF chunk's own size field, at byte 4.
inline bool SetRiffSize(const std::string& path, std::uint32_t claimedBytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(4);
    const char bytes[4] = {
        static_cast<char>(claimedBytes & 0xFF), static_cast<char>(claimedBytes >> 8 & 0xFF),
        static_cast<char>(claimedBytes >> 16 & 0xFF), static_cast<char>(claimedBytes >> 24 & 0xFF)};
    file.write(bytes, 4);
    return static_cast<bool>(file);
}

// What `espeak-ng --stdout > x.wav` writes: a writer into a pipe that can
// never come back fills both sizes with a placeholder near 2 GiB.
inline bool SetStreamingPlaceholderSizes(const std::string& path) {
    return SetRiffSize(path, 0x7FFFF024) && SetWavDataSize(path, 0x7FFFF000);
}

inline bool AppendToFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace vellomar::testing
