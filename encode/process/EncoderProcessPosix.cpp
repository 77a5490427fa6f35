// The encoder process on Linux and other POSIX systems: a vfork-style clone
// (fork elsewhere) and execve.

#include "EncoderEnvironment.h"
#include "EncoderProcess.h"
#include "EncoderProcessShared.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace vellomar::process_detail {

namespace {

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

struct ChildStart {
    char* const* Argv;
    char* const* Envp;
    int InFd, OutFd, ErrFd;
    int OpenMax;
    const sigset_t* CallerMask;
    pid_t Parent;
    // Where the child leaves the errno of a failed exec: in our own memory
    // when it shares it (we are suspended until it has exec'd or ended),
    // else written to the report pipe, which a successful exec closes empty.
    int* SharedError = nullptr;
    int ReportFd = -1;
};

[[noreturn]] void ReportAndExit(const ChildStart& c, int error) {
    if (c.SharedError != nullptr) {
        *c.SharedError = error;
        ::_exit(127);
    }
    const char* bytes = reinterpret_cast<const char*>(&error);
    std::size_t done = 0;
    while (done < sizeof error) {
        const ssize_t written = ::write(c.ReportFd, bytes + done, sizeof error - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    ::_exit(127);
}

[[noreturn]] void RunChild(const ChildStart& c) {
#ifdef __linux__
    // Should the program die without stopping us, the encoder goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != c.Parent)
        ::_exit(127);
#endif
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
    if (::dup2(c.InFd, 0) < 0 || ::dup2(c.OutFd, 1) < 0 || ::dup2(c.ErrFd, 2) < 0)
        ReportAndExit(c, errno);
    // Only 0, 1, 2 go to the encoder; a report pipe closes itself on exec.
    if (c.ReportFd >= 0) {
        CloseRange(3, c.ReportFd - 1, c.OpenMax);
        CloseRange(c.ReportFd + 1, INT_MAX, c.OpenMax);
    } else {
        CloseRange(3, INT_MAX, c.OpenMax);
    }
    ::pthread_sigmask(SIG_SETMASK, c.CallerMask, nullptr);
    ::execve(c.Argv[0], c.Argv, c.Envp);
    ReportAndExit(c, errno);
}

#if defined(__linux__) && !defined(VELLOMAR_ENCODER_FORK)
int ChildEntry(void* start) {
    RunChild(*static_cast<const ChildStart*>(start));
}

// The stack a cloned child runs on until its exec. Each thread keeps one:
// mapping and unmapping it for every encoder cost more than the rest of the
// start (page faults, and a flush of every processor's address cache). This
// thread is suspended until its child has exec'd or ended, so one is enough.
constexpr std::size_t kCloneStackBytes = 256 * 1024;

char* ThreadCloneStack() {
    struct Stack {
        void* Base = ::mmap(nullptr, kCloneStackBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        ~Stack() {
            if (Base != MAP_FAILED)
                ::munmap(Base, kCloneStackBytes);
        }
    };
    thread_local const Stack stack;
    return stack.Base == MAP_FAILED ? nullptr : static_cast<char*>(stack.Base);
}
#endif

// --- Parent side.

// Starts the child as posix_spawn does on Linux: sharing our memory until it
// execs (we wait meanwhile), on a stack of its own. A fork would copy the page
// tables of the whole window first and make every page we then write fault
// once: milliseconds per encoder, which count in a queue of short files.
// Returns the child's pid, or -1 with errno set; childError is the errno of
// its failed exec, 0 when it runs the program.
pid_t StartChild(ChildStart& start, int& childError) {
    childError = 0;
#if defined(__linux__) && !defined(VELLOMAR_ENCODER_FORK)
    if (char* stack = ThreadCloneStack()) {
        int sharedError = 0;
        start.SharedError = &sharedError;
        const pid_t pid = ::clone(ChildEntry, stack + kCloneStackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
        if (pid > 0)
            childError = sharedError;
        return pid;
    }
#endif
    UniqueFd reportRead, reportWrite;
    if (!MakePipe(reportRead, reportWrite))
        return -1;
    start.ReportFd = reportWrite.Get();
    const pid_t pid = ::fork();
    if (pid == 0)
        RunChild(start);
    if (pid < 0)
        return -1;
    reportWrite.Reset();
    ssize_t got;
    while ((got = ::read(reportRead.Get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof childError))
        childError = 0;
    return pid;
}

int OpenMax() {
    static const int openMax = [] {
        const long value = ::sysconf(_SC_OPEN_MAX);
        return (value > 0 && value < INT_MAX) ? static_cast<int>(value) : 65536;
    }();
    return openMax;
}

// Hands what is readable now to onOutput (at most a megabyte, so a flood of
// output cannot hold the caller); returns false at end of data.
bool Drain(int fd, const std::function<void(std::string_view)>& onOutput) {
    char buffer[4096];
    for (int reads = 0; reads < 256; ++reads) {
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
    return true;
}

void SleepMilliseconds(int milliseconds) {
    // poll without descriptors sleeps without touching any signal state.
    ::poll(nullptr, 0, milliseconds);
}

} // namespace

// A descriptor that becomes readable when the child ends, or -1 where the
// kernel has none (before Linux 5.3). It is close-on-exec by itself.
int OpenEndNotice(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

struct ChildProcess::Handles {
    pid_t Pid = -1; // -1 once reaped
    UniqueFd Output;
    UniqueFd End; // pidfd of the child
};

ChildProcess::ChildProcess() : m_handles(std::make_unique<Handles>()) {}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::Start(const std::vector<std::string>& arguments, bool captureOutput,
                         std::string& startError) {
    const std::string& program = arguments[0];

    // Everything the child needs is prepared before fork: it must not allocate.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> ours;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        ours.emplace_back(*entry);
    const std::vector<std::string> environment = EncoderEnvironment(ours);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    UniqueFd nullDevice(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!nullDevice.Valid() || !LiftAboveStandard(nullDevice)) {
        startError = CannotStart(program, NullDeviceReason(std::strerror(errno)));
        return false;
    }
    UniqueFd outputRead, outputWrite;
    if (!MakePipe(outputRead, outputWrite)) {
        startError = CannotStart(program, std::strerror(errno));
        return false;
    }

    // Signals stay blocked across fork so none is handled in the child before
    // it has dropped our handlers; only this thread's mask changes, briefly.
    sigset_t all, callerMask;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &callerMask);
    ChildStart child{argv.data(),       envp.data(),
                     nullDevice.Get(),  captureOutput ? outputWrite.Get() : nullDevice.Get(),
                     outputWrite.Get(), OpenMax(),
                     &callerMask,       ::getpid()};
    int childError = 0;
    const pid_t pid = StartChild(child, childError);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    if (pid < 0) {
        startError = CannotStart(program, std::strerror(forkError));
        return false;
    }
    m_handles->Pid = pid;
    outputWrite.Reset();
    nullDevice.Reset();

    if (childError != 0) {
        EncoderOutcome ignored;
        Reap(true, ignored);
        startError = CannotStart(program, std::strerror(childError));
        return false;
    }
    const int flags = ::fcntl(outputRead.Get(), F_GETFL);
    ::fcntl(outputRead.Get(), F_SETFL, flags | O_NONBLOCK);
    m_handles->Output.Reset(outputRead.Release());
    m_handles->End.Reset(OpenEndNotice(pid));
    return true;
}

void ChildProcess::Read(int milliseconds, const std::function<void(std::string_view)>& deliver) {
    UniqueFd& output = m_handles->Output;
    if (!output.Valid()) {
        if (milliseconds > 0)
            SleepMilliseconds(milliseconds);
        return;
    }
    pollfd entry{output.Get(), POLLIN, 0};
    const int ready = ::poll(&entry, 1, milliseconds);
    if (ready > 0 && !Drain(output.Get(), deliver))
        output.Reset();
    else if (ready < 0 && errno != EINTR)
        output.Reset();
}

void ChildProcess::ClosePipe() {
    m_handles->Output.Reset();
}

bool ChildProcess::Reap(bool block, EncoderOutcome& outcome) {
    if (m_handles->Pid <= 0)
        return true;
    int status = 0;
    for (;;) {
        const pid_t result = ::waitpid(m_handles->Pid, &status, block ? 0 : WNOHANG);
        if (result == 0)
            return false;
        if (result < 0 && errno == EINTR)
            continue;
        m_handles->Pid = -1;
        m_handles->End.Reset();
        if (result < 0) // reaped elsewhere (SIGCHLD ignored by someone else): nothing is known
            return true;
        if (WIFEXITED(status)) {
            outcome.ExitedNormally = true;
            outcome.ExitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            outcome.Signal = WTERMSIG(status);
        }
        return true;
    }
}

void ChildProcess::Terminate() {
    if (m_handles->Pid > 0)
        ::kill(m_handles->Pid, SIGTERM);
}

void ChildProcess::Kill() {
    if (m_handles->Pid > 0)
        ::kill(m_handles->Pid, SIGKILL);
}

bool ChildProcess::AddWaitHandles(std::vector<std::intptr_t>& handles, bool withOutput) const {
    if (withOutput && m_handles->Output.Valid())
        handles.push_back(m_handles->Output.Get());
    if (m_handles->Pid <= 0)
        return true;
    if (!m_handles->End.Valid())
        return false;
    handles.push_back(m_handles->End.Get());
    return true;
}

bool ChildProcess::OutputOpen() const {
    return m_handles->Output.Valid();
}

void WaitForHandles(const std::vector<std::intptr_t>& handles, int milliseconds) {
    std::vector<pollfd> entries;
    entries.reserve(handles.size());
    for (const std::intptr_t handle : handles)
        entries.push_back({static_cast<int>(handle), POLLIN, 0});
    // An interrupted wait simply returns: the caller looks and waits again.
    ::poll(entries.data(), entries.size(), milliseconds < 0 ? -1 : milliseconds);
}

} // namespace vellomar::process_detail
