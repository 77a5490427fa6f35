#pragma once

// The tags an MP3 gets, each from the first place that has it: the typed
// field (where its "by filename" box is off), then the source's own tag,
// then the file-name rule, then nothing. The command line and the output
// name pattern both take their texts from here, so a name never says other
// than the tag.

#include "EncodeSettings.h"
#include "NameRules.h"
#include "SourceTags.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellomar {

struct ChosenTags {
    // With its "by filename" box on the title and the artist are always given,
    // even empty (the file-name rule's result stands); nullopt gives no option.
    std::optional<std::string> Title, Artist;
    std::string Album, AlbumArtist, Year, Comment;
    std::optional<int> GenreNumber; // a genre of the list, as its ID3v1 number
    std::string GenreText;          // the genre's text: the list's name, or the source's own
    int Track = 0;
    std::string TrackText; // "3/12", "3", or empty

    bool operator==(const ChosenTags&) const = default;
};

ChosenTags ChosenTagsFor(std::string_view sourcePath, const TEncodeSettings& settings, const SourceTags& tags,
                         char separator = kPathSeparator);

// The genre number of a name in the genre list, as the drop-down list would
// give it. Case and blanks at the ends aside: two of the list's names end in one.
std::optional<int> GenreNumberOfName(std::string_view name);

} // namespace vellomar
