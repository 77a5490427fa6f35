#pragma once

// Without a display to open its window on, Qt prints its own warnings
// ("Could not load the Qt platform plugin ...", which reads like a broken
// install) and ends the program with abort(). The program says so itself,
// in one line on standard error, and ends with exit status 1, as a
// command-line tool ends:
// - before Qt is touched, where the environment names no display and no Qt
//   platform (the usual case: a console, ssh, a service), and
// - around the creation of the application object (between the two calls
//   below) where a display is named but cannot be used: Qt's messages are
//   held back meanwhile, shown after a start that works, dropped otherwise.

#include <optional>
#include <string>

namespace vellomar {

// The line to print and exit with where Qt would look for a display the
// environment does not name; nothing where Qt may go ahead (a display, a Qt
// platform by QT_QPA_PLATFORM or -platform, or a system without displays).
std::optional<std::string> MissingDisplay(int argc, char* argv[]);

void BeginNoDisplayExit();
void EndNoDisplayExit();

// The message written then: whether a display was named at all, and how to
// start the program on a virtual one.
std::string NoDisplayMessage();

} // namespace vellomar
