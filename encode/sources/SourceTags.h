#pragma once

// The tags a recording carries (FLAC and Ogg comments, the ID3 chunk of an
// AIFF, a WAV's id3 chunk or LIST INFO) and its cover picture, read with
// TagLib. They fill the MP3 tags the user left empty; see BuildFileCommand.

#include <string>

namespace vellomar {

// UTF-8 texts; empty, and numbers 0, where the source has none.
struct SourceTags {
    // A field with several values (two ARTIST comments, a multi-valued
    // ID3v2.4 frame) holds them joined with "/", as ID3v2.3 joins them.
    // Vorbis comment names are case-blind: "artist" and "ARTIST" are one field.
    std::string Title, Artist, Album, Year, Comment, Genre;
    std::string AlbumArtist; // ALBUMARTIST (or "ALBUM ARTIST"), TPE2 of an ID3v2 tag
    int Track = 0;
    int TrackTotal = 0; // the number of tracks, where the source gives it
    // The bytes of the source's front cover, or of its first picture when
    // none is marked as the front cover; empty when it has no picture.
    std::string Picture;

    bool operator==(const SourceTags&) const = default;
};

// The track as ID3v2 writes it: "3/12" where the total is known, "3" where
// it is not, empty without a track.
std::string TrackText(const SourceTags& tags);

// The source's tags. A file TagLib cannot read (missing, not audio, a format
// it does not know) has none: the encoder then says what is wrong with it.
SourceTags ReadSourceTags(const std::string& path);

} // namespace vellomar
