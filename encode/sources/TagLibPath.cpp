/*
 * Converts a UTF-8 path to a wide name in two calls, one measuring and one filling.
 */
#include "TagLibPath.h"

#ifdef _WIN32
#include <windows.h>

namespace vellomar {

std::wstring NativeName(const std::string& path) {
    const int size = static_cast<int>(path.size());
    // The explicit length adds no terminating NUL.
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), count);
    return wide;
}

} // namespace vellomar
#endif
