#pragma once

// Paths are UTF-8 everywhere in the program; TagLib opens wide names on
// Windows and bytes elsewhere. NativeName gives what its file classes take.

#include <string>

namespace vellomar {

#ifdef _WIN32
std::wstring NativeName(const std::string& path);
#else
inline const std::string& NativeName(const std::string& path) {
    return path;
}
#endif

} // namespace vellomar
