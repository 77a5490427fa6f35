#pragma once

// Named quality levels for newcomers: each sets the encoder's quality
// controls (bitrate, VBR and the switches that change how LAME codes the
// sound) to one LAME setting. The channel mode, the header flags, the tags
// and the paths are the user's own and no preset touches them. The window's
// "Quality" list and the terminal's --preset take their presets from here, so
// both give the same command.

#include "EncodeSettings.h"

#include <optional>
#include <string_view>

namespace vellomar {

inline constexpr int kDefaultPreset = 0; // the described settings: CBR 128 kbit/s
inline constexpr int kCustomPreset = 5;  // whatever the controls hold
inline constexpr int kQualityPresetRows = 6;

// "Standard (VBR V2, about 190 kbit/s)"; empty outside the table.
std::string_view QualityPresetShown(int row);
// The shown name's first word ("Standard"): the INI value and what --preset takes.
std::string_view QualityPresetWord(int row);
// The row whose first word is `word`, in any case; nothing for an unknown word.
std::optional<int> QualityPresetByWord(std::string_view word);

// Sets the preset's controls; Custom, or a row outside the table, changes nothing.
void ApplyQualityPreset(TEncodeSettings& settings, int row);

// Whether the settings give the preset's command: only what is in use counts
// (the constant bitrate while VBR is off, the VBR quality while it is on).
bool MatchesQualityPreset(const TEncodeSettings& settings, int row);
// The preset the settings give, else Custom.
int MatchingQualityPreset(const TEncodeSettings& settings);

} // namespace vellomar
