#pragma once

// Without a display to open its window on, Qt ends the program with abort()
// (exit status 134, a core dump where they are kept) after a text about
// reinstalling its plugins. Between these two calls, around the creation of
// the application object, that end is replaced by a plain message on
// standard error and exit status 1, as a command-line tool ends.

#include <string>

namespace vellomar {

void BeginNoDisplayExit();
void EndNoDisplayExit();

// The message written then: whether a display was named at all, and how to
// start the program on a virtual one.
std::string NoDisplayMessage();

} // namespace vellomar
