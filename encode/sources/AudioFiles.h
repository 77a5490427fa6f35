#pragma once

// Which files the queue takes: recordings the encoder reads by itself (WAV,
// and through its sound-file library FLAC, AIFF, Ogg Vorbis and Opus),
// told apart by the extension after the last ".", case aside.

#include <array>
#include <string_view>

namespace vellomar {

// Without the dot, lower case; "wav" first, as the file dialog lists it.
inline constexpr std::array<std::string_view, 7> kSourceExtensions = {"wav", "flac", "aif", "aiff",
                                                                      "ogg", "oga",  "opus"};

// The path's file name ends in one of kSourceExtensions.
bool IsSourceFile(std::string_view path);

// Only a WAV source may be deleted after its encode: FLAC, AIFF, Ogg and Opus
// are often the lossless or only original and must never go for an MP3.
bool IsWavSource(std::string_view path);

} // namespace vellomar
