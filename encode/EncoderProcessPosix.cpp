// The encoder process on Linux and other POSIX systems: fork and execv.

#include "EncoderProcess.h"
#include "EncoderProcessShared.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellomar {

using process_detail::CannotStart;
using process_detail::UnstartableReason;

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

} // namespace vellomar
