/*
 * Decides which settings file to read and which to write, and supplies the checks that decision
 * rests on. ChooseSettingsFiles weighs the file beside the executable against the one in the
 * user's folder; IsSystemFolder compares paths by name alone, while FolderWritable asks the
 * operating system. The caller passes the write check in, and may replace the system folder check
 * too, so the choice can be made without touching real system folders.
 */
#include "SettingsLocation.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <atomic>
#include <string>
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <unistd.h>
#endif

#include <vector>

namespace fs = std::filesystem;

namespace vellomar {

namespace {
constexpr const char* kSettingsFileName = "SETTINGS.INI";
}

SettingsFiles ChooseSettingsFiles(const SettingsLocationInput& input) {
    const fs::path beside = input.ExecutableFolder / kSettingsFileName;
    const fs::path mine =
        input.UserConfigFolder.empty() ? fs::path() : input.UserConfigFolder / kSettingsFileName;
    std::error_code error;
    // symlink_status does not follow links, so a link named SETTINGS.INI counts as present even
    // when its target is missing.
    const bool besideExists = fs::exists(fs::symlink_status(beside, error));
    const bool system = input.SystemFolder ? input.SystemFolder(input.ExecutableFolder)
                                           : IsSystemFolder(input.ExecutableFolder);
    if (!system) {
        // The order spares work: the write check, which on Windows creates a file, runs only when
        // no file lies beside the executable and the user has a folder to fall back on.
        if (besideExists || mine.empty() ||
            (input.FolderWritable && input.FolderWritable(input.ExecutableFolder)))
            return {beside, beside};
        return {mine, mine};
    }
    // A system folder is read from, at most, never written to.
    if (mine.empty())
        return {beside, {}};
    // Load and save differ only until the first save: then the user's own file exists, and the
    // next call returns it for both.
    if (!besideExists || fs::exists(fs::symlink_status(mine, error)))
        return {mine, mine};
    return {beside, mine};
}

namespace {

#ifdef _WIN32
// Windows file names ignore case, so "PROGRAM FILES" must match "Program Files"; the ordinal
// comparison does not depend on the user's language.
bool SameName(const fs::path& a, const fs::path& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::vector<fs::path> SystemRoots() {
    std::vector<fs::path> roots;
    for (const KNOWNFOLDERID& id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramFilesX64,
                                    FOLDERID_Windows, FOLDERID_ProgramData}) {
        PWSTR path = nullptr;
        // A folder this Windows does not know is skipped. The buffer is freed in either case,
        // which is harmless for null.
        if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path && *path)
            roots.emplace_back(path);
        ::CoTaskMemFree(path);
    }
    return roots;
}
#else
bool SameName(const fs::path& a, const fs::path& b) {
    return a == b;
}

std::vector<fs::path> SystemRoots() {
    return {"/usr",    "/opt", "/bin",  "/sbin", "/lib", "/lib32", "/lib64",
            "/libx32", "/etc", "/boot", "/snap", "/nix", "/gnu",   "/app"};
}
#endif

// Whether `path` is `root` or lies below it, comparing whole names.
bool Within(const fs::path& path, const fs::path& root) {
    // Comparing name by name keeps "/usrdata" out of "/usr", which a plain prefix test would let
    // in, while "/usr/local" matches. A path that ends before the root does, such as "/", is not
    // within it.
    auto at = path.begin();
    for (const fs::path& name : root) {
        if (name.empty())
            continue; // a trailing separator
        if (at == path.end() || !SameName(*at, name))
            return false;
        ++at;
    }
    return true;
}

} // namespace

bool IsSystemFolder(const fs::path& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    if (error)
        absolute = folder;
    // Resolves dots before the comparison: "/home/../usr/bin" becomes "/usr/bin" and is found to
    // be a system folder.
    absolute = absolute.lexically_normal();
    for (const fs::path& root : SystemRoots())
        if (Within(absolute, root.lexically_normal()))
            return true;
    return false;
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
        const std::wstring name = L".vellomar-write-probe-" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(::GetTickCount64()) + L"-" +
                                  std::to_wstring(probes++) + L".tmp";
        // CREATE_NEW fails on a name already in use instead of opening that file, so an existing
        // file is never touched or deleted by the probe.
        const HANDLE file = ::CreateFileW(
            (folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return true;
        }
        // Only a name clash is worth another try with a fresh name; any other error means the
        // folder refused the file. GetLastError is read at once, before another call can replace
        // its value.
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
#else
    // Creating an entry in a directory takes search permission as well as write permission, hence
    // both bits.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

} // namespace vellomar
