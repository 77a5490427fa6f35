#pragma once

// The command line of `vellomar --encode`: which recordings and folders to
// encode and which settings this run alone overrides. Plain text in, a value
// out, so it is tested without running anything.

#include <optional>
#include <string>
#include <vector>

namespace vellomar::cli {

inline constexpr const char* kEncodeOption = "--encode";

struct EncodeOptions {
    std::vector<std::string> Paths;          // files and folders, as given
    std::optional<std::string> SettingsFile; // instead of the window's SETTINGS.INI
    bool BuiltInSettings = false;            // --settings none: no file at all
    std::optional<std::string> Encoder;      // instead of the settings' location
    std::optional<int> Jobs;                 // "Encodes at once"
    std::optional<int> Preset;               // row of the quality presets, never "Custom"
    std::optional<std::string> OutputFolder; // empty: beside each recording
    std::optional<std::string> Pattern;      // output names from tags; empty: the usual names
    std::optional<bool> KeepStructure;
    std::optional<bool> SkipEncoded;
    std::optional<bool> DeleteWav;
    std::optional<int> Bitrate;            // row of the bitrate table
    std::optional<int> VBRQuality;         // --vbr: VBR on, by this quality
    bool CBR = false;                      // --cbr: VBR off
    std::optional<int> Output;             // --mode: row of the channel-mode table
    bool Quiet = false;                    // only failures and the end
    std::optional<std::string> ReportFile; // JSON Lines, one line per file
    bool ShowCommands = false;
    bool Help = false;
};

struct EncodeOptionsParse {
    bool Ok = true;
    std::string Error; // what is wrong, without the program's name
    EncodeOptions Options;
};

// True when the options (those before a "--") hold --encode: the program
// then runs without a window.
bool AsksForEncode(const std::vector<std::string>& arguments);

// arguments: everything after the program's name, --encode among them.
EncodeOptionsParse ParseEncodeOptions(const std::vector<std::string>& arguments);

// What `vellomar --encode --help` prints.
std::string EncodeHelpText();

} // namespace vellomar::cli
