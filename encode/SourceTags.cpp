#include "SourceTags.h"

#include "AudioFiles.h"
#include "RecordingLength.h"

#include <fileref.h>
#include <tag.h>
#include <tfilestream.h>
#include <tstring.h>
#include <wavfile.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vellomar {

namespace {

// Paths are UTF-8 everywhere in the program; TagLib opens wide names on Windows.
#ifdef _WIN32
std::wstring NativeName(const std::string& path) {
    const int size = static_cast<int>(path.size());
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), count);
    return wide;
}
#else
const std::string& NativeName(const std::string& path) {
    return path;
}
#endif

std::string Utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

// Fields of `tag` fill those of `tags` that are still empty.
void FillFrom(SourceTags& tags, const TagLib::Tag* tag) {
    if (!tag)
        return;
    const auto fill = [](std::string& field, const TagLib::String& text) {
        if (field.empty())
            field = Utf8(text);
    };
    fill(tags.Title, tag->title());
    fill(tags.Artist, tag->artist());
    fill(tags.Album, tag->album());
    fill(tags.Comment, tag->comment());
    fill(tags.Genre, tag->genre());
    if (tags.Year.empty() && tag->year() > 0)
        tags.Year = std::to_string(tag->year());
    if (tags.Track == 0 && tag->track() > 0 && tag->track() <= 0x7fffffffU)
        tags.Track = static_cast<int>(tag->track());
}

} // namespace

SourceTags ReadSourceTags(const std::string& path) {
    SourceTags tags;
    const auto name = NativeName(path);
    // A WAV may carry an id3 chunk and LIST INFO at once: the id3 chunk is the
    // richer one, LIST INFO fills what it leaves empty.
    if (IsWavSource(path)) {
        // Most WAVs carry no tags: a look at their chunk list spares TagLib
        // reading the whole of their structure for each file of a run.
        if (WavHoldsOnlyAudio(path))
            return tags;
        // Read-only: TagLib would otherwise open the recording for writing
        // first (and only fall back where that is refused).
        TagLib::FileStream stream(name.c_str(), true);
        TagLib::RIFF::WAV::File wav(&stream, false);
        if (wav.isValid()) {
            if (wav.hasID3v2Tag())
                FillFrom(tags, wav.ID3v2Tag());
            if (wav.hasInfoTag())
                FillFrom(tags, wav.InfoTag());
            return tags;
        }
    }
    const TagLib::FileRef file(name.c_str(), false);
    if (!file.isNull())
        FillFrom(tags, file.tag());
    return tags;
}

} // namespace vellomar
