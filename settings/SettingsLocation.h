#pragma once

// Where SETTINGS.INI lives. Beside the executable when a file of that name is
// already there or that folder may be written (portable use), but never in a
// system folder (/usr, /opt, "Program Files" and the like), whoever runs the
// program, root included: one user's save there would become every user's
// settings. Otherwise in the user's configuration folder, which the first
// save creates. A file an older version left beside an executable in a
// system folder is still read until the user's own file exists, but a save
// goes to the user's folder.

#include <filesystem>
#include <functional>
#include <string_view>

namespace vellomar {

struct SettingsLocationInput {
    std::filesystem::path ExecutableFolder;
    std::filesystem::path UserConfigFolder; // empty: the user has none
    // Whether files may be created in a folder; see FolderWritable.
    std::function<bool(const std::filesystem::path&)> FolderWritable;
    // Whether a folder belongs to the system; empty: IsSystemFolder.
    std::function<bool(const std::filesystem::path&)> SystemFolder = {};
};

struct SettingsFiles {
    std::filesystem::path Load; // read when the window first gets the focus
    std::filesystem::path Save; // written by "Save Settings"; empty: nowhere
    bool operator==(const SettingsFiles&) const = default;
};

// The settings files for these circumstances (nothing is created here).
SettingsFiles ChooseSettingsFiles(const SettingsLocationInput& input);

// Whether `folder` lies in a place the system and its packages own: on
// Linux /usr (also /usr/local), /opt, /bin, /sbin, /lib*, /etc, /boot, /snap,
// /nix, /gnu and /app; on Windows the program files folders, the Windows
// folder and ProgramData. The path is taken as given (made absolute and
// normal, links not followed).
bool IsSystemFolder(const std::filesystem::path& folder);

// "vellomar" in the XDG configuration home: $XDG_CONFIG_HOME when it is an
// absolute path (a relative one is ignored, as the XDG rules ask), else
// $HOME/.config. Empty when neither is usable.
std::filesystem::path XdgSettingsFolder(std::string_view xdgConfigHome, std::string_view home);

// access(2) semantics: whether this process's real user may create files in
// `folder`. For root that is any folder on a writable file system, whatever
// its mode bits say; a system folder is refused by IsSystemFolder instead.
// On Windows, whether a file can be created there right now: a file is made
// and removed again.
bool FolderWritable(const std::filesystem::path& folder);

} // namespace vellomar
