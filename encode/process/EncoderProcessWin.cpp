// The encoder process on Windows: CreateProcessW with a quoted command line,
// in a job object of its own that ends it once the job's last handle closes.
// That handle is ours alone, so the encoder ends with this program however it
// ends, also when it is killed and no destructor runs.

#include "EncoderProcess.h"
#include "EncoderProcessShared.h"

#include <algorithm>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vellomar::process_detail {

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
    HANDLE Release() { return std::exchange(m_handle, nullptr); }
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
        message = SystemErrorReason(code);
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

// Hands what is readable now to onOutput (at most a megabyte, so a flood of
// output cannot hold the caller); returns false once the pipe broke.
bool Drain(HANDLE pipe, const std::function<void(std::string_view)>& onOutput) {
    char buffer[4096];
    for (int reads = 0; reads < 256; ++reads) {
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
    return true;
}

} // namespace

// A job that ends every process in it when its last handle is closed.
bool CreateKillOnCloseJob(UniqueHandle& job) {
    *job.Out() = ::CreateJobObjectW(nullptr, nullptr);
    if (!job.Valid())
        return false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    return ::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) !=
           FALSE;
}

struct ChildProcess::Handles {
    UniqueHandle Job;
    UniqueHandle Process;
    UniqueHandle Output;
    bool Reaped = false;
};

ChildProcess::ChildProcess() : m_handles(std::make_unique<Handles>()) {}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::Start(const std::vector<std::string>& arguments, bool captureOutput,
                         std::string& startError) {
    const std::string& program = arguments[0];

    // The program token is not parsed with backslash escapes, only up to the
    // next quote; a Windows path cannot hold a quote anyway.
    std::wstring application;
    if (!Widen(program, application) || application.find(L'"') != std::wstring::npos) {
        startError = CannotStart(program, Tr(kNotAFileNameReason));
        return false;
    }
    std::wstring commandLine = L"\"" + application + L"\"";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::wstring wide;
        if (!Widen(arguments[i], wide)) {
            startError = CannotStart(program, Tr(kNotUtf8Reason));
            return false;
        }
        commandLine += L' ';
        AppendQuoted(commandLine, wide);
    }

    // Standard handles must be inheritable to reach the child; the attribute
    // list limits inheritance to exactly these two. Standard error always
    // goes to our pipe, standard output too when captured.
    UniqueHandle outputRead, outputWrite, nullDevice;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(outputRead.Out(), outputWrite.Out(), &inherit, 0) ||
        !::SetHandleInformation(outputRead.Get(), HANDLE_FLAG_INHERIT, 0)) {
        startError = CannotStart(program, SystemMessage(::GetLastError()));
        return false;
    }
    *nullDevice.Out() =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                      OPEN_EXISTING, 0, nullptr);
    if (!nullDevice.Valid()) {
        startError = CannotStart(program, SystemMessage(::GetLastError()));
        return false;
    }
    UniqueHandle job;
    if (!CreateKillOnCloseJob(job)) {
        startError = CannotStart(program, SystemMessage(::GetLastError()));
        return false;
    }
    SIZE_T listSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listMemory(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    HANDLE inherited[2] = {nullDevice.Get(), outputWrite.Get()};
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
        startError = CannotStart(program, SystemMessage(::GetLastError()));
        return false;
    }
    PROCESS_INFORMATION info{};
    BOOL ok = FALSE;
    if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                    nullptr, nullptr)) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        if (!captureOutput) {
            startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
            startup.StartupInfo.wShowWindow = SW_HIDE;
        }
        startup.StartupInfo.hStdInput = nullDevice.Get();
        startup.StartupInfo.hStdOutput = captureOutput ? outputWrite.Get() : nullDevice.Get();
        startup.StartupInfo.hStdError = outputWrite.Get();
        startup.lpAttributeList = list;
        // Hidden either way: captured output is shown by our own window. Suspended
        // until it is in the job, so nothing it starts escapes the job either.
        ok = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                              CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                              nullptr, &startup.StartupInfo, &info);
    }
    DWORD error = ::GetLastError();
    ::DeleteProcThreadAttributeList(list);
    if (!ok) {
        startError = CannotStart(program, SystemMessage(error));
        return false;
    }
    UniqueHandle process(info.hProcess), thread(info.hThread);
    // An encoder that could outlive us is not started at all.
    if (!::AssignProcessToJobObject(job.Get(), process.Get()) || ::ResumeThread(thread.Get()) == DWORD(-1)) {
        error = ::GetLastError();
        ::TerminateProcess(process.Get(), 1);
        ::WaitForSingleObject(process.Get(), INFINITE);
        startError = CannotStart(program, SystemMessage(error));
        return false;
    }
    *m_handles->Job.Out() = job.Release();
    *m_handles->Process.Out() = process.Release();
    // Our copy of the write end must go, or the pipe never reports its end.
    outputWrite.Reset();
    *m_handles->Output.Out() = outputRead.Release();
    return true;
}

void ChildProcess::Read(int milliseconds, const std::function<void(std::string_view)>& deliver) {
    UniqueHandle& output = m_handles->Output;
    if (!output.Valid()) {
        if (milliseconds > 0)
            ::Sleep(static_cast<DWORD>(milliseconds));
        return;
    }
    // An anonymous pipe cannot be waited on: look, then wait on the process
    // (which wakes us at its end) and look again.
    bool got = false;
    const auto counting = [&](std::string_view chunk) {
        got = true;
        deliver(chunk);
    };
    if (!Drain(output.Get(), counting)) {
        output.Reset();
        return;
    }
    if (got || milliseconds <= 0)
        return;
    if (!m_handles->Reaped)
        ::WaitForSingleObject(m_handles->Process.Get(), static_cast<DWORD>(milliseconds));
    if (!Drain(output.Get(), counting))
        output.Reset();
}

void ChildProcess::ClosePipe() {
    m_handles->Output.Reset();
}

bool ChildProcess::Reap(bool block, EncoderOutcome& outcome) {
    if (m_handles->Reaped || !m_handles->Process.Valid())
        return true;
    if (::WaitForSingleObject(m_handles->Process.Get(), block ? INFINITE : 0) == WAIT_TIMEOUT)
        return false;
    m_handles->Reaped = true;
    DWORD code = 0;
    if (::GetExitCodeProcess(m_handles->Process.Get(), &code) && code != STILL_ACTIVE) {
        // An unhandled exception ends a process with its NTSTATUS error code.
        outcome.ExitedNormally = (code & 0xF0000000u) != 0xC0000000u;
        outcome.ExitCode = static_cast<int>(code);
    }
    return true;
}

void ChildProcess::Terminate() {
    // Windows has no polite request a console program without a console
    // could receive: a stop ends it at once, with whatever it started.
    if (!m_handles->Reaped && m_handles->Job.Valid())
        ::TerminateJobObject(m_handles->Job.Get(), 1);
}

void ChildProcess::Kill() {
    Terminate();
}

bool ChildProcess::AddWaitHandles(std::vector<std::intptr_t>& handles, bool /*withOutput*/) const {
    if (!m_handles->Reaped && m_handles->Process.Valid())
        handles.push_back(reinterpret_cast<std::intptr_t>(m_handles->Process.Get()));
    // An anonymous pipe cannot be waited on: its output is only seen by looking.
    return !m_handles->Output.Valid();
}

bool ChildProcess::OutputOpen() const {
    return m_handles->Output.Valid();
}

void WaitForHandles(const std::vector<std::intptr_t>& handles, int milliseconds) {
    std::vector<HANDLE> objects;
    for (const std::intptr_t handle : handles)
        if (objects.size() < MAXIMUM_WAIT_OBJECTS)
            objects.push_back(reinterpret_cast<HANDLE>(handle));
    const DWORD limit = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    if (objects.empty())
        ::Sleep(limit == INFINITE ? 0 : limit);
    else
        ::WaitForMultipleObjects(static_cast<DWORD>(objects.size()), objects.data(), FALSE, limit);
}

} // namespace vellomar::process_detail
