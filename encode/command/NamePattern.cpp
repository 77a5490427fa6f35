/*
 * Turns a name pattern and a recording's tags into a relative MP3 path. The pattern is split at
 * "/" before any placeholder is filled in, so a slash inside a tag cannot make a folder; only
 * {folder} may, through a marker character that is split afterwards. Each piece is then made
 * portable, empty folders are dropped and the rest is joined. With artist "AC/DC", track 3, base
 * name "rec" and no other tags, "{albumartist}/{album}/{track} - {title}" gives "AC_DC/Unknown
 * Album/03 - rec.mp3" for the separator "/".
 */
#include "NamePattern.h"

#include "TextHelpers.h"

#include <array>
#include <vector>

namespace vellomar {

namespace {

constexpr std::string_view kForbidden = "<>:\"/\\|?*";
// Folders inside the one placeholder {folder}: split after the expansion.
constexpr char kFolderBreak = '\x01';

// Expects the name without its extension. Just the digits 1 to 9 count, so "COM1" matches while
// "com0" and "com10" do not.
bool IsDeviceName(std::string_view stem) {
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    const std::string lower = LowerCaseAscii(stem);
    for (std::string_view name : kPlain)
        if (lower == name)
            return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
           lower[3] <= '9';
}

// 3 gives "03", 12 gives "12" and 100 stays "100"; zero or less counts as no track number.
std::string TwoDigits(int number) {
    if (number <= 0)
        return {};
    std::string text = std::to_string(number);
    return text.size() < 2 ? "0" + text : text;
}

std::string Either(const std::string& text, const std::string& fallback) {
    return text.empty() ? fallback : text;
}

// The text of one placeholder, or nothing for a name no placeholder has.
std::optional<std::string> ValueOf(std::string_view name, const PatternValues& v) {
    const ChosenTags& t = v.Tags;
    // Worked out before the comparisons because {albumartist} falls back to it, including its own
    // "Unknown Artist".
    const std::string artist = Either(t.Artist.value_or(""), "Unknown Artist");
    if (name == "artist")
        return artist;
    if (name == "albumartist")
        return Either(t.AlbumArtist, artist);
    if (name == "album")
        return Either(t.Album, "Unknown Album");
    if (name == "year")
        return t.Year;
    if (name == "track")
        return TwoDigits(t.Track);
    if (name == "title")
        return Either(t.Title.value_or(""), v.Name);
    if (name == "genre")
        return t.GenreText;
    if (name == "name")
        return v.Name;
    if (name == "folder") {
        std::string folder = v.Folder;
        for (char& c : folder)
            if (c == '/')
                c = kFolderBreak;
        return folder;
    }
    return std::nullopt;
}

// One part of the pattern (between "/"s) with its placeholders filled in.
// A tag's "/" or "\" is no folder: those become "_" with the rest later.
std::string Expanded(std::string_view part, const PatternValues& values) {
    std::string out;
    std::size_t i = 0;
    while (i < part.size()) {
        const std::size_t open = part.find('{', i);
        const std::size_t close = open == std::string_view::npos ? open : part.find('}', open);
        // A "{" that is never closed is plain text: the rest of the part is copied as it stands.
        if (close == std::string_view::npos) {
            out.append(part.substr(i));
            break;
        }
        out.append(part.substr(i, open - i));
        const std::string_view name = part.substr(open + 1, close - open - 1);
        if (const std::optional<std::string> value = ValueOf(name, values)) {
            std::string text = *value;
            // The marker is replaced in tag texts too, so a tag that holds that control character
            // cannot make a folder either.
            if (name != "folder")
                for (char& c : text)
                    if (c == '/' || c == '\\' || c == kFolderBreak)
                        c = '_';
            out += text;
        } else {
            out.append(part.substr(open, close - open + 1));
        }
        // Goes on behind the placeholder, so filled-in text is not scanned again: a title
        // "{album}" stays those letters.
        i = close + 1;
    }
    return out;
}

// Returns at least one part, even for empty text, which is why callers may use back() unchecked.
// "a//b" gives "a", "" and "b".
std::vector<std::string> SplitAt(std::string_view text, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::string PortableName(std::string_view text, std::size_t most) {
    std::string name;
    for (const char c : text) {
        // Where char is signed, bytes of a UTF-8 sequence are negative and would pass the test for
        // control characters; as unsigned they are 0x80 or more and are kept.
        const auto byte = static_cast<unsigned char>(c);
        name += byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos ? '_' : c;
    }
    const std::size_t dot = name.find('.');
    // The stem ends at the first dot, so "con.txt" becomes "_con.txt". The prefix is added before
    // the cut so that it counts towards `most`.
    if (IsDeviceName(std::string_view(name).substr(0, dot)))
        name = "_" + name;
    name = std::string(CutToBytes(name, most));
    // Runs after the cut, which can leave a dot or blank at the new end. One byte replaces one
    // byte, so the length still holds.
    for (auto it = name.rbegin(); it != name.rend() && (*it == '.' || *it == ' '); ++it)
        *it = '_';
    return name;
}

std::string PatternedName(std::string_view pattern, const PatternValues& values, char separator) {
    static constexpr std::string_view kExtension = ".mp3";
    const std::vector<std::string> parts = SplitAt(pattern, '/');
    std::vector<std::string> names;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const bool fileName = p + 1 == parts.size();
        std::vector<std::string> pieces = SplitAt(Expanded(parts[p], values), kFolderBreak);
        // Happens when the file part is, say, "{year}" and the year is empty. Without it the file
        // would be named just ".mp3".
        if (fileName && pieces.back().empty())
            pieces.back() = values.Name.empty() ? "_" : values.Name;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const bool last = fileName && k + 1 == pieces.size();
            // The extension's four bytes are held back for the file name, which is cut to 251
            // bytes and so stays within 255 with ".mp3".
            std::string name = PortableName(pieces[k], kMostNameBytes - (last ? kExtension.size() : 0));
            if (last)
                name += kExtension;
            // Skipping empty names keeps a leading "/" in the pattern, or an empty {folder}, from
            // starting the path with a separator, so it stays relative.
            if (!name.empty())
                names.push_back(std::move(name));
        }
    }
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty())
            path += separator;
        path += name;
    }
    return path;
}

} // namespace vellomar
