/*
 * Starts a program in a child process, collects what it writes until it ends or its time is up,
 * and reports how it ended. RunProgram prepares arguments and environment before it forks, then
 * gives the child a pseudo-terminal or two pipes. One loop takes turns at reading output through
 * ReadInto, asking whether the child has ended, and calling the test's callback. ChildrenOf and
 * ProcessExists keep no state, so that callback can use them too.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vellomar::testing {

namespace {

// Inherited entries go first, the given ones last. A given name is dropped from the inherited
// ones, so TERM=xterm in the options leaves one TERM, and a name both unset and given is still
// set.
std::vector<std::string> EnvironmentFor(const ProgramRunOptions& options) {
    std::vector<std::string> unset = {"DISPLAY",
                                      "WAYLAND_DISPLAY",
                                      "QT_QPA_PLATFORM",
                                      "NO_COLOR",
                                      "TERM",
                                      "QT_PLUGIN_PATH",
                                      "QT_QPA_PLATFORM_PLUGIN_PATH"};
    unset.insert(unset.end(), options.Unset.begin(), options.Unset.end());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool keep = true;
        for (const std::string& drop : unset)
            keep = keep && name != drop;
        for (const std::string& given : options.Environment)
            keep = keep && name != given.substr(0, given.find('='));
        if (keep)
            environment.push_back(text);
    }
    // Should anything start a window system, it finds no plugin for it.
    environment.push_back("QT_PLUGIN_PATH=/nonexistent");
    environment.push_back("QT_QPA_PLATFORM_PLUGIN_PATH=/nonexistent");
    environment.insert(environment.end(), options.Environment.begin(), options.Environment.end());
    return environment;
}

// Does a single read of at most 4096 bytes, and may block unless poll has reported the descriptor
// first. An interrupted read leaves the stream open for the next round.
void ReadInto(int fd, std::string& text, bool& open) {
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        open = false; // a terminal whose other side is gone says EIO
}

} // namespace

std::string ProgramUnderTest() {
    return VELLOMAR_PROGRAM;
}

std::string FakeEncoder() {
    return VELLOMAR_FAKE_LAME;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const ProgramRunOptions& options) {
    ProgramResult result;
    std::vector<std::string> argvText = {program};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    // These pointers lead into argvText, which must not grow or change from here on; the same
    // holds for envp and envText.
    std::vector<char*> argv;
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = EnvironmentFor(options);
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    int outRead = -1, errRead = -1;
    pid_t pid = -1;
    if (options.Terminal) {
        int terminal = -1;
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        pid = ::forkpty(&terminal, nullptr, nullptr, &size);
        // The child reaches _exit only if execve fails; the test then sees Exited with status 127.
        if (pid == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        outRead = terminal;
    } else {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0)
            return result;
        pid = ::fork();
        if (pid == 0) {
            if (options.OwnProcessGroup)
                ::setpgid(0, 0);
            // An ignored signal stays ignored across execve, which a handler would not.
            if (options.IgnoreHangUp)
                ::signal(SIGHUP, SIG_IGN);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            for (int fd : {out[0], out[1], err[0], err[1], null})
                ::close(fd);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent has closed its own write ends by now; while it held them, read would never
        // report the end of the output.
        outRead = out[0];
        errRead = err[0];
    }
    if (pid < 0)
        return result;
    if (options.OwnProcessGroup)
        ::setpgid(pid, pid); // both sides, so no signal can come before it holds

    const auto deadline = std::chrono::steady_clock::now() + options.Limit;
    bool outOpen = true, errOpen = errRead >= 0;
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2];
        nfds_t count = 0;
        if (outOpen)
            fds[count++] = {outRead, POLLIN, 0};
        if (errOpen)
            fds[count++] = {errRead, POLLIN, 0};
        // The wait is kept to 20 ms so that the end, the deadline and the callback get their turn
        // even when the program is silent.
        if (count > 0 && ::poll(fds, count, 20) > 0) {
            for (nfds_t i = 0; i < count; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (fds[i].fd == outRead)
                    ReadInto(outRead, result.Out, outOpen);
                else
                    ReadInto(errRead, result.Err, errOpen);
            }
        } else if (count == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Asked only until it succeeds, as a reaped id no longer belongs to this child.
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        // A pipe stays open while a descendant holds it, so output written after the program's own
        // end is still read, up to the deadline.
        if (ended && !outOpen && !errOpen)
            break;
        if (ended && options.Terminal) {
            // What is left on the terminal, then done.
            while (outOpen) {
                pollfd last{outRead, POLLIN, 0};
                if (::poll(&last, 1, 100) <= 0)
                    break;
                ReadInto(outRead, result.Out, outOpen);
            }
            break;
        }
        // The child is not yet reaped here, so its id cannot have passed to another process when
        // the callback signals it.
        if (!ended && options.WhileRunning)
            options.WhileRunning(pid, result);
    }
    // Out of time: Exited stays false, as it does for a program ended by a signal, which fails
    // WIFEXITED below.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result.Exited = true;
        result.Status = WEXITSTATUS(status);
    }
    ::close(outRead);
    if (errRead >= 0)
        ::close(errRead);
    return result;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks and brackets.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // For '812 (a) b) S 800 1' the last bracket is the one found, and two characters further
        // on the rest is 'S 800 1': state S, parent 800.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

bool ProcessExists(pid_t pid) {
    // Signal 0 sends nothing. A failure with EPERM still means that the process exists; ESRCH
    // alone means that it does not.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace vellomar::testing
