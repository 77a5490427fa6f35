/*
 * Finds the running executable's path through the system: by GetModuleFileNameW on Windows,
 * elsewhere by reading the /proc/self/exe link, where an error leaves the path empty.
 */
#include "ProgramPath.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace vellomar {

fs::path ExecutablePath() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A result as long as the buffer means the path was cut off. A path of 300 characters
        // fills the first 260, the buffer doubles to 520, and the next call returns 300.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
#endif
}

} // namespace vellomar
