#pragma once

// SETTINGS.INI: where it lives and how its sections and keys map onto
// TEncodeSettings. Loading takes a missing key as its default and a stored
// row outside its list as "no selection"; saving writes every key in a fixed
// order and leaves the keys of lists with no selection as they were.

#include "EncodeSettings.h"
#include "IniDocument.h"
#include "IniFile.h"
#include "SettingsLocation.h"

#include <filesystem>
#include <string>

namespace vellomar {

// "SETTINGS.INI" beside the running executable, or in the user's
// configuration folder where that is not possible or a system folder holds
// the executable (see SettingsLocation.h).
SettingsFiles SettingsFilePaths();

// The record stored in the document. A key the document lacks takes its
// default, or the value of the quality preset it names (`Quality Preset`,
// the preset's first word). Title and artist: while their
// "by Filename" flag is on the text is not read and `current`'s text is kept,
// as the window leaves its disabled field alone.
TEncodeSettings LoadSettingsRecord(const IniDocument& document, const TEncodeSettings& current);

// Writes every key of the record into the document, in file order.
void StoreSettingsRecord(IniDocument& document, const TEncodeSettings& settings);

struct SettingsLoad {
    bool Ok = true;
    std::string Message;      // for an error box when !Ok
    TEncodeSettings Settings; // `current` unchanged when !Ok
};

// Reads the file and loads the record from it; a missing file gives the
// defaults (with `current`'s title and artist, see LoadSettingsRecord).
SettingsLoad LoadSettingsFile(const std::filesystem::path& path, const TEncodeSettings& current);

// Reads the file (keeping every line the record does not own), stores the
// record and saves it in one step, creating the file's folder when it is
// missing. On failure the file is left exactly as it was and the message
// names it. An empty path (no folder of the user's to save in) fails.
IniFileResult SaveSettingsFile(const std::filesystem::path& path, const TEncodeSettings& settings);

} // namespace vellomar
