#pragma once

// Whether an encoder this test started is still running, on either system:
// on POSIX systems a child not yet waited for, on Windows a live process
// whose parent is this one (but for the desktop and console processes Wine
// starts for a program's first window or console).

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
#include <cwchar>
#include <vector>
#else
#include <cerrno>
#include <sys/wait.h>
#endif

#include <QString>

namespace vellomar::testing {

#ifdef _WIN32
// A process ended through its job is gone a moment later, not at once:
// what ends within this long was ended, not left running.
inline constexpr DWORD kEndingMilliseconds = 30000;
#endif

// Empty when none is left; else what is left, for the failure message.
inline QString ChildProcessLeft() {
#ifdef _WIN32
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return QStringLiteral("the processes cannot be listed");
    const DWORD self = GetCurrentProcessId();
    std::vector<PROCESSENTRY32W> children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == self && _wcsicmp(entry.szExeFile, L"explorer.exe") != 0 &&
            _wcsicmp(entry.szExeFile, L"conhost.exe") != 0)
            children.push_back(entry);
    CloseHandle(snapshot);
    for (const PROCESSENTRY32W& child : children) {
        const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, child.th32ProcessID);
        if (process == nullptr)
            continue; // gone since the listing
        const bool ended = WaitForSingleObject(process, kEndingMilliseconds) == WAIT_OBJECT_0;
        CloseHandle(process);
        if (!ended)
            return QString::fromWCharArray(child.szExeFile) + QStringLiteral(" (process %1)").arg(child.th32ProcessID);
    }
    return QString();
#else
    errno = 0;
    const pid_t child = ::waitpid(-1, nullptr, WNOHANG);
    if (child == -1 && errno == ECHILD)
        return QString();
    return child > 0 ? QStringLiteral("process %1, which had ended unawaited").arg(child)
                     : QStringLiteral("a child process");
#endif
}

} // namespace vellomar::testing
