#pragma once

// Where the encoder is when no location is set: the first `lame` ("lame.exe"
// on Windows) along the PATH that is a file the user may run, as the window
// finds it for its first start.

#include <string>
#include <string_view>

namespace vellomar {

// The encoder's full path along `pathVariable` (the PATH's text), or "".
// Only absolute folders are searched: an empty or relative entry would make
// the program run whatever a "lame" in the current folder is.
std::string EncoderOnPath(std::string_view pathVariable);

// The same along this process's PATH.
std::string EncoderOnSystemPath();

} // namespace vellomar
