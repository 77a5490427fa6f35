/*
 * Makes the folders an MP3 path lacks below an output folder, and later takes them away while they
 * are empty. MakeFoldersFor hands back the ones it made, outermost first. RemoveEmptyFolders
 * relies on that order when it walks the list backwards.
 */
#include "OutputFolders.h"

#include "TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vellomar {
namespace {

namespace fs = std::filesystem;

// `inner` is `outer` or lies below it, by their normalised texts.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    // A plain text prefix would take "/music2" for a part of "/music"; comparing whole path
    // elements gives "../music2", which starts with ".." and is refused.
    const fs::path relative = inner.lexically_normal().lexically_relative(outer.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

MadeFolders MakeFoldersFor(const std::string& mp3Path, const std::string& mp3Dir) {
    MadeFolders made;
    const fs::path target = fs::u8path(mp3Path).parent_path();
    const fs::path top = fs::u8path(mp3Dir);
    std::error_code error;
    if (mp3Dir.empty() || !fs::is_directory(top, error) || !IsWithin(target, top))
        return made;
    // The missing folders from the innermost outwards, then made outermost first.
    std::vector<fs::path> missing;
    // For "/m/a/b/x.mp3" with just "/m" there, this collects "/m/a/b" and "/m/a", then stops at
    // "/m".
    for (fs::path folder = target; IsWithin(folder, top) && !fs::exists(folder, error) && !error;
         folder = folder.parent_path())
        missing.push_back(folder);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, error) && error) {
            // Folders made before the failure stay in the result, so the caller can still undo
            // them.
            made.Error = TextOf(*it) + ": " + error.message();
            break;
        }
        made.Folders.push_back(TextOf(*it));
    }
    return made;
}

void RemoveEmptyFolders(const std::vector<std::string>& folders, const std::vector<std::string>& keep) {
    // Stopping at the first folder that stays is enough: those around it hold it and cannot be
    // empty.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const fs::path folder = fs::u8path(*it);
        const bool needed = std::any_of(keep.begin(), keep.end(), [&folder](const std::string& path) {
            return IsWithin(fs::u8path(path), folder);
        });
        std::error_code error;
        // remove() takes a folder only when it is empty.
        if (needed || !fs::is_empty(folder, error) || error || !fs::remove(folder, error))
            return;
    }
}

} // namespace vellomar
