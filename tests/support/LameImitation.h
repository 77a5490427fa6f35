#pragma once

// What both fake encoders (POSIX and Windows) imitate of lame beyond the
// MP3 they write: how it reads its command line, and its progress display.

#include <cstdio>
#include <string>
#include <vector>

namespace fake_lame {

// The switches that take the next argument as their value.
template <typename Char> bool TakesValue(const std::basic_string<Char>& argument) {
    static const char* const kValued[] = {"-m",   "-b",   "-B",   "-V",   "--tt",
                                          "--ta", "--tl", "--ty", "--tc", "--tg"};
    for (const char* valued : kValued)
        if (argument == std::basic_string<Char>(valued, valued + std::char_traits<char>::length(valued)))
            return true;
    return false;
}

// The arguments that are neither a switch nor a switch's value: input and
// output, in that order. "-" alone is positional (standard input or output).
template <typename Char> std::vector<std::basic_string<Char>> PositionalArguments(int argc, Char** argv) {
    std::vector<std::basic_string<Char>> positional;
    for (int i = 1; i < argc; ++i) {
        const std::basic_string<Char> argument = argv[i];
        if (TakesValue(argument))
            ++i;
        else if (argument.size() < 2 || argument[0] != Char('-'))
            positional.push_back(argument);
    }
    return positional;
}

// lame's progress display on stderr: a header, then three lines redrawn in
// place with carriage returns and escape sequences; it ends below them.
inline void DrawProgress() {
    std::fputs("Encoding as 44.1 kHz j-stereo MPEG-1 Layer III (11x) 128 kbps qval=3\n"
               "\r    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \n"
               "     3/21     (14%)|    0:00/    0:00|    0:00/    0:00|   9.0000x|    0:00 \n"
               "00:00-----------\x1b[K\n"
               "    0.0           \x1b[K\x1b[A\x1b[A\x1b[A\r"
               "     6/21     (28%)|    0:00/    0:00|    0:00/    0:00|   9.0000x|    0:00 \n"
               "00:00---------------------\x1b[K\n"
               "    0.0           \x1b[K\n",
               stderr);
    std::fflush(stderr);
}

} // namespace fake_lame
