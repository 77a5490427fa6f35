#pragma once

// The tags a recording carries (FLAC and Ogg comments, the ID3 chunk of an
// AIFF, a WAV's id3 chunk or LIST INFO), read with TagLib. They fill the MP3
// tags the user left empty; see BuildFileCommand.

#include <string>

namespace vellomar {

// UTF-8 texts; empty, and Track 0, where the source has none.
struct SourceTags {
    std::string Title, Artist, Album, Year, Comment, Genre;
    int Track = 0;

    bool operator==(const SourceTags&) const = default;
};

// The source's tags. A file TagLib cannot read (missing, not audio, a format
// it does not know) has none: the encoder then says what is wrong with it.
SourceTags ReadSourceTags(const std::string& path);

} // namespace vellomar
