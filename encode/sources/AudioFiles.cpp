#include "AudioFiles.h"

#include "TextHelpers.h"

#include <algorithm>
#include <string>

namespace vellomar {

namespace {

// The lower-cased text after the last "." of the file name; empty without one.
std::string ExtensionOf(std::string_view path) {
    const auto at = path.find_last_of("./\\");
    if (at == std::string_view::npos || path[at] != '.')
        return {};
    return LowerCaseAscii(path.substr(at + 1));
}

} // namespace

bool IsSourceFile(std::string_view path) {
    const std::string extension = ExtensionOf(path);
    return std::find(kSourceExtensions.begin(), kSourceExtensions.end(), extension) !=
           kSourceExtensions.end();
}

bool IsWavSource(std::string_view path) {
    return ExtensionOf(path) == "wav";
}

} // namespace vellomar
