#pragma once

// The command line's arguments as UTF-8, the program's name left out. On
// Windows they are taken from the wide command line: main's argv holds them
// in the ANSI code page, which loses every letter outside it (a file named
// in Greek on a Western system). Elsewhere argv is taken as it is.

#include <string>
#include <vector>

namespace vellomar {

std::vector<std::string> ProgramArguments(int argc, char* argv[]);

} // namespace vellomar
