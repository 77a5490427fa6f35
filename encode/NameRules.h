#pragma once

// Every name derived from a path (output path, MP3-list name, title and
// artist from the file name, the encoder's folder) is cut out of the path
// text with LastPos and SubText. Positions are 1-based byte positions.
// The rules take the path separator as a parameter so that Windows paths
// ("\") behave exactly as on Windows; the default is this platform's.

#include <string>
#include <string_view>

namespace vellomar {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Start of the last occurrence of sub in s that is followed by at least one
// more character of s, or 0. An occurrence ending on the last character is
// not found ("ab." has no "."). sub must not be empty.
int LastPos(std::string_view sub, std::string_view s);

// Up to count characters of s from index on (1-based); index below 1 counts
// as 1; index beyond the end, a negative count or empty s give "".
std::string SubText(std::string_view s, int index, int count);

// Replaces the text after the last "." of the file name with ext, or appends
// ext when the file name has no ".".
std::string ReplaceExtension(std::string_view s, std::string_view ext, char separator = kPathSeparator);

// The MP3 path the encoder is told to write: beside the WAV when mp3Dir is
// empty, otherwise mp3Dir + separator + base name + ".mp3".
std::string OutputPathFor(std::string_view wavPath, std::string_view mp3Dir, char separator = kPathSeparator);

// The MP3 path of a file queued through `addedFolder` while the folder
// structure is kept: mp3Dir, then the file's folders below the added folder's
// parent, then its name as OutputPathFor makes it ("/music/A/B/x.wav" added
// through "/music/A" goes to mp3Dir + "/A/B/x.mp3"). Without mp3Dir or
// addedFolder, or for a path not below addedFolder, it is OutputPathFor.
std::string StructuredOutputPathFor(std::string_view wavPath, std::string_view mp3Dir,
                                    std::string_view addedFolder, char separator = kPathSeparator);

// The name the MP3 list shows for an encoded file, also when mp3Dir is set.
std::string ListNameFor(std::string_view wavPath, char separator = kPathSeparator);

// Whether the file name itself, not a folder above it, holds " - ".
bool NameHoldsArtistAndTitle(std::string_view wavPath, char separator = kPathSeparator);

// The file name without its extension: "Front_Center" of ".../Front_Center.wav".
std::string BaseNameOf(std::string_view path, char separator = kPathSeparator);

// Tag texts for the "Artist - Title.wav" convention, split at the last " - ".
// A file name without " - " gives its base name as the title and no artist,
// never a piece of its folder path.
std::string TitleFromFileName(std::string_view wavPath, char separator = kPathSeparator);
std::string ArtistFromFileName(std::string_view wavPath, char separator = kPathSeparator);

// The folder of a file path, up to and including its last separator.
std::string FolderOf(std::string_view path, char separator = kPathSeparator);

} // namespace vellomar
