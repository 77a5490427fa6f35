#include "SettingsLocation.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vellomar {

namespace {
constexpr const char* kSettingsFileName = "SETTINGS.INI";
}

fs::path ChooseSettingsFile(const SettingsLocationInput& input) {
    const fs::path beside = input.ExecutableFolder / kSettingsFileName;
    std::error_code error;
    if (fs::exists(fs::symlink_status(beside, error)))
        return beside;
    if (input.UserConfigFolder.empty() ||
        (input.FolderWritable && input.FolderWritable(input.ExecutableFolder)))
        return beside;
    return input.UserConfigFolder / kSettingsFileName;
}

fs::path XdgSettingsFolder(std::string_view xdgConfigHome, std::string_view home) {
    const fs::path configHome(xdgConfigHome);
    if (!xdgConfigHome.empty() && configHome.is_absolute())
        return configHome / "vellomar";
    if (!home.empty())
        return fs::path(home) / ".config" / "vellomar";
    return {};
}

bool FolderWritable(const fs::path& folder) {
#ifdef _WIN32
    return ::_waccess(folder.c_str(), 2) == 0;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

} // namespace vellomar
