#include "QualityPresets.h"

#include "TextHelpers.h"
#include "Translation.h"

#include <array>

namespace vellomar {
namespace {

struct Preset {
    std::string_view Shown;
    bool VBR;
    int Bitrate;    // row of the bitrate table, while VBR is off
    int VBRQuality; // row of the VBR quality table, while VBR is on (Quality Switch)
};

// Rows 8 and 13 of the bitrate table are 128 and 320 kbit/s. The VBR levels
// are LAME's own -V scale, whose typical bitrates the names give. The names
// are English here, whose first words are --preset's; the window shows them
// translated.
constexpr std::array<Preset, kQualityPresetRows - 1> kPresets = {{
    {Translatable("Default (CBR 128 kbit/s)"), false, 8, 0},
    {Translatable("Small (VBR V5, about 130 kbit/s)"), true, 0, 5},
    {Translatable("Standard (VBR V2, about 190 kbit/s)"), true, 0, 2},
    {Translatable("High (VBR V0, about 245 kbit/s)"), true, 0, 0},
    {Translatable("Highest (CBR 320 kbit/s)"), false, 13, 0},
}};
constexpr std::string_view kCustomShown = Translatable("Custom");

bool IsPreset(int row) {
    return row >= 0 && row < static_cast<int>(kPresets.size());
}

// The switches that change how the sound is coded stand as the described
// defaults in every preset: a preset is LAME's own setting at that level.
void ResetCodingSwitches(TEncodeSettings& s) {
    const TEncodeSettings defaults;
    s.ImprovedQuality = defaults.ImprovedQuality;
    s.PsychoAcoustics = defaults.PsychoAcoustics;
    s.ATHOnly = defaults.ATHOnly;
    s.Voice = defaults.Voice;
    s.Filters = defaults.Filters;
    s.ShortBlocks = defaults.ShortBlocks;
    s.BlockTypeControl = defaults.BlockTypeControl;
    s.BitReservoir = defaults.BitReservoir;
    s.Scalefac = defaults.Scalefac;
    s.SubBlock = defaults.SubBlock;
}

bool CodingSwitchesAsDefaults(const TEncodeSettings& s) {
    TEncodeSettings reset = s;
    ResetCodingSwitches(reset);
    return reset == s;
}

} // namespace

std::string_view QualityPresetShown(int row) {
    if (IsPreset(row))
        return kPresets[static_cast<std::size_t>(row)].Shown;
    return row == kCustomPreset ? kCustomShown : std::string_view();
}

std::string_view QualityPresetWord(int row) {
    const std::string_view shown = QualityPresetShown(row);
    return shown.substr(0, shown.find(' '));
}

std::optional<int> QualityPresetByWord(std::string_view word) {
    const std::string wanted = LowerCaseAscii(word);
    for (int row = 0; row < kQualityPresetRows; ++row)
        if (!wanted.empty() && LowerCaseAscii(QualityPresetWord(row)) == wanted)
            return row;
    return std::nullopt;
}

void ApplyQualityPreset(TEncodeSettings& s, int row) {
    if (!IsPreset(row))
        return;
    const Preset& preset = kPresets[static_cast<std::size_t>(row)];
    ResetCodingSwitches(s);
    s.VBR = preset.VBR;
    if (preset.VBR) {
        s.VBRMethod = VBRMethodKind::QualitySwitch;
        s.VBRQuality = preset.VBRQuality;
    } else {
        s.Bitrate = preset.Bitrate;
    }
}

bool MatchesQualityPreset(const TEncodeSettings& s, int row) {
    if (!IsPreset(row) || !CodingSwitchesAsDefaults(s))
        return false;
    const Preset& preset = kPresets[static_cast<std::size_t>(row)];
    if (s.VBR != preset.VBR)
        return false;
    if (!preset.VBR)
        return s.Bitrate == preset.Bitrate;
    return s.VBRMethod == VBRMethodKind::QualitySwitch && s.VBRQuality == preset.VBRQuality;
}

int MatchingQualityPreset(const TEncodeSettings& s) {
    for (int row = 0; row < static_cast<int>(kPresets.size()); ++row)
        if (MatchesQualityPreset(s, row))
            return row;
    return kCustomPreset;
}

} // namespace vellomar
