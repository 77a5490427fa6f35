#include "NameRules.h"

namespace vellomar {
namespace {

int Length(std::string_view s) {
    return static_cast<int>(s.size());
}

} // namespace

int LastPos(std::string_view sub, std::string_view s) {
    const int n = Length(sub);
    const int l = Length(s);
    for (int p = l; p >= 1; --p) {
        // L - p >= n: an occurrence that ends on the last character is skipped.
        if (s[static_cast<std::size_t>(p - 1)] == sub.front() && l - p >= n && SubText(s, p, n) == sub)
            return p;
    }
    return 0;
}

std::string SubText(std::string_view s, int index, int count) {
    if (index < 1)
        index = 1;
    if (s.empty() || count < 0 || index > Length(s))
        return {};
    return std::string(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

std::string ReplaceExtension(std::string_view s, std::string_view ext, char separator) {
    // A drive colon ends the file name only where drives exist.
    const std::string delimiters =
        separator == '\\' ? std::string{'.', ':', '\\'} : std::string{'.', separator};
    const auto at = s.find_last_of(delimiters);
    if (at != std::string_view::npos && s[at] == '.')
        return std::string(s.substr(0, at)).append(ext);
    return std::string(s).append(ext);
}

std::string OutputPathFor(std::string_view wavPath, std::string_view mp3Dir, char separator) {
    if (mp3Dir.empty())
        return ReplaceExtension(wavPath, ".mp3", separator);
    const int s = LastPos(std::string_view(&separator, 1), wavPath);
    const int d = LastPos(".", wavPath);
    // A file name without a "." of its own keeps its whole name; cutting at a
    // "." of a folder would give every such file the same name ".mp3".
    const std::string base =
        d > s ? SubText(wavPath, s + 1, d - s - 1) : SubText(wavPath, s + 1, Length(wavPath));
    std::string result(mp3Dir);
    result += separator;
    return result.append(base).append(".mp3");
}

std::string StructuredOutputPathFor(std::string_view wavPath, std::string_view mp3Dir,
                                    std::string_view addedFolder, char separator) {
    std::string_view folder = addedFolder;
    while (!folder.empty() && folder.back() == separator)
        folder.remove_suffix(1);
    if (mp3Dir.empty() || addedFolder.empty())
        return OutputPathFor(wavPath, mp3Dir, separator);
    // The added folder's own name is kept; a root has none, so its files keep
    // their path below it.
    const std::string inside = std::string(folder) + separator;
    if (wavPath.size() <= inside.size() || !wavPath.starts_with(inside))
        return OutputPathFor(wavPath, mp3Dir, separator);
    std::string parent = FolderOf(folder, separator);
    if (parent.empty())
        parent = inside;
    std::string below = FolderOf(wavPath.substr(parent.size()), separator);
    std::string target(mp3Dir);
    if (!below.empty()) {
        below.pop_back(); // its last separator: OutputPathFor adds one
        target.append(1, separator).append(below);
    }
    return OutputPathFor(wavPath, target, separator);
}

std::string ListNameFor(std::string_view wavPath, char separator) {
    return ReplaceExtension(wavPath, ".mp3", separator);
}

namespace {

// The text after the last separator.
std::string_view FileNameOf(std::string_view path, char separator) {
    return path.substr(static_cast<std::size_t>(LastPos(std::string_view(&separator, 1), path)));
}

} // namespace

bool NameHoldsArtistAndTitle(std::string_view wavPath, char separator) {
    return LastPos(" - ", FileNameOf(wavPath, separator)) > 0;
}

std::string BaseNameOf(std::string_view path, char separator) {
    const std::string_view name = FileNameOf(path, separator);
    const int d = LastPos(".", name);
    return d > 0 ? SubText(name, 1, d - 1) : std::string(name);
}

std::string TitleFromFileName(std::string_view wavPath, char separator) {
    if (!NameHoldsArtistAndTitle(wavPath, separator))
        return BaseNameOf(wavPath, separator);
    const int h = LastPos(" - ", wavPath);
    const int d = LastPos(".", wavPath);
    return SubText(wavPath, h + 3, d - h - 3);
}

std::string ArtistFromFileName(std::string_view wavPath, char separator) {
    if (!NameHoldsArtistAndTitle(wavPath, separator))
        return {};
    const int s = LastPos(std::string_view(&separator, 1), wavPath);
    const int h = LastPos(" - ", wavPath);
    return SubText(wavPath, s + 1, h - s - 1);
}

std::string FolderOf(std::string_view path, char separator) {
    return SubText(path, 1, LastPos(std::string_view(&separator, 1), path));
}

} // namespace vellomar
