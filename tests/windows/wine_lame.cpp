// lame.exe for the Windows tests under Wine: the real encoder, /usr/bin/lame,
// which Wine starts as it starts a Windows program. Linux lame cannot read a
// Windows path, so each argument naming a file on a Windows drive ("C:\...")
// is handed on as its Linux path; every other argument goes as it is. The
// standard handles are passed on, and lame's exit status is this program's:
// Wine reports none for a Linux program, and its wait for one can end early,
// so a shell around lame writes the status into a file, which is awaited here.

#include "WideText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdio>
#include <fstream>
#include <string>
#include <windows.h>

namespace {

using ToUnix = char*(CDECL*)(const wchar_t*);
using ToDos = wchar_t*(CDECL*)(const char*);

bool OnADrive(const std::wstring& argument) {
    return argument.size() > 2 && argument[1] == L':' && (argument[2] == L'\\' || argument[2] == L'/');
}

// Quoted so that the command line parses back to this argument.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L" \"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // Through void(*)(), the generic function pointer, which GCC lets pass.
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto toDos =
        reinterpret_cast<ToDos>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (toUnix == nullptr || toDos == nullptr) {
        fwprintf(stderr, L"lame.exe: runs under Wine only\n");
        return 127;
    }
    wchar_t* shell = toDos("/bin/sh");
    wchar_t temp[MAX_PATH + 1];
    const DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring status =
        std::wstring(temp, tempLength) + L"wine-lame-" + std::to_wstring(GetCurrentProcessId()) + L".status";
    DeleteFileW(status.c_str());
    // The file need not exist to have a Linux path, only its folder.
    char* unixStatus = toUnix(status.c_str());
    if (shell == nullptr || unixStatus == nullptr) {
        fwprintf(stderr, L"lame.exe: no /bin/sh or no temporary folder\n");
        return 127;
    }
    std::wstring commandLine = L"\"" + std::wstring(shell) + L"\"";
    AppendQuoted(commandLine, L"-c");
    AppendQuoted(commandLine, L"status=$1; shift; /usr/bin/lame \"$@\"; echo $? >\"$status.part\"; mv \"$status.part\" \"$status\"");
    AppendQuoted(commandLine, L"sh");
    AppendQuoted(commandLine, WideFromUtf8(unixStatus));
    HeapFree(GetProcessHeap(), 0, unixStatus);
    for (int i = 1; i < argc; ++i) {
        std::wstring argument = argv[i];
        if (OnADrive(argument)) {
            if (char* unixPath = toUnix(argument.c_str())) {
                argument = WideFromUtf8(unixPath);
                HeapFree(GetProcessHeap(), 0, unixPath);
            }
        }
        AppendQuoted(commandLine, argument);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(shell, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &info)) {
        fwprintf(stderr, L"lame.exe: cannot start /bin/sh (%lu)\n", GetLastError());
        return 127;
    }
    HeapFree(GetProcessHeap(), 0, shell);
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    for (int waited = 0; waited < 600 * 50 && GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++waited)
        Sleep(20);
    int exitStatus = 127;
    if (!(std::ifstream(status.c_str()) >> exitStatus))
        fwprintf(stderr, L"lame.exe: /usr/bin/lame left no exit status\n");
    DeleteFileW(status.c_str());
    return exitStatus;
}
