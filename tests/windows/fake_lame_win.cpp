// fake-lame.exe: the window tests' stand-in for the LAME encoder on Windows,
// the counterpart of tests/support/fake_lame.cpp with the modes and the
// command-line reading of that program (see there). Wide arguments, so
// names beyond ASCII arrive whole; text it writes is UTF-8.
//
// Environment: FAKE_LAME_LOG, FAKE_LAME_GATE and FAKE_LAME_MODE as there,
// with the modes write, half, fail, kill, empty, nowrite, junk, part, crash,
// reject, hang, flood, gate, echo and sleep. "kill" and "crash" end the
// process as an unhandled access violation ends it. The modes and variables
// that name POSIX signals or descriptors have no meaning here: an unknown
// mode exits 2.

#include "LameImitation.h"
#include "SilentMp3.h"
#include "WideText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// What an access violation ends a process with.
constexpr UINT kCrashCode = 0xC0000005u;

std::wstring Variable(const wchar_t* name) {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    return length > 0 && length < buffer.size() ? std::wstring(buffer.data(), length) : std::wstring();
}

bool WriteWhole(const std::wstring& path, const std::string& bytes, bool append) {
    const HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = bytes.empty() ||
                    (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size());
    return CloseHandle(file) && ok;
}



DWORD FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return data.nFileSizeHigh != 0 ? MAXDWORD : data.nFileSizeLow;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // No crash box of Windows' own when this program ends as crashed.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    if (const std::wstring log = Variable(L"FAKE_LAME_LOG"); !log.empty()) {
        std::string line;
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                line += '\x1F';
            line += Utf8FromWide(argv[i]);
        }
        // One write per run, so runs never interleave within a line.
        WriteWhole(log, line + "\n", true);
    }

    const std::vector<std::wstring> positional = fake_lame::PositionalArguments(argc, argv);

    const std::wstring modeText = Variable(L"FAKE_LAME_MODE");
    const std::wstring mode = modeText.empty() ? L"write" : modeText;
    if (mode == L"fail")
        return 1;
    if (mode == L"kill")
        TerminateProcess(GetCurrentProcess(), kCrashCode);
    if (mode == L"nowrite")
        return 0;
    if (mode == L"reject") {
        std::string rejected;
        for (int i = 1; i < argc; ++i) {
            const std::wstring argument = argv[i];
            if (argument == L"--voice" || (rejected.empty() && argument.size() > 1 && argument[0] == L'-'))
                rejected = Utf8FromWide(argument);
        }
        std::fprintf(stderr, "fake-lame: unrecognized option %s\n", rejected.c_str());
        return 1;
    }
    static const wchar_t* const kModes[] = {L"write", L"half",  L"empty", L"echo",  L"sleep", L"junk",
                                            L"part",  L"crash", L"hang",  L"flood", L"gate"};
    bool known = false;
    for (const wchar_t* name : kModes)
        known = known || mode == name;
    if (!known) {
        std::fprintf(stderr, "fake-lame: unknown FAKE_LAME_MODE \"%s\"\n", Utf8FromWide(mode).c_str());
        return 2;
    }
    if (positional.size() < 2) {
        std::fprintf(stderr, "fake-lame: no output path on the command line\n");
        return 2;
    }
    const std::wstring& input = positional[0];
    const std::wstring& output = positional[1];

    if (mode == L"echo") {
        std::printf("fake-lame: encoding %s\n", Utf8FromWide(input).c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "fake-lame: writing %s\n", Utf8FromWide(output).c_str());
    }
    if (mode == L"sleep")
        Sleep(300);
    if (mode == L"gate") {
        const std::wstring gate = Variable(L"FAKE_LAME_GATE");
        for (int i = 0; i < 6000 && !gate.empty() && FileSize(gate) == 0; ++i)
            Sleep(10);
    }
    if (mode == L"flood") {
        const std::string block(64 * 1024, 'x');
        for (int i = 0; i < 128; ++i)
            if (std::fwrite(block.data(), 1, block.size(), stderr) != block.size())
                return 2;
    }

    if (mode == L"part" || mode == L"crash" || mode == L"hang") {
        if (!WriteWhole(output, std::string("\xFF\xFB\x90\x64", 4) + std::string(1000, '\0'), false))
            return 2;
        fake_lame::DrawProgress();
        if (mode == L"crash")
            TerminateProcess(GetCurrentProcess(), kCrashCode);
        if (mode == L"hang") {
            for (int i = 0; i < 600; ++i)
                Sleep(100);
            return 1;
        }
        std::fputs("fake-lame: Error writing the output file\n", stderr);
        return 1;
    }

    const std::string content = mode == L"empty" ? std::string()
                                : mode == L"junk"
                                    ? std::string("RIFF this is no MP3 data\n")
                                    : fake_lame::FakeMp3For(_wfopen(input.c_str(), L"rb"), mode == L"half");
    if (!WriteWhole(output, content, false)) {
        std::fprintf(stderr, "fake-lame: cannot write %s\n", Utf8FromWide(output).c_str());
        return 2;
    }
    return 0;
}
