#pragma once

// Every text of the settings layer that reaches the user: why the settings
// file could not be read or written. A constant is the English text,
// translated with Tr() where it is shown.

#include "Translation.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vellomar {

inline std::string CannotRead(const std::filesystem::path& path, std::string_view reason) {
    // TRANSLATORS: %1 the settings file, %2 why.
    return Format(Tr("Cannot read %1: %2"), {path.string(), reason});
}

inline std::string CannotWrite(const std::filesystem::path& path, std::string_view reason) {
    // TRANSLATORS: %1 the settings file, %2 why.
    return Format(Tr("Cannot write to %1: %2"), {path.string(), reason});
}

inline constexpr const char* kNotAFileReason = Translatable("it is not a file");
inline constexpr const char* kReadOnlyReason = Translatable("the file is read-only");
#ifdef _WIN32
inline constexpr const char* kNoUserFolderReason =
    Translatable("the program's folder is a system folder and APPDATA names no folder of yours");
#else
inline constexpr const char* kNoUserFolderReason = Translatable(
    "the program's folder is a system folder and neither XDG_CONFIG_HOME nor HOME names a folder of yours");
#endif

// refusedWrite: "[Section] Key" of the value that could not be written.
inline std::string UnwritableValueReason(std::string_view refusedWrite) {
    return Format(Tr("the value of %1 holds a line break or a character a settings file cannot hold"),
                  {refusedWrite});
}

} // namespace vellomar
