#pragma once

// The library roots an output folder keeps the folder structure of. The
// first run that keeps the structure into an output folder records the folder
// it was given in the marker file ".vellomar-library" there, one folder a
// line; a later run keeps the structure of every file below a recorded
// folder relative to that folder, whichever folder below it was added. So
// adding "Music" and later "Music/Artist" gives the same MP3 paths (below
// "out/Music/Artist"), and "Skip files already encoded" finds them, in the
// window and in the terminal, across program starts. An added folder that
// no recorded folder holds keeps its own structure and is recorded too.

#include "NameRules.h"
#include "QueuedSource.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

inline constexpr std::string_view kLibraryMarkerName = ".vellomar-library";

class LibraryRoots {
public:
    // The folders recorded in mp3Dir's marker; none when it has none.
    static LibraryRoots Read(const std::string& mp3Dir, char separator = kPathSeparator);

    // The folder whose structure `source` keeps: the first recorded folder
    // that holds the file, else the folder it was added through (empty for
    // a file added by itself).
    std::string RootOf(const QueuedSource& source) const;
    // Records `addedFolder` unless a recorded folder holds it.
    void Add(const std::string& addedFolder);
    // Appends the folders Add recorded to the marker; nothing when none.
    void Save(const std::string& mp3Dir) const;

    const std::vector<std::string>& Folders() const { return m_folders; }

private:
    explicit LibraryRoots(char separator) : m_separator(separator) {}
    bool Holds(const std::string& folder, std::string_view path) const;

    char m_separator;
    std::vector<std::string> m_folders; // recorded, oldest first
    std::size_t m_read = 0;             // of them read from the marker
};

} // namespace vellomar
