#pragma once

// `vellomar --encode [options] PATH...`: the window's run from a terminal,
// a script or another machine, with no display and no window system.

#include <string>
#include <vector>

namespace vellomar::cli {

// The exit statuses a script can tell apart.
inline constexpr int kAllThrough = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kWrongRequest = 2;
inline constexpr int kStopped = 130;

// arguments: everything after the program's name, --encode among them.
int EncodeFromTerminal(const std::vector<std::string>& arguments);

} // namespace vellomar::cli
