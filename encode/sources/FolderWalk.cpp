#include "FolderWalk.h"

#include "AudioFiles.h"
#include "FileIdentity.h"
#include "NameRules.h"
#include "TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vellomar {
namespace {

namespace fs = std::filesystem;

// Hidden as the platform's file managers see it: a name beginning with "."
// here, the hidden attribute on Windows.
bool IsHidden(const fs::path& path, [[maybe_unused]] const std::string& name) {
#ifdef _WIN32
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
#else
    (void)path;
    return name.starts_with('.');
#endif
}

struct Found {
    enum KindOf { File, Folder, LinkedFolder };
    std::string Name; // as the folder holds it
    KindOf Kind = File;
};

// Name order, folder by folder, case aside: the separator sorts before every
// other character, so "A/x" comes before "A b/x" as "A" comes before "A b".
// Paths equal but for case follow their bytes, so the order never depends on
// the order the system lists a folder in.
std::string OrderKey(const std::string& path) {
    std::string key = FoldCase(path);
    for (char& c : key)
        if (c == '/' || (kPathSeparator == '\\' && c == '\\'))
            c = '\x01';
    return key;
}

void SortByName(std::vector<QueuedSource>& sources) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        keys.emplace_back(OrderKey(sources[i].Path), i);
    std::sort(keys.begin(), keys.end(), [&sources](const auto& a, const auto& b) {
        return std::tie(a.first, sources[a.second].Path) < std::tie(b.first, sources[b.second].Path);
    });
    std::vector<QueuedSource> sorted;
    sorted.reserve(sources.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(sources[key.second]));
    sources = std::move(sorted);
}

class Walk {
public:
    Walk(const std::function<bool()>& stopRequested, FolderContents& contents)
        : m_stopRequested(stopRequested), m_contents(contents) {}

    // Folders as they are first, then those reached through links, so a
    // folder that is both in the tree and linked from it is read where it
    // really is; a list of its own rather than recursion, however deep the tree.
    void From(const std::string& root) {
        m_root = root;
        std::vector<std::string> folders{root};
        std::vector<std::string> linked;
        while (!folders.empty() || !linked.empty()) {
            if (m_stopRequested && m_stopRequested()) {
                m_contents.Stopped = true;
                return;
            }
            std::vector<std::string>& from = folders.empty() ? linked : folders;
            const std::string folder = std::move(from.back());
            from.pop_back();
            // A folder reached again (through a link, or a link loop) is not read again.
            if (!m_seen.insert(FileIdentity::Of(folder)).second)
                continue;
            for (Found& entry : Read(folder)) {
                std::string path = Join(folder, entry.Name);
                if (entry.Kind == Found::File)
                    m_contents.Sources.push_back({std::move(path), m_root});
                else
                    (entry.Kind == Found::Folder ? folders : linked).push_back(std::move(path));
            }
        }
    }

private:
    static std::string Join(const std::string& folder, const std::string& name) {
        return TextOf(fs::u8path(folder) / fs::u8path(name));
    }

    std::vector<Found> Read(const std::string& folder) {
        std::vector<Found> entries;
        std::error_code error;
        fs::directory_iterator it(fs::u8path(folder), error);
        if (error) {
            m_contents.Unreadable.push_back(folder + ": " + error.message());
            return entries;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            const fs::path& path = it->path();
            const std::string name = TextOf(path.filename());
            if (IsHidden(path, name))
                continue;
            // The status of what a link points to: a link to a folder is a folder.
            std::error_code statusError;
            const fs::file_status status = fs::status(path, statusError);
            if (statusError)
                continue; // a dangling link
            if (fs::is_directory(status))
                entries.push_back({name, it->is_symlink(statusError) ? Found::LinkedFolder : Found::Folder});
            else if (fs::is_regular_file(status) && IsSourceFile(name))
                entries.push_back({name, Found::File});
        }
        if (error)
            m_contents.Unreadable.push_back(folder + ": " + error.message());
        return entries;
    }

    const std::function<bool()>& m_stopRequested;
    FolderContents& m_contents;
    std::string m_root;
    std::set<FileIdentity> m_seen;
};

} // namespace

std::string AddedFolderName(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::absolute(fs::u8path(folder), error);
    if (error)
        path = fs::u8path(folder);
    path = path.lexically_normal();
    // "/music/a/" becomes "/music/a"; a root ("/", "C:\") keeps its separator.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return TextOf(path);
}

FolderContents SourcesInFolder(const std::string& folder, const std::function<bool()>& stopRequested) {
    FolderContents contents;
    Walk(stopRequested, contents).From(AddedFolderName(folder));
    SortByName(contents.Sources);
    return contents;
}

} // namespace vellomar
