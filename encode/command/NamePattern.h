#pragma once

// Output names from a pattern such as "{albumartist}/{album}/{track} - {title}":
// the MP3's path below the output folder (below the recording's own folder
// where no output folder is set), made from the tags the MP3 gets. "/" makes
// folders, on every system; a tag's text never does. Each folder and file
// name is made one that Linux and Windows can both hold, and none can lead
// outside the folder the names go below.

#include "TagPrecedence.h"

#include <string>
#include <string_view>

namespace vellomar {

// The placeholders, as the Settings page and --help list them.
inline constexpr std::string_view kPatternPlaceholders =
    "{artist} {albumartist} {album} {year} {track} {title} {genre} {folder} {name}";

// The most bytes a folder or file name may have (ext4, NTFS in UTF-16 aside).
inline constexpr std::size_t kMostNameBytes = 255;

struct PatternValues {
    ChosenTags Tags;
    std::string Folder; // the recording's folders below its library root, "/" between them
    std::string Name;   // the recording's base name
};

// The relative path `pattern` makes, folders joined with `separator`, ".mp3"
// at its end. Placeholders whose tag is empty fall back: {albumartist} to
// {artist}, {artist} to "Unknown Artist", {album} to "Unknown Album", {title}
// to {name}; {year}, {genre} and {track} (two digits) are left empty, as is
// {folder} for a file not added through a folder. Text in braces that names
// no placeholder stays as it is. Empty folder names are dropped, and a file
// name that comes out empty is {name}.
std::string PatternedName(std::string_view pattern, const PatternValues& values, char separator);

// `text` as a folder or file name both systems can hold: control characters
// and < > : " / \ | ? * become "_", as do trailing dots and blanks (so "."
// and ".." name no folder), a Windows device name (CON, NUL, COM1, ...) gets
// a "_" before it; cut to `most` bytes, never inside a UTF-8 sequence.
std::string PortableName(std::string_view text, std::size_t most = kMostNameBytes);

} // namespace vellomar
