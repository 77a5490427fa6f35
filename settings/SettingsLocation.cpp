#include "SettingsLocation.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <atomic>
#include <string>
#include <windows.h>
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
    // Windows' access check calls every folder writable (it looks at nothing
    // but the read-only attribute), "Program Files" too, whose ACL refuses
    // new files to the user. Only creating a file tells. The file has a name
    // no one else uses and is gone when its handle closes.
    static std::atomic<unsigned> probes{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name = L".vellomar-write-probe-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(probes++) +
                                  L".tmp";
        const HANDLE file = ::CreateFileW((folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY |
                                              FILE_FLAG_DELETE_ON_CLOSE,
                                          nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

} // namespace vellomar
