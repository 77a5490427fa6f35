#pragma once

// Every text of the settings layer that reaches the user: why the settings
// file could not be read or written.

#include <filesystem>
#include <string>
#include <string_view>

namespace vellomar {

inline std::string CannotRead(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot read " + path.string() + ": " + std::string(reason);
}

inline std::string CannotWrite(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot write to " + path.string() + ": " + std::string(reason);
}

inline constexpr const char* kNotAFileReason = "it is not a file";
inline constexpr const char* kReadOnlyReason = "the file is read-only";
#ifdef _WIN32
inline constexpr const char* kNoUserFolderReason =
    "the program's folder is a system folder and APPDATA names no folder of yours";
#else
inline constexpr const char* kNoUserFolderReason =
    "the program's folder is a system folder and neither XDG_CONFIG_HOME nor HOME names a folder of yours";
#endif

// refusedWrite: "[Section] Key" of the value that could not be written.
inline std::string UnwritableValueReason(std::string_view refusedWrite) {
    return "the value of " + std::string(refusedWrite) +
           " holds a line break or a character a settings file cannot hold";
}

} // namespace vellomar
