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
//   FAKE_LAME_MODE  what to do:
//     write  (default) write "FAKE MP3\n" to the output path, exit 0
//     fail   exit 1 without writing
//     kill   kill itself with SIGKILL without writing
//     empty  create an empty output file, exit 0
//     echo   print "fake-lame: encoding <input>" to stdout and
//            "fake-lame: writing <output>" to stderr, then as write
//     sleep  sleep 300 ms, then as write
//   An unknown mode, or a command line without an output path, prints a
//   message to stderr and exits 2.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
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

bool TakesValue(const std::string& argument) {
    static const char* const kValued[] = {"-m",   "-b",   "-B",   "-V",   "--tt",
                                          "--ta", "--tl", "--ty", "--tc", "--tg"};
    for (const char* valued : kValued)
        if (argument == valued)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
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

    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (TakesValue(argument))
            ++i;
        else if (argument.size() < 2 || argument[0] != '-')
            positional.push_back(argument);
    }

    const char* modeText = std::getenv("FAKE_LAME_MODE");
    const std::string mode = modeText != nullptr ? modeText : "write";
    if (mode == "fail")
        return 1;
    if (mode == "kill") {
        std::raise(SIGKILL);
        return 3; // not reached
    }
    if (mode != "write" && mode != "empty" && mode != "echo" && mode != "sleep") {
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

    const std::string content = mode == "empty" ? "" : "FAKE MP3\n";
    if (!WriteFile(output.c_str(), content, O_TRUNC)) {
        std::fprintf(stderr, "fake-lame: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
        return 2;
    }
    return 0;
}
