/*
 * Remembers which folders an output folder mirrors, as lines of text in a marker file. Read loads
 * the list, Add extends it in memory, RootOf consults it, and Save appends what was added. m_read
 * divides the list into lines already in the file and new ones, so new folders must go at the end.
 */
#include "LibraryRoots.h"

#include <filesystem>
#include <fstream>

namespace vellomar {

namespace fs = std::filesystem;

namespace {

fs::path MarkerOf(const std::string& mp3Dir) {
    return fs::u8path(mp3Dir) / fs::u8path(std::string(kLibraryMarkerName));
}

} // namespace

LibraryRoots LibraryRoots::Read(const std::string& mp3Dir, char separator) {
    LibraryRoots roots(separator);
    std::ifstream marker(MarkerOf(mp3Dir), std::ios::binary);
    for (std::string line; std::getline(marker, line);) {
        // The marker is opened in binary, so a line ended by CR LF still carries its CR here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            roots.m_folders.push_back(line);
    }
    roots.m_read = roots.m_folders.size();
    return roots;
}

// The folder itself or anything below it; "/music" does not hold "/music2".
bool LibraryRoots::Holds(const std::string& folder, std::string_view path) const {
    if (!path.starts_with(folder))
        return false;
    // With folder "/music", the path "/music/a.wav" has the separator at index 6 and is held,
    // while "/music2/a.wav" has '2' there. A folder that ends in the separator, such as "/", has
    // already matched it.
    return path.size() == folder.size() || folder.ends_with(m_separator) ||
           path[folder.size()] == m_separator;
}

std::string LibraryRoots::RootOf(const QueuedSource& source) const {
    if (source.AddedFolder.empty())
        return {};
    // The oldest match wins, even if a later entry is a closer or wider folder. The size test
    // demands a path strictly below the folder.
    for (const std::string& folder : m_folders)
        if (Holds(folder, source.Path) && source.Path.size() > folder.size())
            return folder;
    return source.AddedFolder;
}

void LibraryRoots::Add(const std::string& addedFolder) {
    if (addedFolder.empty())
        return;
    for (const std::string& folder : m_folders)
        if (Holds(folder, addedFolder))
            return;
    m_folders.push_back(addedFolder);
}

void LibraryRoots::Save(const std::string& mp3Dir) const {
    // Returning here also avoids creating an empty marker, which opening for append would do.
    if (m_folders.size() == m_read)
        return;
    // One write of whole lines at the end: a run beside this one appends its own.
    std::string lines;
    for (std::size_t i = m_read; i < m_folders.size(); ++i)
        lines.append(m_folders[i]).append("\n");
    std::ofstream marker(MarkerOf(mp3Dir), std::ios::binary | std::ios::app);
    marker << lines;
}

} // namespace vellomar
