#pragma once

// Where the window's file and folder dialogs were last left, kept across
// starts in a small INI file of its own beside the settings file
// ("DIALOGS.INI"). It is written whenever a dialog is accepted, so it never
// touches SETTINGS.INI, which is written only by "Save Settings".

#include "IniFile.h"

#include <filesystem>
#include <string>

namespace vellomar {

inline constexpr const char* kDialogMemoryFileName = "DIALOGS.INI";

struct DialogMemory {
    std::string AddFilesFolder;  // "Add WAV file(s)": the folder of the files chosen last
    std::string AddFilesFilter;  // ... and the filter shown then
    std::string AddFolderParent; // "Add folder...": the folder holding the folder chosen last

    bool operator==(const DialogMemory&) const = default;
};

DialogMemory ReadDialogMemory(const IniDocument& document);
void StoreDialogMemory(IniDocument& document, const DialogMemory& memory);

// A missing or unreadable file remembers nothing.
DialogMemory LoadDialogMemory(const std::filesystem::path& path);
// Keeps the file's other lines; creates the file's folder when it is missing.
IniFileResult SaveDialogMemory(const std::filesystem::path& path, const DialogMemory& memory);

} // namespace vellomar
