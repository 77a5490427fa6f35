#include "SourceTags.h"

#include "AudioFiles.h"
#include "RecordingLength.h"
#include "TagLibPath.h"

#include <attachedpictureframe.h>
#include <charconv>
#include <fileref.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <tag.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <tstring.h>
#include <wavfile.h>
#include <xiphcomment.h>

namespace vellomar {

namespace {

std::string Utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

// Every value of a field joined with "/", whatever the case of its name
// ("artist=A" and "ARTIST=B" are one field of a Vorbis comment); empty where
// the field is missing.
std::string Joined(const TagLib::PropertyMap& properties, const char* key) {
    const TagLib::String wanted = TagLib::String(key).upper();
    std::string joined;
    for (const auto& [name, values] : properties) {
        if (name.upper() != wanted)
            continue;
        for (const TagLib::String& value : values) {
            if (value.isEmpty())
                continue;
            if (!joined.empty())
                joined += '/';
            joined += Utf8(value);
        }
    }
    return joined;
}

// The leading number of a text such as "3", "03" or "3/12"; 0 where there is none.
int LeadingNumber(std::string_view text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end != text.data() && number > 0 ? number : 0;
}

// Track and total from a text "3/12" or "3".
void FillTrack(SourceTags& tags, std::string_view text) {
    if (tags.Track != 0)
        return;
    tags.Track = LeadingNumber(text);
    if (const auto slash = text.find('/'); tags.Track > 0 && slash != std::string_view::npos)
        tags.TrackTotal = LeadingNumber(text.substr(slash + 1));
}

// Fields of `tag` fill those of `tags` that are still empty; `properties`
// are the tag's fields as TagLib names them, every value of each.
void FillFrom(SourceTags& tags, const TagLib::Tag* tag, const TagLib::PropertyMap& properties) {
    if (!tag)
        return;
    const auto fill = [](std::string& field, std::string text) {
        if (field.empty())
            field = std::move(text);
    };
    fill(tags.Title, Joined(properties, "TITLE"));
    fill(tags.Title, Utf8(tag->title()));
    fill(tags.Artist, Joined(properties, "ARTIST"));
    fill(tags.Artist, Utf8(tag->artist()));
    fill(tags.Album, Joined(properties, "ALBUM"));
    fill(tags.Album, Utf8(tag->album()));
    fill(tags.AlbumArtist, Joined(properties, "ALBUMARTIST"));
    fill(tags.AlbumArtist, Joined(properties, "ALBUM ARTIST"));
    fill(tags.Comment, Utf8(tag->comment()));
    fill(tags.Genre, Joined(properties, "GENRE"));
    fill(tags.Genre, Utf8(tag->genre()));
    if (tags.Year.empty() && tag->year() > 0)
        tags.Year = std::to_string(tag->year());
    const bool hadTrack = tags.Track != 0;
    FillTrack(tags, Joined(properties, "TRACKNUMBER"));
    if (tags.Track == 0 && tag->track() > 0 && tag->track() <= 0x7fffffffU)
        tags.Track = static_cast<int>(tag->track());
    // Vorbis comments keep the total in a field of its own.
    if (!hadTrack && tags.Track > 0 && tags.TrackTotal == 0) {
        tags.TrackTotal = LeadingNumber(Joined(properties, "TRACKTOTAL"));
        if (tags.TrackTotal == 0)
            tags.TrackTotal = LeadingNumber(Joined(properties, "TOTALTRACKS"));
    }
}

// LIST INFO names its track IPRT in some writers and ITRK in others.
// Read as texts, so that "3/12" keeps its total.
void FillFrom(SourceTags& tags, const TagLib::RIFF::Info::Tag* info) {
    FillTrack(tags, Utf8(info->fieldText("IPRT")));
    FillTrack(tags, Utf8(info->fieldText("ITRK")));
    FillFrom(tags, info, TagLib::PropertyMap());
}

// The first front cover, else the first picture: the picture a player shows.
class PictureChoice {
public:
    void Offer(bool frontCover, const TagLib::ByteVector& data) {
        if (data.isEmpty() || m_front)
            return;
        if (frontCover || !m_any) {
            m_bytes.assign(data.data(), data.size());
            m_any = true;
            m_front = frontCover;
        }
    }
    std::string Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    bool m_any = false;
    bool m_front = false;
};

void OfferPictures(PictureChoice& choice, const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    for (const TagLib::FLAC::Picture* picture : pictures)
        choice.Offer(picture->type() == TagLib::FLAC::Picture::FrontCover, picture->data());
}

void OfferPictures(PictureChoice& choice, const TagLib::ID3v2::Tag* tag) {
    if (!tag)
        return;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC"))
        if (const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
            choice.Offer(picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                         picture->picture());
}

// FLAC keeps pictures in blocks of their own (some writers put them among
// the comments too); Ogg Vorbis and Opus among the comments; AIFF in its ID3 chunk.
std::string PictureOf(TagLib::File* file) {
    PictureChoice choice;
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        OfferPictures(choice, flac->pictureList());
        if (flac->hasXiphComment())
            OfferPictures(choice, flac->xiphComment()->pictureList());
    } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag())) {
        OfferPictures(choice, xiph->pictureList());
    } else if (const auto* id3 = dynamic_cast<const TagLib::ID3v2::Tag*>(file->tag())) {
        OfferPictures(choice, id3);
    }
    return choice.Bytes();
}

} // namespace

std::string TrackText(const SourceTags& tags) {
    if (tags.Track <= 0)
        return {};
    std::string text = std::to_string(tags.Track);
    if (tags.TrackTotal > 0)
        text += "/" + std::to_string(tags.TrackTotal);
    return text;
}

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
            if (wav.hasID3v2Tag()) {
                FillFrom(tags, wav.ID3v2Tag(), wav.ID3v2Tag()->properties());
                PictureChoice choice;
                OfferPictures(choice, wav.ID3v2Tag());
                tags.Picture = choice.Bytes();
            }
            if (wav.hasInfoTag())
                FillFrom(tags, wav.InfoTag());
            return tags;
        }
    }
    const TagLib::FileRef file(name.c_str(), false);
    if (!file.isNull() && file.tag()) {
        FillFrom(tags, file.tag(), file.file()->properties());
        tags.Picture = PictureOf(file.file());
    }
    return tags;
}

} // namespace vellomar
