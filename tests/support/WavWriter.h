#pragma once

// Writes a short 16-bit PCM WAV of a sine tone, for tests that need real audio.

#include <string>

namespace vellomar::testing {

bool WriteToneWav(const std::string& path, double seconds = 0.5, int sampleRate = 44100, int channels = 2,
                  double frequency = 440.0);

// A 16-bit stereo 44.1 kHz sine of 1 kHz whose peak is `level` of full scale.
bool WriteToneWavAtLevel(const std::string& path, double seconds, double level);

// The same, silent: what the fake encoder's MP3 of silent frames sounds like,
// so that the proof's sound check takes it as the recording's.
bool WriteSilentWav(const std::string& path, double seconds = 0.5, int sampleRate = 44100, int channels = 2);

// Speech-like sound, 16-bit stereo: syllables of 80 to 250 ms (a voiced tone
// of five harmonics, its pitch 100 to 250 Hz, swelling and fading) with
// pauses of 30 to 200 ms, drawn from `seed`. `level` is the loudest
// sample's share of full scale.
bool WriteSyllablesWav(const std::string& path, double seconds, unsigned seed, double level = 0.5,
                       int sampleRate = 44100);

} // namespace vellomar::testing
