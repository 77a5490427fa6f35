// The encoder process on Windows: CreateProcessW with a quoted command line.

#include "EncoderProcess.h"
#include "EncoderProcessShared.h"

#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vellomar {

using process_detail::CannotStart;
using process_detail::UnstartableReason;

namespace {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE Get() const { return m_handle; }
    HANDLE* Out() { return &m_handle; }
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    void Reset() {
        if (Valid())
            ::CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

bool Widen(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (count <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(count));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), count) ==
           count;
}

std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) {
        const int bytes =
            ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        message.resize(static_cast<std::size_t>(std::max(bytes, 0)));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), bytes, nullptr,
                              nullptr);
        while (!message.empty() &&
               (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
    }
    if (text != nullptr)
        ::LocalFree(text);
    if (message.empty())
        message = "system error " + std::to_string(code);
    return message;
}

// Quotes one argument so that the C runtime's parser gives it back unchanged.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

// Hands everything readable now to onOutput; returns false once the pipe broke.
bool Drain(HANDLE pipe, const std::function<void(std::string_view)>& onOutput) {
    char buffer[4096];
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available == 0)
            return true;
        DWORD got = 0;
        const DWORD wanted = std::min<DWORD>(available, sizeof buffer);
        if (!::ReadFile(pipe, buffer, wanted, &got, nullptr) || got == 0)
            return false;
        if (onOutput)
            onOutput(std::string_view(buffer, got));
    }
}

// Waits for the process if we leave early (a callback threw).
struct ProcessWaiter {
    HANDLE process;
    bool armed = true;
    ~ProcessWaiter() {
        if (armed)
            ::WaitForSingleObject(process, INFINITE);
    }
};

} // namespace

EncoderOutcome RunEncoderProcess(const std::vector<std::string>& arguments,
                                 const EncoderProcessOptions& options) {
    EncoderOutcome outcome;
    outcome.StartError = UnstartableReason(arguments);
    if (!outcome.StartError.empty())
        return outcome;
    const std::string& program = arguments[0];

    // The program token is not parsed with backslash escapes, only up to the
    // next quote; a Windows path cannot hold a quote anyway.
    std::wstring application;
    if (!Widen(program, application) || application.find(L'"') != std::wstring::npos) {
        outcome.StartError = CannotStart(program, "the path is not a valid file name.");
        return outcome;
    }
    std::wstring commandLine = L"\"" + application + L"\"";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::wstring wide;
        if (!Widen(arguments[i], wide)) {
            outcome.StartError = CannotStart(program, "an argument is not valid UTF-8 text.");
            return outcome;
        }
        commandLine += L' ';
        AppendQuoted(commandLine, wide);
    }

    PROCESS_INFORMATION info{};
    UniqueHandle outputRead, outputWrite, nullInput;
    // Hidden either way: captured output is shown by our own window.
    DWORD flags = CREATE_NO_WINDOW;
    BOOL ok = FALSE;
    if (!options.CaptureOutput) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
        startup.wShowWindow = SW_HIDE;
        ok = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                              nullptr, nullptr, &startup, &info);
    } else {
        // Standard handles must be inheritable to reach the child; the
        // attribute list limits inheritance to exactly these two.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!::CreatePipe(outputRead.Out(), outputWrite.Out(), &inherit, 0) ||
            !::SetHandleInformation(outputRead.Get(), HANDLE_FLAG_INHERIT, 0)) {
            outcome.StartError = CannotStart(program, SystemMessage(::GetLastError()));
            return outcome;
        }
        *nullInput.Out() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                         OPEN_EXISTING, 0, nullptr);
        if (!nullInput.Valid()) {
            outcome.StartError = CannotStart(program, SystemMessage(::GetLastError()));
            return outcome;
        }
        SIZE_T listSize = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
        std::vector<char> listMemory(listSize);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
        HANDLE inherited[2] = {nullInput.Get(), outputWrite.Get()};
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
            outcome.StartError = CannotStart(program, SystemMessage(::GetLastError()));
            return outcome;
        }
        if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                        sizeof inherited, nullptr, nullptr)) {
            STARTUPINFOEXW startup{};
            startup.StartupInfo.cb = sizeof startup;
            startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
            startup.StartupInfo.hStdInput = nullInput.Get();
            startup.StartupInfo.hStdOutput = outputWrite.Get();
            startup.StartupInfo.hStdError = outputWrite.Get();
            startup.lpAttributeList = list;
            ok = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  flags | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                  &startup.StartupInfo, &info);
        }
        const DWORD error = ::GetLastError();
        ::DeleteProcThreadAttributeList(list);
        ::SetLastError(error);
    }
    if (!ok) {
        outcome.StartError = CannotStart(program, SystemMessage(::GetLastError()));
        return outcome;
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);
    thread.Reset();
    // Our copy of the write end must go, or the pipe never reports its end.
    outputWrite.Reset();
    nullInput.Reset();
    outcome.Started = true;

    {
        ProcessWaiter waiter{process.Get()};
        const DWORD pollMilliseconds = static_cast<DWORD>(std::max(1, options.PollMilliseconds));
        for (;;) {
            if (outputRead.Valid() && !Drain(outputRead.Get(), options.OnOutput))
                outputRead.Reset();
            const DWORD waited = ::WaitForSingleObject(process.Get(), pollMilliseconds);
            if (waited != WAIT_TIMEOUT)
                break;
            if (options.WhileWaiting)
                options.WhileWaiting();
        }
        waiter.armed = false;
    }
    if (outputRead.Valid())
        Drain(outputRead.Get(), options.OnOutput);

    DWORD code = 0;
    if (::GetExitCodeProcess(process.Get(), &code) && code != STILL_ACTIVE) {
        // An unhandled exception ends a process with its NTSTATUS error code.
        outcome.ExitedNormally = (code & 0xF0000000u) != 0xC0000000u;
        outcome.ExitCode = static_cast<int>(code);
    }
    return outcome;
}

} // namespace vellomar
