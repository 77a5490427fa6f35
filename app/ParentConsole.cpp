/*
 * Attaches the program to its parent's console and reopens on it whichever of stdout and stderr
 * has no usable handle.
 */
#include "ParentConsole.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdio>
#include <windows.h>
#endif

namespace vellomar {

void UseParentConsole() {
#ifdef _WIN32
    const auto missing = [](DWORD which) {
        const HANDLE handle = ::GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) == FILE_TYPE_UNKNOWN;
    };
    const bool output = missing(STD_OUTPUT_HANDLE);
    const bool error = missing(STD_ERROR_HANDLE);
    if (!output && !error)
        return;
    // Fails where the parent has no console, as from the Start menu; the streams then stay as they
    // are.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // Only what was not redirected goes to the console.
    if (output)
        std::freopen("CONOUT$", "w", stdout);
    if (error)
        std::freopen("CONOUT$", "w", stderr);
#endif
}

} // namespace vellomar
