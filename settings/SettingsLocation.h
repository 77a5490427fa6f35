#pragma once

// Where SETTINGS.INI lives. Beside the executable when a file of that name is
// already there or that folder may be written (portable use); otherwise in the
// user's configuration folder, which the first save creates. An installed
// program sits in a system folder its users cannot write to.

#include <filesystem>
#include <functional>
#include <string_view>

namespace vellomar {

struct SettingsLocationInput {
    std::filesystem::path ExecutableFolder;
    std::filesystem::path UserConfigFolder; // empty: the user has none
    // Whether files may be created in a folder; see FolderWritable.
    std::function<bool(const std::filesystem::path&)> FolderWritable;
};

// The settings file for these circumstances (nothing is created here).
std::filesystem::path ChooseSettingsFile(const SettingsLocationInput& input);

// "vellomar" in the XDG configuration home: $XDG_CONFIG_HOME when it is an
// absolute path (a relative one is ignored, as the XDG rules ask), else
// $HOME/.config. Empty when neither is usable.
std::filesystem::path XdgSettingsFolder(std::string_view xdgConfigHome, std::string_view home);

// access(2) semantics: whether this process's real user may create files in
// `folder`. For root that is any folder on a writable file system, whatever
// its mode bits say, so root keeps the portable place beside the executable.
// On Windows, whether a file can be created there right now: a file is made
// and removed again.
bool FolderWritable(const std::filesystem::path& folder);

} // namespace vellomar
