// echo-encoder: stands in for the encoder in the Windows process tests.
//
// It writes into the file named by VELLOMAR_ECHO_REPORT (UTF-8, one item a
// line) what it was given: its arguments as the C runtime parsed them ("crt")
// and as CommandLineToArgvW parses the same command line ("shell"), each as
// hex of its UTF-8 bytes so blanks, quotes and empty arguments stay visible;
// the start-up flags and show command it was started with; whether it has a
// console window; its process id ("pid"); and, for each handle number in
// VELLOMAR_ECHO_PROBE, whether writing to it reached anything ("probe <number>
// wrote|failed"). The report appears whole or not at all.
// VELLOMAR_ECHO_OUTPUT=1 also prints the arguments to standard output and
// error. VELLOMAR_ECHO_EXIT gives the exit status ("crash" ends the process
// with an access violation, "wait" never ends it: it waits to be ended).

#include <cstdio>
#include <cstdlib>
#include <string>

// shellapi.h needs windows.h before it.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "WideText.h"

namespace {

std::wstring Variable(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Writes one byte to each handle number listed; only a handle that really
// reaches the tester's pipe lets the tester read it back.
std::string Probe(const std::wstring& list) {
    std::string lines;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(L',', start);
        if (end == std::wstring::npos)
            end = list.size();
        const std::wstring number = list.substr(start, end - start);
        start = end + 1;
        const auto value = static_cast<std::uintptr_t>(std::wcstoull(number.c_str(), nullptr, 10));
        DWORD written = 0;
        const BOOL wrote = WriteFile(reinterpret_cast<HANDLE>(value), "x", 1, &written, nullptr);
        lines += "probe " + Utf8FromWide(number) + (wrote && written == 1 ? " wrote\n" : " failed\n");
    }
    return lines;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Before anything of ours is open, so a probed number cannot name our own file.
    std::string report = Probe(Variable(L"VELLOMAR_ECHO_PROBE"));

    for (int i = 0; i < argc; ++i)
        report += "crt " + Hex(Utf8FromWide(argv[i])) + "\n";
    int shellCount = 0;
    if (wchar_t** shell = CommandLineToArgvW(GetCommandLineW(), &shellCount)) {
        for (int i = 0; i < shellCount; ++i)
            report += "shell " + Hex(Utf8FromWide(shell[i])) + "\n";
        LocalFree(shell);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    report += "flags " + std::to_string(startup.dwFlags) + "\n";
    report += "show " + std::to_string(startup.wShowWindow) + "\n";
    report += std::string("console ") + (GetConsoleWindow() != nullptr ? "1" : "0") + "\n";
    report += "pid " + std::to_string(GetCurrentProcessId()) + "\n";

    const std::wstring reportPath = Variable(L"VELLOMAR_ECHO_REPORT");
    if (!reportPath.empty()) {
        // Written beside and renamed, so a tester waiting for it never reads half.
        const std::wstring partPath = reportPath + L".part";
        if (FILE* file = _wfopen(partPath.c_str(), L"wb")) {
            std::fwrite(report.data(), 1, report.size(), file);
            std::fclose(file);
            MoveFileExW(partPath.c_str(), reportPath.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }
    if (Variable(L"VELLOMAR_ECHO_OUTPUT") == L"1") {
        for (int i = 1; i < argc; ++i) {
            const std::string text = Utf8FromWide(argv[i]);
            std::fprintf(stdout, "out %s\n", text.c_str());
            std::fprintf(stderr, "err %s\n", text.c_str());
        }
    }

    const std::wstring exitText = Variable(L"VELLOMAR_ECHO_EXIT");
    if (exitText == L"wait")
        Sleep(INFINITE);
    if (exitText == L"crash") {
        // A real fault, without the crash dialog or debugger.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    return exitText.empty() ? 0 : static_cast<int>(std::wcstol(exitText.c_str(), nullptr, 10));
}
