#pragma once

// Writes a short 16-bit PCM WAV of a sine tone, for tests that need real audio.

#include <string>

namespace vellomar::testing {

bool WriteToneWav(const std::string& path, double seconds = 0.5, int sampleRate = 44100, int channels = 2,
                  double frequency = 440.0);

} // namespace vellomar::testing
