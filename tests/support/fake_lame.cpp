// fake-lame: a stand-in for the LAME encoder in tests. Standard library and
// POSIX only.
//
// It reads lame's command line: the switches -m -b -B -V --tt --ta --tl --ty
// --tc --tg take the next argument as their value; any other argument that
// starts with "-" (but is not "-" alone) is a flag; the first two remaining
// arguments are the input and the output path.
//
// Environment:
//   FAKE_LAME_LOG   file to append one line per run to: the arguments after
//                   argv[0], joined by the byte 0x1F, ended by "\n". argv[0] is
//                   not recorded (the program path is whatever the caller
//                   started). A run without arguments and a run with one empty
//                   argument both give an empty line; arguments holding "\n"
//                   cannot be told apart in the log.
//   FAKE_LAME_FDS   file to overwrite with the descriptors open in this
//                   process at start, one per line: "<number> <link target>",
//                   e.g. "1 /dev/null" or "1 pipe:[1234]".
//   FAKE_LAME_SIGMASK  file to overwrite with the signals blocked in this
//                   process at start, as their numbers, each followed by " ".
//   FAKE_LAME_IGNORE_TERM  when set, SIGTERM is ignored (a stop must kill).
//   FAKE_LAME_MODE  what to do:
//     write   (default) write an MP3 of silent MPEG-1 layer III frames as
//             long as the input WAV (by its header) plus lame's usual delay,
//             one frame when the input cannot be read; exit 0
//     half    as write, but only half as long (an encoder that stopped
//             early without saying so), exit 0
//     fail    exit 1 without writing or printing
//     kill    kill itself with SIGKILL without writing
//     empty   create an empty output file, exit 0
//     nowrite exit 0 without touching the output path
//     junk    write "RIFF" text that is no MP3 data, exit 0
//     part    write the start of an MP3, draw a progress display on stderr
//             (carriage returns and escape sequences, as lame does), print
//             "fake-lame: Error writing the output file" and exit 1
//     crash   write the start of an MP3, then kill itself with SIGKILL
//     reject  print "fake-lame: unrecognized option <switch>" to stderr
//             (the switch is --voice when given, else the first one), exit 1
//     interrupt  write the start of an MP3, wait 500 ms (the run is waiting
//             for it by then), then end by SIGINT, as a terminal's Ctrl+C
//             ends it
//     hang    write the start of an MP3 and draw a progress line, then wait
//             to be stopped (gives up after 60 s with exit 1)
//     flood   write 8 MiB to stderr, then as write
//     gate    wait until the file named by FAKE_LAME_GATE holds something
//             (at most 60 s; the run creates each output empty before its
//             encoder starts), then as write
//     echo    print "fake-lame: encoding <input>" to stdout and
//             "fake-lame: writing <output>" to stderr, then as write
//     sleep   sleep 300 ms, then as write
//     touch   set the input's modification time a minute ahead (a file
//             rewritten in place while it is encoded), then as write
//   An unknown mode, or a command line without an output path, prints a
//   message to stderr and exits 2.

#include "LameImitation.h"
#include "SilentMp3.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteFile(const char* path, const std::string& text, int flags) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, text);
    return ::close(fd) == 0 && ok;
}

std::string OpenDescriptors() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return "cannot list /proc/self/fd\n";
    const int own = ::dirfd(folder);
    std::string listing;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        target[length > 0 ? length : 0] = '\0';
        listing += std::string(entry->d_name) + " " + target + "\n";
    }
    ::closedir(folder);
    return listing;
}

// An MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz), as an MP3 begins.
const std::string kFrameHeader = "\xFF\xFB\x90\x64";


std::string BlockedSignals() {
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    std::string listing;
    for (int sig = 1; sig < NSIG; ++sig)
        if (::sigismember(&blocked, sig) == 1)
            listing += std::to_string(sig) + " ";
    return listing;
}


} // namespace

int main(int argc, char** argv) {
    // Before anything here could change it: the mask exec handed over.
    if (const char* maskPath = std::getenv("FAKE_LAME_SIGMASK"))
        WriteFile(maskPath, BlockedSignals(), O_TRUNC);
    if (std::getenv("FAKE_LAME_IGNORE_TERM") != nullptr)
        std::signal(SIGTERM, SIG_IGN);
    // Listed first, before this program opens anything of its own.
    if (const char* fdsPath = std::getenv("FAKE_LAME_FDS"))
        WriteFile(fdsPath, OpenDescriptors(), O_TRUNC);

    if (const char* logPath = std::getenv("FAKE_LAME_LOG")) {
        std::string line;
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                line += '\x1F';
            line += argv[i];
        }
        // One write per run, so runs never interleave within a line.
        WriteFile(logPath, line + "\n", O_APPEND);
    }

    const std::vector<std::string> positional = fake_lame::PositionalArguments(argc, argv);

    const char* modeText = std::getenv("FAKE_LAME_MODE");
    const std::string mode = modeText != nullptr ? modeText : "write";
    if (mode == "fail")
        return 1;
    if (mode == "kill") {
        std::raise(SIGKILL);
        return 3; // not reached
    }
    if (mode == "nowrite")
        return 0;
    if (mode == "reject") {
        std::string rejected;
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--voice" || (rejected.empty() && argument.size() > 1 && argument[0] == '-'))
                rejected = argument;
        }
        std::fprintf(stderr, "fake-lame: unrecognized option %s\n", rejected.c_str());
        return 1;
    }
    static const char* const kModes[] = {"write", "half", "empty", "echo", "sleep",     "junk", "part",
                                         "crash", "hang", "flood", "gate", "interrupt", "touch"};
    bool known = false;
    for (const char* name : kModes)
        known = known || mode == name;
    if (!known) {
        std::fprintf(stderr, "fake-lame: unknown FAKE_LAME_MODE \"%s\"\n", mode.c_str());
        return 2;
    }
    if (positional.size() < 2) {
        std::fprintf(stderr, "fake-lame: no output path on the command line\n");
        return 2;
    }
    const std::string& input = positional[0];
    const std::string& output = positional[1];

    if (mode == "echo") {
        std::printf("fake-lame: encoding %s\n", input.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "fake-lame: writing %s\n", output.c_str());
    }
    if (mode == "sleep")
        ::usleep(300 * 1000);
    if (mode == "touch") {
        struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 60, 0}};
        ::utimensat(AT_FDCWD, input.c_str(), times, 0);
    }
    if (mode == "gate") {
        const char* gate = std::getenv("FAKE_LAME_GATE");
        struct stat info {};
        for (int i = 0; i < 6000 && gate != nullptr && (::stat(gate, &info) != 0 || info.st_size == 0); ++i)
            ::usleep(10 * 1000);
    }
    if (mode == "flood") {
        const std::string block(64 * 1024, 'x');
        for (int i = 0; i < 128; ++i)
            if (!WriteAll(2, block))
                return 2;
    }

    if (mode == "part" || mode == "crash" || mode == "hang" || mode == "interrupt") {
        if (!WriteFile(output.c_str(), kFrameHeader + std::string(1000, '\0'), O_TRUNC))
            return 2;
        fake_lame::DrawProgress();
        if (mode == "crash")
            std::raise(SIGKILL);
        if (mode == "interrupt") {
            ::usleep(500 * 1000);
            std::signal(SIGINT, SIG_DFL); // also where the test was started with it ignored
            std::raise(SIGINT);
        }
        if (mode == "hang") {
            for (int i = 0; i < 600; ++i)
                ::usleep(100 * 1000);
            return 1;
        }
        std::fputs("fake-lame: Error writing the output file\n", stderr);
        return 1;
    }

    const std::string content = mode == "empty" ? ""
                                : mode == "junk"
                                    ? "RIFF this is no MP3 data\n"
                                    : fake_lame::FakeMp3For(std::fopen(input.c_str(), "rb"), mode == "half");
    if (!WriteFile(output.c_str(), content, O_TRUNC)) {
        std::fprintf(stderr, "fake-lame: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
        return 2;
    }
    return 0;
}
