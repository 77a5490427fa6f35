#pragma once

// Wine now and then loses a process it is starting: the new process's Linux
// side ends before the program's first instruction, and CreateProcessW fails
// with ERROR_INTERNAL_ERROR, although the same start a moment later works
// (seen on a CI machine, two starts in a few hundred). On Windows that error
// is a start error like any other, and the process layer reports it as one;
// the Windows test programs start again, a few times, before they judge a
// start.

#include "EncoderProcess.h"
#include "WideText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

inline constexpr int kWineStartAttempts = 5;
inline constexpr DWORD kWineStartPauseMilliseconds = 200;

// Whether a start error of the process layer is that loss: it ends with the
// system's own text for ERROR_INTERNAL_ERROR.
inline bool IsWineStartLoss(const std::string& startError) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, ERROR_INTERNAL_ERROR, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr)
        LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    const std::string tail = Utf8FromWide(reason);
    return !tail.empty() && startError.size() >= tail.size() &&
           startError.compare(startError.size() - tail.size(), tail.size(), tail) == 0;
}

// Calls `start` again, after a pause, while `lost` finds its result to be
// that loss, at most kWineStartAttempts times in all.
template <typename Start, typename Lost>
auto StartDespiteWine(Start start, Lost lost) {
    for (int attempt = 1;; ++attempt) {
        auto result = start();
        if (attempt == kWineStartAttempts || !lost(result))
            return result;
        Sleep(kWineStartPauseMilliseconds);
    }
}

inline vellomar::EncoderOutcome RunEncoderDespiteWine(const std::vector<std::string>& arguments,
                                                      const vellomar::EncoderProcessOptions& options = {}) {
    return StartDespiteWine([&] { return vellomar::RunEncoderProcess(arguments, options); },
                            [](const vellomar::EncoderOutcome& outcome) {
                                return !outcome.Started && IsWineStartLoss(outcome.StartError);
                            });
}

inline std::unique_ptr<vellomar::EncoderProcess> StartEncoderDespiteWine(const std::vector<std::string>& arguments,
                                                                         bool captureOutput) {
    return StartDespiteWine([&] { return std::make_unique<vellomar::EncoderProcess>(arguments, captureOutput); },
                            [](const std::unique_ptr<vellomar::EncoderProcess>& encoder) {
                                return !encoder->Started() && IsWineStartLoss(encoder->Outcome().StartError);
                            });
}

// CreateProcessW with nothing inherited and default start-up information.
inline BOOL CreateProcessDespiteWine(const std::wstring& program, const std::wstring& commandLine, DWORD flags,
                                     PROCESS_INFORMATION& info) {
    return StartDespiteWine(
        [&] {
            std::wstring line = commandLine; // CreateProcessW may write into it
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                  &startup, &info);
        },
        [](BOOL started) { return !started && GetLastError() == ERROR_INTERNAL_ERROR; });
}
