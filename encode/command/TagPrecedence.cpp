/*
 * Picks the tag texts for one source by trying the typed settings, the source's own tags and the
 * file-name rule in turn. ChosenTagsFor fills the result field by field, and small helpers settle
 * the texts that have more than one origin, with an empty string counting as not given. The genre
 * is settled apart, because it needs both a list number and a text.
 */
#include "TagPrecedence.h"

#include "TextHelpers.h"

namespace vellomar {

namespace {

std::string TypedOrSource(const std::string& typed, const std::string& source) {
    return typed.empty() ? source : typed;
}

// The source's text, else the file-name rule's, which stands even when empty.
std::string SourceOrFileName(const std::string& source, const std::string& fromName) {
    return source.empty() ? fromName : source;
}

std::optional<std::string> GivenIfAny(std::string text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<int> GenreNumberOfName(std::string_view name) {
    // Both sides are trimmed and lower-cased, so " rock" finds "Rock". Rows without a number are
    // passed over, and the first match wins.
    const std::string wanted = LowerCaseAscii(TrimmedOf(name, " "));
    for (int row = 0; row < kGenreRows; ++row) {
        const auto number = GenreNumber(row);
        if (number && LowerCaseAscii(TrimmedOf(GenreName(row), " ")) == wanted)
            return number;
    }
    return std::nullopt;
}

ChosenTags ChosenTagsFor(std::string_view sourcePath, const TEncodeSettings& s, const SourceTags& tags,
                         char separator) {
    ChosenTags out;
    // With the box on, the typed title is not looked at, even when the source has none.
    out.Title = s.ID3TitleByFileName ? SourceOrFileName(tags.Title, TitleFromFileName(sourcePath, separator))
                                     : GivenIfAny(TypedOrSource(s.ID3Title, tags.Title));
    out.Artist = s.ID3ArtistByFileName
                     ? SourceOrFileName(tags.Artist, ArtistFromFileName(sourcePath, separator))
                     : GivenIfAny(TypedOrSource(s.ID3Artist, tags.Artist));
    out.Album = TypedOrSource(s.ID3Album, tags.Album);
    out.AlbumArtist = tags.AlbumArtist;
    out.Year = TypedOrSource(s.ID3Year, tags.Year);
    out.Comment = TypedOrSource(s.ID3Comment, tags.Comment);
    // A row without a number counts as no choice and lets the source's genre through.
    if (const auto typed = GenreNumber(s.ID3Genre)) {
        out.GenreNumber = typed;
        out.GenreText = std::string(TrimmedOf(GenreName(s.ID3Genre), " "));
    } else if (!tags.Genre.empty()) {
        // A genre outside the list leaves the number unset while its text is still kept.
        out.GenreNumber = GenreNumberOfName(tags.Genre);
        out.GenreText = tags.Genre;
    }
    out.Track = tags.Track;
    out.TrackText = TrackText(tags);
    return out;
}

} // namespace vellomar
