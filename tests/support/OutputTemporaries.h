#pragma once

// The hidden temporaries an encoder writes beside an MP3 name until its file
// is proven: a test that waits for an encoder to begin writing looks there.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vellomar::testing {

inline std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& mp3Path) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    const std::string prefix = "." + mp3Path.filename().string() + ".vellomar-";
    for (const auto& entry : std::filesystem::directory_iterator(mp3Path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".part"))
            found.push_back(entry.path());
    }
    return found;
}

// What the encoders wrote so far for the MP3 name.
inline std::uintmax_t TemporarySize(const std::filesystem::path& mp3Path) {
    std::uintmax_t size = 0;
    std::error_code error;
    for (const auto& path : TemporariesOf(mp3Path)) {
        const std::uintmax_t one = std::filesystem::file_size(path, error);
        size += error ? 0 : one;
    }
    return size;
}

// An encoder has begun on the MP3 name, or its file is there already.
inline bool EncoderBegan(const std::filesystem::path& mp3Path) {
    std::error_code error;
    return !TemporariesOf(mp3Path).empty() || std::filesystem::exists(mp3Path, error);
}

} // namespace vellomar::testing
