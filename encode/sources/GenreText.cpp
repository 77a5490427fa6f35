/*
 * Opens the MP3 through TagLib, compares its TCON frame with the wanted text and saves the file
 * only where they differ.
 */
#include "GenreText.h"

#include "TagLibPath.h"

#include <id3v1tag.h>
#include <id3v2frame.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tstring.h>

namespace vellomar {

bool KeepGenreText(const std::string& mp3Path, const std::string& genre) {
    const auto name = NativeName(mp3Path);
    // False skips the audio properties; only tags matter here.
    TagLib::MPEG::File file(name.c_str(), false);
    if (!file.isValid())
        return false;
    const TagLib::String wanted(genre, TagLib::String::UTF8);
    // True creates an empty tag where none exists, so the pointer needs no null check.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    const TagLib::ID3v2::FrameList& frames = tag->frameList("TCON");
    // Size is tested first because front() needs a frame.
    if (frames.size() == 1 && frames.front()->toString() == wanted)
        return true;
    tag->setGenre(wanted);
    if (file.hasID3v1Tag())
        file.ID3v1Tag()->setGenre("Other");
    // As the encoder writes them: ID3v2.3, and ID3v1 where it wrote one.
    return file.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                     TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
}

} // namespace vellomar
