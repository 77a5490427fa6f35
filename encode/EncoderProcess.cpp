#include "EncoderProcess.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vellomar {
namespace {

constexpr const char* kNoProgram = "No encoder program was given.";

std::string CannotStart(const std::string& program, const std::string& reason) {
    return "Cannot start \"" + program + "\": " + reason;
}

bool HasZeroByte(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument.find('\0') != std::string::npos; });
}

// Why no program can be started from these arguments at all, or "" when one can.
std::string UnstartableReason(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty())
        return kNoProgram;
    // exec would cut such an argument short without a word.
    if (HasZeroByte(arguments))
        return CannotStart(arguments[0], "an argument contains a zero byte.");
    return {};
}

} // namespace

#ifndef _WIN32

namespace {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// The child moves its descriptors onto 0, 1 and 2 with dup2. If one of ours
// already sat on such a number (the caller runs with a standard descriptor
// closed), dup2 would either be a no-op that keeps close-on-exec set or
// overwrite another one of ours first.
bool LiftAboveStandard(UniqueFd& fd) {
    if (fd.Get() > 2)
        return true;
    const int lifted = ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 3);
    if (lifted < 0)
        return false;
    fd.Reset(lifted);
    return true;
}

bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return LiftAboveStandard(readEnd) && LiftAboveStandard(writeEnd);
}

// Waits for the child if we leave early (a callback threw), so no zombie stays.
class ChildReaper {
public:
    explicit ChildReaper(pid_t pid) : m_pid(pid) {}
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;
    ~ChildReaper() {
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    // Returns true once the child has ended; status is then its wait status,
    // or -1 when it was reaped elsewhere (SIGCHLD ignored by someone else).
    bool TryReap(bool block, int& status) {
        for (;;) {
            const pid_t result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
            if (result == m_pid) {
                m_pid = -1;
                return true;
            }
            if (result == 0)
                return false;
            if (errno == EINTR)
                continue;
            m_pid = -1;
            status = -1;
            return true;
        }
    }

private:
    pid_t m_pid;
};

// --- Child side: between fork and exec only async-signal-safe calls; other
// threads of ours may have held locks that the copy can never release.

void CloseRange(int first, int last, int openMax) {
    if (first > last)
        return;
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0u) == 0)
        return;
#endif
    const int end = std::min(last, openMax - 1);
    for (int fd = first; fd <= end; ++fd)
        ::close(fd);
}

[[noreturn]] void ReportAndExit(int reportFd, int error) {
    const char* bytes = reinterpret_cast<const char*>(&error);
    std::size_t done = 0;
    while (done < sizeof error) {
        const ssize_t written = ::write(reportFd, bytes + done, sizeof error - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    ::_exit(127);
}

[[noreturn]] void RunChild(char* const argv[], int inFd, int outFd, int reportFd, int openMax,
                           const sigset_t& callerMask) {
    // A signal arriving before exec must not run one of our handlers in here.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
            current.sa_handler != SIG_IGN) {
            struct sigaction reset {};
            reset.sa_handler = SIG_DFL;
            ::sigaction(sig, &reset, nullptr);
        }
    }
    if (::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0)
        ReportAndExit(reportFd, errno);
    // Only 0, 1, 2 go to the encoder; the report pipe closes itself on exec.
    CloseRange(3, reportFd - 1, openMax);
    CloseRange(reportFd + 1, INT_MAX, openMax);
    ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    ::execv(argv[0], argv);
    ReportAndExit(reportFd, errno);
}

// --- Parent side.

// Hands everything readable now to onOutput; returns false at end of data.
bool Drain(int fd, const std::function<void(std::string_view)>& onOutput) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            if (onOutput)
                onOutput(std::string_view(buffer, static_cast<std::size_t>(got)));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void SleepMilliseconds(int milliseconds) {
    // poll without descriptors sleeps without touching any signal state.
    ::poll(nullptr, 0, milliseconds);
}

} // namespace

EncoderOutcome RunEncoderProcess(const std::vector<std::string>& arguments,
                                 const EncoderProcessOptions& options) {
    EncoderOutcome outcome;
    outcome.StartError = UnstartableReason(arguments);
    if (!outcome.StartError.empty())
        return outcome;
    const std::string& program = arguments[0];

    // Everything the child needs is prepared before fork: it must not allocate.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const long openMaxValue = ::sysconf(_SC_OPEN_MAX);
    const int openMax = (openMaxValue > 0 && openMaxValue < INT_MAX) ? static_cast<int>(openMaxValue) : 65536;

    UniqueFd nullDevice(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!nullDevice.Valid() || !LiftAboveStandard(nullDevice)) {
        outcome.StartError =
            CannotStart(program, std::string("cannot open /dev/null: ") + std::strerror(errno));
        return outcome;
    }
    UniqueFd outputRead, outputWrite;
    if (options.CaptureOutput && !MakePipe(outputRead, outputWrite)) {
        outcome.StartError = CannotStart(program, std::strerror(errno));
        return outcome;
    }
    // The child writes its exec errno here; a successful exec closes it empty.
    UniqueFd reportRead, reportWrite;
    if (!MakePipe(reportRead, reportWrite)) {
        outcome.StartError = CannotStart(program, std::strerror(errno));
        return outcome;
    }

    // Signals stay blocked across fork so none is handled in the child before
    // it has dropped our handlers; only this thread's mask changes, briefly.
    sigset_t all, callerMask;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &callerMask);
    const pid_t pid = ::fork();
    if (pid == 0)
        RunChild(argv.data(), nullDevice.Get(), options.CaptureOutput ? outputWrite.Get() : nullDevice.Get(),
                 reportWrite.Get(), openMax, callerMask);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    if (pid < 0) {
        outcome.StartError = CannotStart(program, std::strerror(forkError));
        return outcome;
    }

    ChildReaper reaper(pid);
    reportWrite.Reset();
    outputWrite.Reset();
    nullDevice.Reset();

    int childError = 0;
    ssize_t got;
    while ((got = ::read(reportRead.Get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    reportRead.Reset();
    int status = 0;
    if (got == static_cast<ssize_t>(sizeof childError)) {
        reaper.TryReap(true, status);
        outcome.StartError = CannotStart(program, std::strerror(childError));
        return outcome;
    }
    outcome.Started = true;

    if (outputRead.Valid()) {
        const int flags = ::fcntl(outputRead.Get(), F_GETFL);
        ::fcntl(outputRead.Get(), F_SETFL, flags | O_NONBLOCK);
    }
    const int pollMilliseconds = std::max(1, options.PollMilliseconds);
    bool ended = false;
    if (!outputRead.Valid() && !options.WhileWaiting)
        ended = reaper.TryReap(true, status);
    while (!ended) {
        if (outputRead.Valid()) {
            pollfd entry{outputRead.Get(), POLLIN, 0};
            const int ready = ::poll(&entry, 1, pollMilliseconds);
            if (ready > 0 && !Drain(outputRead.Get(), options.OnOutput))
                outputRead.Reset();
            else if (ready < 0 && errno != EINTR)
                outputRead.Reset();
        } else {
            SleepMilliseconds(pollMilliseconds);
        }
        ended = reaper.TryReap(false, status);
        if (!ended && options.WhileWaiting)
            options.WhileWaiting();
    }
    // What the child wrote just before it ended. A descendant of the encoder
    // may still hold the pipe open; we take what is there and do not wait.
    if (outputRead.Valid())
        Drain(outputRead.Get(), options.OnOutput);

    if (status != -1 && WIFEXITED(status)) {
        outcome.ExitedNormally = true;
        outcome.ExitCode = WEXITSTATUS(status);
    }
    return outcome;
}

#else // _WIN32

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

#endif // _WIN32

} // namespace vellomar
