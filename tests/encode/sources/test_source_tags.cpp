#include "CommandLine.h"
#include "EncoderProcess.h"
#include "RecordingLength.h"
#include "RunQueue.h"
#include "RunTest.h"
#include "SourceTags.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"

#include <aifffile.h>
#include <algorithm>
#include <attachedpictureframe.h>
#include <cstdlib>
#include <fileref.h>
#include <filesystem>
#include <flacfile.h>
#include <flacpicture.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <iterator>
#include <mpegfile.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tag.h>
#include <tpropertymap.h>
#include <unistd.h>
#include <vector>
#include <wavfile.h>
#include <xiphcomment.h>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// The tags every tagged test source carries; the genre is one the genre table
// lacks where a case says so.
SourceTags CarriedTags(const std::string& genre = "Jazz") {
    SourceTags tags;
    tags.Title = "Z\xC3\xBCrich Song"; // "Zürich Song": texts come out as UTF-8
    tags.Artist = "Src Artist";
    tags.Album = "Src Album";
    tags.Year = "1999";
    tags.Comment = "Src Comment";
    tags.Genre = genre;
    tags.Track = 7;
    return tags;
}

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Vorbis comments, as sox writes them into FLAC and Ogg Vorbis.
std::string VorbisComments(const SourceTags& t) {
    return " --comment " + Quoted("TITLE=" + t.Title) + " --add-comment " + Quoted("ARTIST=" + t.Artist) +
           " --add-comment " + Quoted("ALBUM=" + t.Album) + " --add-comment " + Quoted("DATE=" + t.Year) +
           " --add-comment " + Quoted("COMMENT=" + t.Comment) + " --add-comment " +
           Quoted("GENRE=" + t.Genre) + " --add-comment " + Quoted("TRACKNUMBER=" + std::to_string(t.Track));
}

bool SoxTone(const std::string& path, const std::string& type, const std::string& comments = "") {
    return Run("sox -n -r 44100 -c 2 -b 16" + comments + " -t " + type + " " + Quoted(path) +
               " synth 0.5 sine 440");
}

void SetAll(TagLib::Tag& tag, const SourceTags& t) {
    tag.setTitle(TagLib::String(t.Title, TagLib::String::UTF8));
    tag.setArtist(TagLib::String(t.Artist, TagLib::String::UTF8));
    tag.setAlbum(TagLib::String(t.Album, TagLib::String::UTF8));
    tag.setComment(TagLib::String(t.Comment, TagLib::String::UTF8));
    tag.setGenre(TagLib::String(t.Genre, TagLib::String::UTF8));
    tag.setYear(static_cast<unsigned>(std::stoi(t.Year)));
    tag.setTrack(static_cast<unsigned>(t.Track));
}

struct TaggedSource {
    const char* name;     // test name
    const char* fileName; // in the test's folder
    std::string genre;    // of the tags the source carries
    std::function<bool(const std::string& path, const SourceTags& tags)> make;
};

const TaggedSource kSources[] = {
    {"flac", "Band - Song.flac", "Jazz",
     [](const std::string& path, const SourceTags& t) { return SoxTone(path, "flac", VorbisComments(t)); }},
    {"ogg_vorbis", "Band - Song.ogg", "Jazz",
     [](const std::string& path, const SourceTags& t) { return SoxTone(path, "vorbis", VorbisComments(t)); }},
    {"oga", "Band - Song.oga", "Jazz",
     [](const std::string& path, const SourceTags& t) { return SoxTone(path, "vorbis", VorbisComments(t)); }},
    {"opus", "Band - Song.opus", "Darkwave Folk",
     [](const std::string& path, const SourceTags& t) {
         const std::string wav = path + ".wav";
         return vellomar::testing::WriteToneWav(wav, 0.5, 48000) &&
                Run("opusenc --quiet --title " + Quoted(t.Title) + " --artist " + Quoted(t.Artist) +
                    " --album " + Quoted(t.Album) + " --date " + Quoted(t.Year) + " --genre " +
                    Quoted(t.Genre) + " --comment " + Quoted("COMMENT=" + t.Comment) + " --comment " +
                    Quoted("TRACKNUMBER=" + std::to_string(t.Track)) + " " + Quoted(wav) + " " +
                    Quoted(path)) &&
                fs::remove(wav);
     }},
    // AIFF keeps its tags in an ID3 chunk, which sox does not write.
    {"aiff_id3_chunk", "Band - Song.aiff", "Jazz",
     [](const std::string& path, const SourceTags& t) {
         if (!SoxTone(path, "aiff"))
             return false;
         TagLib::RIFF::AIFF::File file(path.c_str());
         SetAll(*file.tag(), t);
         return file.save();
     }},
    {"wav_list_info", "Band - Song.wav", "Jazz",
     [](const std::string& path, const SourceTags& t) {
         if (!vellomar::testing::WriteToneWav(path))
             return false;
         TagLib::RIFF::WAV::File file(path.c_str());
         SetAll(*file.InfoTag(), t);
         return file.save(TagLib::RIFF::WAV::File::Info);
     }},
    // An id3 chunk beside LIST INFO: the id3 chunk's fields come first,
    // LIST INFO fills those it lacks.
    {"wav_id3_and_list_info", "Band - Song.WAV", "Jazz",
     [](const std::string& path, const SourceTags& t) {
         if (!vellomar::testing::WriteToneWav(path))
             return false;
         TagLib::RIFF::WAV::File file(path.c_str());
         file.ID3v2Tag()->setTitle(TagLib::String(t.Title, TagLib::String::UTF8));
         file.ID3v2Tag()->setArtist(TagLib::String(t.Artist, TagLib::String::UTF8));
         file.ID3v2Tag()->setTrack(static_cast<unsigned>(t.Track));
         SetAll(*file.InfoTag(), t);
         file.InfoTag()->setTitle("Info Title");
         file.InfoTag()->setTrack(99);
         return file.save(TagLib::RIFF::WAV::File::AllTags);
     }},
};

class SourceTagFiles : public ::testing::TestWithParam<TaggedSource> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-tags-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_path = (m_dir / GetParam().fileName).string();
        ASSERT_TRUE(GetParam().make(m_path, CarriedTags(GetParam().genre))) << "could not make " << m_path;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_path;
};

// Its name, not a byte dump, wherever the parameter is printed (test lists, failures).
void PrintTo(const TaggedSource& source, std::ostream* out) {
    *out << source.name;
}

std::string ParamName(const ::testing::TestParamInfo<TaggedSource>& info) {
    return info.param.name;
}

} // namespace

TEST_P(SourceTagFiles, ReadsEveryTagTheSourceCarries) {
    EXPECT_EQ(ReadSourceTags(m_path), CarriedTags(GetParam().genre));
}

// The real encoder reads the source and writes its tags behind the typed
// album, and the artist taken from the file name where the source has none.
TEST_P(SourceTagFiles, EncoderWritesTheTagsByPrecedence) {
    TEncodeSettings s;
    s.Location = "/usr/bin/lame";
    s.ID3TitleByFileName = false;
    s.ID3ArtistByFileName = true;
    s.ID3Album = "Typed Album";
    // The MP3's title is read back as the encoder wrote it: plain ASCII keeps
    // that free of the locale it converts by.
    SourceTags tags = ReadSourceTags(m_path);
    tags.Title = "Src Title";
    tags.Artist.clear();
    const EncoderOutcome outcome =
        RunEncoderProcess(BuildFileCommand(BuildBaseCommand(s), m_path, s, tags).Arguments());
    ASSERT_TRUE(outcome.Succeeded()) << outcome.StartError << outcome.LastLine;

    const std::string mp3 = (m_dir / "Band - Song.mp3").string();
    const TagLib::FileRef file(mp3.c_str());
    ASSERT_FALSE(file.isNull()) << mp3;
    const TagLib::Tag& written = *file.tag();
    EXPECT_EQ(written.title().to8Bit(true), "Src Title");
    EXPECT_EQ(written.artist().to8Bit(true), "Band");
    EXPECT_EQ(written.album().to8Bit(true), "Typed Album");
    EXPECT_EQ(written.year(), 1999U);
    EXPECT_EQ(written.comment().to8Bit(true), "Src Comment");
    EXPECT_EQ(written.genre().to8Bit(true), GetParam().genre);
    EXPECT_EQ(written.track(), 7U);
}

INSTANTIATE_TEST_SUITE_P(Formats, SourceTagFiles, ::testing::ValuesIn(kSources), ParamName);

TEST(SourceTags, UnreadableFilesCarryNone) {
    const fs::path dir = fs::temp_directory_path() / ("vellomar-notags-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto write = [&dir](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string untagged = (dir / "plain.wav").string();
    ASSERT_TRUE(vellomar::testing::WriteToneWav(untagged));
    for (const std::string& path :
         {untagged, write("text.flac", "just some text\n"), write("text.wav", "RIFF....WAVEjunk"),
          write("empty.opus", ""), (dir / "missing.ogg").string()})
        EXPECT_EQ(ReadSourceTags(path), SourceTags{}) << path;
    fs::remove_all(dir);
}

// A WAV spares TagLib only when its chunk list plainly holds no tag.
TEST(SourceTags, OnlyWavsOfNothingButAudioSkipTheTagReader) {
    const fs::path dir = fs::temp_directory_path() / ("vellomar-plainwav-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    using vellomar::testing::AppendToFile;
    using vellomar::testing::SetWavDataSize;
    const std::string junkChunk = std::string("JUNK\x04\0\0\0", 8) + std::string(4, '\0');
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> edit; // applied to a plain tone WAV
        bool onlyAudio;
    };
    const Case cases[] = {
        {"plain", [](const std::string&) { return true; }, true},
        {"padding after the audio", [&](const std::string& p) { return AppendToFile(p, junkChunk); }, true},
        {"LIST INFO",
         [](const std::string& p) {
             TagLib::RIFF::WAV::File file(p.c_str());
             file.InfoTag()->setTitle("T");
             return file.save(TagLib::RIFF::WAV::File::Info);
         },
         false},
        {"id3 chunk",
         [](const std::string& p) {
             TagLib::RIFF::WAV::File file(p.c_str());
             file.ID3v2Tag()->setTitle("T");
             return file.save(TagLib::RIFF::WAV::File::ID3v2);
         },
         false},
        {"data size never filled in", [](const std::string& p) { return SetWavDataSize(p, 0); }, false},
        {"data size cut short", [](const std::string& p) { return SetWavDataSize(p, 1000); }, false},
        {"a chunk cut off", [](const std::string& p) { return AppendToFile(p, "LIS"); }, false},
        {"no RIFF", [](const std::string& p) { return static_cast<bool>(std::ofstream(p) << "not a WAV"); },
         false},
        {"missing", [](const std::string& p) { return fs::remove(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "a.wav").string();
        ASSERT_TRUE(vellomar::testing::WriteToneWav(path, 0.2));
        ASSERT_TRUE(c.edit(path));
        EXPECT_EQ(vellomar::WavHoldsOnlyAudio(path), c.onlyAudio);
    }
    fs::remove_all(dir);
}

namespace {

// Through the whole run with the real encoder, which reads every source
// itself: the run reads the tags, and the proof judges each MP3.
class SourceRunTest : public vellomar::testing::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(fs::exists("/usr/bin/lame")) << "the real encoder is installed by the test command";
        host.settings.Location = "/usr/bin/lame";
    }

    // A source of the kind kSources names, carrying `tags`, in the test's folder.
    std::string Source(std::string_view kind, const std::string& fileName, const SourceTags& tags) {
        const std::string path = Path(fileName);
        fs::create_directories(fs::path(path).parent_path());
        for (const TaggedSource& source : kSources)
            if (kind == source.name) {
                EXPECT_TRUE(source.make(path, tags)) << "could not make " << path;
                return path;
            }
        ADD_FAILURE() << "no source kind " << kind;
        return path;
    }
    std::string Text(const std::string& fileName) {
        const std::string path = Path(fileName);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "just some text\n";
        return path;
    }
};

// The tags of an MP3 as TagLib reads them back.
struct Mp3Tags {
    std::string Title, Artist, Album;
    unsigned Year = 0;
    std::string Comment, Genre;
    unsigned Track = 0;

    bool operator==(const Mp3Tags&) const = default;
};

void PrintTo(const Mp3Tags& t, std::ostream* out) {
    *out << "{title \"" << t.Title << "\", artist \"" << t.Artist << "\", album \"" << t.Album << "\", year "
         << t.Year << ", comment \"" << t.Comment << "\", genre \"" << t.Genre << "\", track " << t.Track
         << "}";
}

Mp3Tags TagsOf(const std::string& mp3) {
    const TagLib::FileRef file(mp3.c_str());
    if (file.isNull() || !file.tag())
        return {};
    const TagLib::Tag& tag = *file.tag();
    return {tag.title().to8Bit(true),
            tag.artist().to8Bit(true),
            tag.album().to8Bit(true),
            tag.year(),
            tag.comment().to8Bit(true),
            tag.genre().to8Bit(true),
            tag.track()};
}

std::string Mp3Beside(const std::string& source) {
    return fs::path(source).replace_extension(".mp3").string();
}

TEST_F(SourceRunTest, EverySourceKindIsEncodedProvenAndTaggedByPrecedence) {
    host.settings.ID3TitleByFileName = true;   // the source's title wins over the file name
    host.settings.ID3ArtistByFileName = false; // nothing typed: the source's artist
    host.settings.ID3Album = "Typed Album";    // the typed album wins over the source's
    const struct {
        const char* kind; // of kSources
        const char* fileName;
        const char* genre; // the source's: a table name goes as its number, any other as text
    } sources[] = {
        {"flac", "Band - Flac.flac", "Jazz"},
        {"aiff_id3_chunk", "Band - Aiff.aiff", "Jazz"},
        {"ogg_vorbis", "Band - Ogg.ogg", "Jazz"},
        {"opus", "Band - Opus.opus", "Darkwave Folk"},
    };
    for (const auto& source : sources) {
        SourceTags carried = CarriedTags(source.genre);
        carried.Comment.clear(); // neither typed nor carried: no comment at all
        // Read back as the encoder wrote it: plain ASCII keeps that free of its locale.
        carried.Title = std::string("Src ") + source.kind;
        host.wavs.push_back(Source(source.kind, source.fileName, carried));
    }
    const std::vector<std::string> queued = host.wavs;
    const RunSummary summary = RunQueue(host);

    // The plain notice alone: every MP3 was proven whole. Not every source is a WAV: "files".
    EXPECT_EQ(host.Boxes(), std::vector<std::string>{"InformationBox " + FinishedNotice(false)})
        << ::testing::PrintToString(host.details);
    EXPECT_EQ(summary.Encoded, 4);
    EXPECT_EQ(host.mp3s.size(), 4u);
    EXPECT_TRUE(host.wavs.empty());
    for (std::size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(sources[i].kind);
        const std::string title = std::string("Src ") + sources[i].kind;
        const Mp3Tags expected{title, "Src Artist", "Typed Album", 1999U, "", sources[i].genre, 7U};
        EXPECT_EQ(TagsOf(Mp3Beside(queued[i])), expected);
        EXPECT_TRUE(fs::exists(queued[i])) << "delete is off";
    }
}

// Only WAV sources go. With every WAV deleted the closing boxes say so; when
// a file fails, the counts name the FLAC as kept, not as deleted.
TEST_F(SourceRunTest, DeleteWavFileDeletesTheWavSourcesOnly) {
    const struct {
        const char* name;
        bool withFailure; // a text file named .wav beside them
        std::vector<std::string> boxes;
    } cases[] = {
        {"all_through",
         false,
         {"InformationBox " + FinishedNotice(false), std::string("InformationBox ") + kDeletedNotice}},
        {"one_fails",
         true,
         {std::string("WarningBoxWithDetails ") +
          // Not every source is a WAV: the counts say "files".
          "The encoding of 1 of 3 files did not succeed!\n"
          "2 files have been encoded, 1 file has been deleted and 2 files have been kept."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vellomar::testing::RunHostDouble run;
        run.settings = host.settings;
        run.settings.DeleteWAVFile = true;
        const std::string folder = std::string(c.name) + "/";
        const std::string flac = Source("flac", folder + "Band - Lossless.flac", CarriedTags());
        const std::string wav = Path(folder + "Band - Plain.wav");
        ASSERT_TRUE(vellomar::testing::WriteToneWav(wav));
        run.wavs = {flac, wav};
        if (c.withFailure)
            run.wavs.push_back(Text(folder + "Not Audio.wav"));
        RunQueue(run);

        EXPECT_EQ(run.Boxes(), c.boxes) << ::testing::PrintToString(run.details);
        EXPECT_TRUE(fs::exists(flac));
        EXPECT_FALSE(fs::exists(wav));
        EXPECT_TRUE(fs::exists(Mp3Beside(flac)));
        EXPECT_TRUE(fs::exists(Mp3Beside(wav)));
    }
}

// Debian's lame takes a file its sound-file library cannot read as raw
// samples and exits with success; the proof is what turns it down.
TEST_F(SourceRunTest, AFlacThatIsTextFailsWithAReasonAndLosesNothing) {
    host.settings.DeleteWAVFile = true;
    const std::string text = Text("Band - Text.flac");
    host.wavs = {text};
    const RunSummary summary = RunQueue(host);

    EXPECT_EQ(summary.Failed, 1);
    EXPECT_EQ(summary.StillQueued, 1);
    EXPECT_EQ(host.wavs, std::vector<std::string>{text});
    EXPECT_TRUE(host.mp3s.empty());
    EXPECT_FALSE(fs::exists(Mp3Beside(text))) << "what the pass wrote is removed";
    std::ifstream kept(text, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "just some text\n");
    ASSERT_EQ(host.details.size(), 1u);
    // The sound-file library's own words end the reason.
    EXPECT_EQ(host.details[0].rfind(text + ": the length of the recording could not be read "
                                           "(the file is not audio that can be read: ",
                                    0),
              0u)
        << host.details[0];
    EXPECT_EQ(host.Boxes(), std::vector<std::string>{
                                std::string("WarningBoxWithDetails ") +
                                "The encoding of 1 of 1 file did not succeed!\n"
                                "0 files have been encoded, 0 files have been deleted and 1 "
                                "file has been kept."});
}

} // namespace

namespace {

// A picture a source carries: front cover or another kind, and its bytes.
struct CarriedPicture {
    bool front;
    std::string bytes;
};

// What a source made by MakeSource carries: fields by their TagLib property
// names (each value a value of its own), pictures, and LIST INFO fields.
struct Carried {
    std::vector<std::pair<std::string, std::vector<std::string>>> fields;
    std::vector<CarriedPicture> pictures;
    std::vector<std::pair<std::string, std::string>> info;
};

// Picture bytes that look to the encoder like the kind `signature` gives,
// holding every byte value, zero included, so a cut or a text copy shows.
std::string PictureBytes(std::string signature, std::size_t size = 5000) {
    for (std::size_t i = signature.size(); i < size; ++i)
        signature += static_cast<char>(i * 7 % 256);
    return signature;
}
const std::string kJpeg = PictureBytes("\xFF\xD8\xFF\xE0");
const std::string kPng = PictureBytes("\x89PNG\r\n\x1A\n");
const std::string kGif = PictureBytes("GIF89a");
const std::string kBmp = PictureBytes("BM");

TagLib::String Text(const std::string& utf8) {
    return TagLib::String(utf8, TagLib::String::UTF8);
}

TagLib::PropertyMap PropertiesOf(const Carried& c) {
    TagLib::PropertyMap properties;
    for (const auto& [key, values] : c.fields)
        for (const std::string& value : values)
            properties[Text(key)].append(Text(value));
    return properties;
}

TagLib::FLAC::Picture* FlacPicture(const CarriedPicture& p) {
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(p.front ? TagLib::FLAC::Picture::FrontCover : TagLib::FLAC::Picture::Other);
    picture->setMimeType("image/jpeg");
    picture->setData(TagLib::ByteVector(p.bytes.data(), static_cast<unsigned>(p.bytes.size())));
    return picture;
}

void AddId3Pictures(TagLib::ID3v2::Tag& tag, const Carried& c) {
    for (const CarriedPicture& p : c.pictures) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(p.front ? TagLib::ID3v2::AttachedPictureFrame::FrontCover
                               : TagLib::ID3v2::AttachedPictureFrame::Other);
        frame->setMimeType("image/jpeg");
        frame->setPicture(TagLib::ByteVector(p.bytes.data(), static_cast<unsigned>(p.bytes.size())));
        tag.addFrame(frame);
    }
}

// A short tone of `kind` (flac, ogg, opus, aiff, wav_id3 for a WAV's id3
// chunk, wav_info for its LIST INFO) carrying `c`, tagged with TagLib.
bool MakeSource(std::string_view kind, const std::string& path, const Carried& c) {
    if (kind == "flac" || kind == "ogg" || kind == "opus") {
        const std::string wav = path + ".wav";
        const bool made = kind == "opus" ? vellomar::testing::WriteToneWav(wav, 0.5, 48000) &&
                                               Run("opusenc --quiet " + Quoted(wav) + " " + Quoted(path)) &&
                                               fs::remove(wav)
                                         : SoxTone(path, kind == "flac" ? "flac" : "vorbis");
        if (!made)
            return false;
        TagLib::FileRef file(path.c_str());
        if (file.isNull())
            return false;
        auto* flac = dynamic_cast<TagLib::FLAC::File*>(file.file());
        auto* xiph = flac ? flac->xiphComment(true) : dynamic_cast<TagLib::Ogg::XiphComment*>(file.tag());
        // Only the carried fields: what the tools wrote on their own goes.
        const TagLib::Ogg::FieldListMap written = xiph->fieldListMap();
        for (const auto& [key, values] : written)
            xiph->removeFields(key);
        xiph->setProperties(PropertiesOf(c));
        for (const CarriedPicture& p : c.pictures) {
            if (flac)
                flac->addPicture(FlacPicture(p));
            else
                xiph->addPicture(FlacPicture(p));
        }
        return file.save();
    }
    if (kind == "aiff") {
        if (!SoxTone(path, "aiff"))
            return false;
        TagLib::RIFF::AIFF::File file(path.c_str());
        file.tag()->setProperties(PropertiesOf(c));
        AddId3Pictures(*file.tag(), c);
        return file.save();
    }
    if (!vellomar::testing::WriteToneWav(path))
        return false;
    TagLib::RIFF::WAV::File file(path.c_str());
    if (kind == "wav_id3") {
        file.ID3v2Tag()->setProperties(PropertiesOf(c));
        AddId3Pictures(*file.ID3v2Tag(), c);
    }
    for (const auto& [id, text] : c.info)
        file.InfoTag()->setFieldText(TagLib::ByteVector(id.c_str()), Text(text));
    return file.save(TagLib::RIFF::WAV::File::AllTags);
}

// What an MP3's tags say, as TagLib reads them back: the ID3v2 frames as
// text, ID3v1's artist and genre, the attached picture's bytes.
struct WrittenTags {
    std::string Title, Artist, Genre, Track, Artist1, Genre1, Picture;

    bool operator==(const WrittenTags&) const = default;
};

void PrintTo(const WrittenTags& t, std::ostream* out) {
    *out << "{TIT2 \"" << t.Title << "\", TPE1 \"" << t.Artist << "\", TCON \"" << t.Genre << "\", TRCK \""
         << t.Track << "\", ID3v1 artist \"" << t.Artist1 << "\", ID3v1 genre \"" << t.Genre1
         << "\", APIC of " << t.Picture.size() << " bytes}";
}

WrittenTags WrittenTagsOf(const std::string& mp3) {
    TagLib::MPEG::File file(mp3.c_str());
    WrittenTags written;
    if (TagLib::ID3v2::Tag* tag = file.ID3v2Tag()) {
        const auto frameText = [tag](const char* id) {
            const TagLib::ID3v2::FrameList& frames = tag->frameList(id);
            return frames.isEmpty() ? std::string() : frames.front()->toString().to8Bit(true);
        };
        written.Title = frameText("TIT2");
        written.Artist = frameText("TPE1");
        written.Genre = frameText("TCON");
        written.Track = frameText("TRCK");
        const TagLib::ID3v2::FrameList& pictures = tag->frameList("APIC");
        if (!pictures.isEmpty())
            if (const auto* apic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(pictures.front()))
                written.Picture.assign(apic->picture().data(), apic->picture().size());
    }
    if (TagLib::ID3v1::Tag* tag = file.ID3v1Tag()) {
        written.Artist1 = tag->artist().to8Bit(true);
        written.Genre1 = tag->genre().to8Bit(true);
    }
    return written;
}

struct Mp3Row {
    const char* name;
    const char* kind;     // of MakeSource
    const char* fileName; // in the test's folder
    Carried carried;
    WrittenTags expected;
    std::string note; // the line the closing notice's details give the file, after its path
};

void PrintTo(const Mp3Row& row, std::ostream* out) {
    *out << row.name;
}

const std::string kSigurRos = "Sigur R\xC3\xB3s";

// Every row goes through the run with the real encoder and the title and
// artist boxes on, as they are by default.
const Mp3Row kMp3Rows[] = {
    {"several_artists_and_genres",
     "flac",
     "Band - Song.flac",
     {{{"ARTIST", {kSigurRos, "Amiina"}}, {"GENRE", {"Rock", "Pop"}}}},
     {"Song", kSigurRos + "/Amiina", "Rock/Pop", "", kSigurRos + "/Amiina", "Other", ""}},
    // Without a "by filename" box the joined artists go into both tags;
    // ID3v1 holds the first 30 bytes of its Latin-1 text.
    {"several_artists_in_both_tags",
     "opus",
     "Track.opus",
     {{{"TITLE", {"T"}}, {"ARTIST", {kSigurRos, "Amiina", "Kammersveitin Reykjavik"}}, {"GENRE", {"Jazz"}}}},
     {"T", kSigurRos + "/Amiina/Kammersveitin Reykjavik", "Jazz", "", kSigurRos + "/Amiina/Kammersveitin",
      "Jazz", ""}},
    {"track_and_total_in_vorbis_comments",
     "flac",
     "Band - Song.flac",
     {{{"TRACKNUMBER", {"3"}}, {"TRACKTOTAL", {"12"}}}},
     {"Song", "Band", "", "3/12", "Band", "", ""}},
    {"track_and_total_in_an_id3_chunk",
     "wav_id3",
     "Band - Song.wav",
     {{{"TRACKNUMBER", {"3/12"}}}},
     {"Song", "Band", "", "3/12", "Band", "", ""}},
    {"list_info_itrk",
     "wav_info",
     "Band - Song.wav",
     {{}, {}, {{"ITRK", "3/12"}}},
     {"Song", "Band", "", "3/12", "Band", "", ""}},
    {"list_info_iprt",
     "wav_info",
     "Band - Song.wav",
     {{}, {}, {{"IPRT", "5"}}},
     {"Song", "Band", "", "5", "Band", "", ""}},
    {"front_cover_of_a_flac",
     "flac",
     "Band - Song.flac",
     {{}, {{false, kPng}, {true, kJpeg}, {true, kGif}}},
     {"Song", "Band", "", "", "Band", "", kJpeg}},
    {"first_picture_of_an_ogg_without_a_front_cover",
     "ogg",
     "Band - Song.ogg",
     {{}, {{false, kPng}, {false, kJpeg}}},
     {"Song", "Band", "", "", "Band", "", kPng}},
    {"front_cover_of_an_opus",
     "opus",
     "Band - Song.opus",
     {{}, {{true, kGif}}},
     {"Song", "Band", "", "", "Band", "", kGif}},
    {"front_cover_of_a_wav_id3_chunk",
     "wav_id3",
     "Band - Song.wav",
     {{}, {{false, kPng}, {true, kJpeg}}},
     {"Song", "Band", "", "", "Band", "", kJpeg}},
    {"front_cover_of_an_aiff",
     "aiff",
     "Band - Song.aiff",
     {{}, {{true, kPng}}},
     {"Song", "Band", "", "", "Band", "", kPng}},
    // lame takes JPEG, PNG and GIF only: the file goes through without its cover.
    {"a_picture_the_encoder_refuses",
     "flac",
     "Band - Song.flac",
     {{}, {{true, kBmp}}},
     {"Song", "Band", "", "", "Band", "", ""},
     kPictureFormatReason},
    // A name without " - ": the source's own title and artist.
    {"name_without_a_dash_and_source_tags",
     "flac",
     "Front_Center.flac",
     {{{"TITLE", {"Src Title"}}, {"ARTIST", {"Src Artist"}}}},
     {"Src Title", "Src Artist", "", "", "Src Artist", "", ""}},
    // ... else the base name, and no artist.
    {"name_without_a_dash_and_no_tags",
     "wav_info",
     "Front_Center.wav",
     {},
     {"Front_Center", "", "", "", "", "", ""}},
    {"name_without_a_dash_and_only_an_artist",
     "wav_id3",
     "Front_Center.wav",
     {{{"ARTIST", {"Src Artist"}}}},
     {"Front_Center", "Src Artist", "", "", "Src Artist", "", ""}},
};

class PictureRunTest : public SourceRunTest {
protected:
    void SetUp() override {
        SourceRunTest::SetUp();
        // The run's temporary pictures go to a folder of the test's own, so
        // the test sees each of them gone.
        const char* tmp = std::getenv("TMPDIR");
        m_oldTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        m_tmp = Path("tmp");
        fs::create_directories(m_tmp);
        ::setenv("TMPDIR", m_tmp.c_str(), 1);
    }
    void TearDown() override {
        if (m_oldTmp)
            ::setenv("TMPDIR", m_oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        SourceRunTest::TearDown();
    }

    std::string m_tmp;
    std::optional<std::string> m_oldTmp;
};

class SourceToMp3 : public PictureRunTest, public ::testing::WithParamInterface<Mp3Row> {};

// Sees, as each encoder starts, the picture file it is given, and as each
// ends, whether the temporary folder is empty again.
class PictureWatchingHost : public vellomar::testing::RunHostDouble {
public:
    std::string tmp;
    std::vector<std::string> picturesAtStart; // the bytes of each file given with "--ti"
    std::vector<bool> emptyAtEnd;

    std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                 const std::vector<std::string>& arguments,
                                                 bool showOutput) override {
        const auto ti = std::find(arguments.begin(), arguments.end(), "--ti");
        if (ti != arguments.end() && ti + 1 != arguments.end()) {
            std::ifstream file(*(ti + 1), std::ios::binary);
            picturesAtStart.emplace_back(std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>());
        }
        return RunHostDouble::StartEncoder(pass, arguments, showOutput);
    }
    void EncoderEnded(const EncoderPass& pass) override {
        emptyAtEnd.push_back(fs::is_empty(tmp));
        RunHostDouble::EncoderEnded(pass);
    }
};

} // namespace

TEST_P(SourceToMp3, EverythingTheSourceSaysArrives) {
    const Mp3Row& row = GetParam();
    const std::string source = Path(row.fileName);
    ASSERT_TRUE(MakeSource(row.kind, source, row.carried)) << "could not make " << source;
    host.wavs = {source};
    const RunSummary summary = RunQueue(host);

    EXPECT_EQ(summary.Encoded, 1) << ::testing::PrintToString(host.details);
    EXPECT_EQ(host.mp3s.size(), 1u);
    EXPECT_EQ(WrittenTagsOf(Mp3Beside(source)), row.expected);
    if (row.note.empty())
        EXPECT_TRUE(host.details.empty()) << ::testing::PrintToString(host.details);
    else
        EXPECT_EQ(host.details, std::vector<std::string>{source + ": " + row.note});
    EXPECT_TRUE(fs::is_empty(m_tmp)) << "the temporary picture is gone with its pass";
    // The encoder got the picture as a file, not the source's tags: a cover
    // the encoder takes is named in its arguments, nowhere else.
    ASSERT_EQ(host.commands.size(), 1u);
    const auto& arguments = host.commands[0];
    const auto ti = std::find(arguments.begin(), arguments.end(), "--ti");
    EXPECT_EQ(ti != arguments.end(), !row.expected.Picture.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceToMp3, ::testing::ValuesIn(kMp3Rows),
                         [](const auto& info) { return std::string(info.param.name); });

// When the display goes away the run's stack never unwinds: the exit
// handler that ends every pass removes the cover each encoder was given too.
TEST_F(PictureRunTest, TheExitHandlerRemovesTheCoverOfEveryPass) {
    // Notes the cover file each encoder is given, to see it after the exit handler.
    class CoverWatchingHost : public vellomar::testing::RunHostDouble {
    public:
        std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                     const std::vector<std::string>& arguments,
                                                     bool showOutput) override {
            const auto ti = std::find(arguments.begin(), arguments.end(), "--ti");
            if (ti != arguments.end() && ti + 1 != arguments.end())
                exitWatch.push_back(*(ti + 1));
            return RunHostDouble::StartEncoder(pass, arguments, showOutput);
        }
    };
    CoverWatchingHost watching;
    watching.settings = host.settings;
    const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
    ASSERT_NE(fake, nullptr);
    watching.settings.Location = fake;
    const std::string covered = Path("Band - Covered.flac");
    ASSERT_TRUE(MakeSource("flac", covered, {{{"ALBUM", {"Src Album"}}}, {{true, kJpeg}}}));
    watching.wavs = {covered};
    watching.modeFor = {{covered, "hang"}};
    watching.stopOnceWritten = {Mp3Beside(covered)};
    watching.exitInsteadOfStop = true;
    EXPECT_THROW(RunQueue(watching), std::runtime_error);

    ASSERT_EQ(watching.exitWatch.size(), 1u) << "the encoder was given the cover";
    ASSERT_EQ(watching.presentAtExit.size(), 1u);
    EXPECT_FALSE(watching.presentAtExit[0]) << "the cover is gone once the exit handler has ended its pass";
    EXPECT_TRUE(fs::exists(covered));
}

// "Switch LAME/Parameters" shows what the settings and the tags give: a
// source's cover, which goes to the encoder as a temporary file, is not in
// it, and no temporary file is written for it.
TEST_F(PictureRunTest, TheShownCommandNamesNoTemporaryFile) {
    host.caption = kShowParametersCaption;
    const std::string plain = Path("Band - Plain.wav");
    ASSERT_TRUE(vellomar::testing::WriteToneWav(plain));
    const std::string covered = Path("Band - Covered.flac");
    ASSERT_TRUE(MakeSource("flac", covered, {{{"ALBUM", {"Src Album"}}}, {{true, kJpeg}}}));
    host.wavs = {plain, covered};
    RunQueue(host);

    const std::string lame = "/usr/bin/lame -h -m j -b 128";
    EXPECT_EQ(host.Boxes(), (std::vector<std::string>{
                                "PlainBox " + lame + " \"" + plain + "\" \"" + Path("Band - Plain.mp3") +
                                    "\" --tt \"Plain\" --ta \"Band\"",
                                "PlainBox " + lame + " \"" + covered + "\" \"" + Path("Band - Covered.mp3") +
                                    "\" --tt \"Covered\" --ta \"Band\" --tl \"Src Album\""}));
    EXPECT_TRUE(fs::is_empty(m_tmp));
    EXPECT_TRUE(host.commands.empty());
}

// Each pass's picture lives while its encoder runs, and goes when it ends,
// whether the encoder succeeded or not.
TEST_F(PictureRunTest, EachPictureLivesAsLongAsItsEncoder) {
    for (const bool encoderFails : {false, true}) {
        SCOPED_TRACE(encoderFails ? "the encoder fails" : "the encoder succeeds");
        PictureWatchingHost run;
        run.settings = host.settings;
        run.settings.Voice = encoderFails; // an option Debian's lame rejects
        run.tmp = m_tmp;
        const std::string folder = encoderFails ? "fails/" : "succeeds/";
        fs::create_directories(Path(folder));
        run.wavs = {Path(folder + "Band - One.flac"), Path(folder + "Band - Two.wav")};
        ASSERT_TRUE(MakeSource("flac", run.wavs[0], {{}, {{true, kJpeg}}}));
        ASSERT_TRUE(MakeSource("wav_id3", run.wavs[1], {{}, {{true, kPng}}}));
        const RunSummary summary = RunQueue(run);

        EXPECT_EQ(summary.Encoded, encoderFails ? 0 : 2);
        EXPECT_EQ(run.picturesAtStart, (std::vector<std::string>{kJpeg, kPng}));
        EXPECT_EQ(run.emptyAtEnd, (std::vector<bool>{true, true}));
        EXPECT_TRUE(fs::is_empty(m_tmp));
    }
}

// A cover that cannot be written out costs the MP3 its cover, not the file.
TEST_F(PictureRunTest, ACoverThatCannotBeWrittenOutIsLeftOutWithItsReason) {
    fs::remove_all(m_tmp); // the temporary folder is gone
    const std::string source = Path("Band - Song.flac");
    ASSERT_TRUE(MakeSource("flac", source, {{}, {{true, kJpeg}}}));
    host.wavs = {source};
    const RunSummary summary = RunQueue(host);

    EXPECT_EQ(summary.Encoded, 1);
    EXPECT_EQ(summary.Failed, 0);
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(WrittenTagsOf(Mp3Beside(source)).Picture, "");
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_EQ(host.details[0].rfind(source + ": " + PictureNotWrittenReason(""), 0), 0u) << host.details[0];
    EXPECT_EQ(host.Boxes(),
              std::vector<std::string>{"WarningBoxWithDetails " + FinishedNotice(false) +
                                       "\n1 file has been encoded, 0 files have been "
                                       "deleted and 1 file has been kept."});
}

namespace {

// One row of the precedence table: a source carrying `comments` (Vorbis
// comments, written as they stand, names in any case), the settings' change
// from the defaults (both "by filename" boxes on, nothing typed), the tag
// part of the shown command and the MP3's tags as TagLib reads them back.
struct PrecedenceRow {
    const char* name;
    const char* kind; // flac, ogg, or wav (no tags at all)
    const char* fileName;
    std::vector<std::string> comments;
    std::function<void(TEncodeSettings&)> change;
    std::string shownTags; // what follows the quoted output path
    Mp3Tags expected;
};

void PrintTo(const PrecedenceRow& row, std::ostream* out) {
    *out << row.name;
}

bool MakePrecedenceSource(const PrecedenceRow& row, const std::string& path) {
    if (std::string_view(row.kind) == "wav")
        return vellomar::testing::WriteToneWav(path, 0.3);
    std::string comments;
    for (const std::string& comment : row.comments)
        comments += (comments.empty() ? " --comment " : " --add-comment ") + Quoted(comment);
    if (comments.empty())
        comments = " --comment ''"; // sox's own comment would otherwise be written
    return SoxTone(path, std::string_view(row.kind) == "flac" ? "flac" : "vorbis", comments);
}

const auto kNoChange = [](TEncodeSettings&) {};
const auto kBoxesOff = [](TEncodeSettings& s) { s.ID3TitleByFileName = s.ID3ArtistByFileName = false; };

// Title, artist, album and track, each from the typed field, the source's
// own tag, the file name, and nowhere.
const PrecedenceRow kPrecedenceRows[] = {
    {"title_typed", "flac", "Band - Song.flac", {"TITLE=Src Title"},
     [](TEncodeSettings& s) {
         kBoxesOff(s);
         s.ID3Title = "Typed Title";
     },
     " --tt \"Typed Title\"", {"Typed Title", "", "", 0, "", "", 0}},
    {"title_source_over_file_name", "ogg", "Band - Song.ogg", {"title=Src Title"}, kNoChange,
     " --tt \"Src Title\" --ta \"Band\"", {"Src Title", "Band", "", 0, "", "", 0}},
    {"title_file_name", "flac", "Band - Song.flac", {"ARTIST=Src Artist"}, kNoChange,
     " --tt \"Song\" --ta \"Src Artist\"", {"Song", "Src Artist", "", 0, "", "", 0}},
    {"title_nowhere", "ogg", "Band - Song.ogg", {}, kBoxesOff, "", {}},
    // The common naming of a ripped album: the number is no artist.
    {"artist_source_over_file_name", "flac", "01 - Anchor.flac", {"ARTIST=The Low Tides", "TITLE=Anchor"},
     kNoChange, " --tt \"Anchor\" --ta \"The Low Tides\"", {"Anchor", "The Low Tides", "", 0, "", "", 0}},
    {"artist_typed", "ogg", "01 - Anchor.ogg", {"ARTIST=The Low Tides"},
     [](TEncodeSettings& s) {
         kBoxesOff(s);
         s.ID3Artist = "Typed Artist";
     },
     " --ta \"Typed Artist\"", {"", "Typed Artist", "", 0, "", "", 0}},
    {"artist_file_name", "ogg", "Band - Song.ogg", {"TITLE=Src Title"}, kNoChange,
     " --tt \"Src Title\" --ta \"Band\"", {"Src Title", "Band", "", 0, "", "", 0}},
    {"artist_nowhere", "flac", "Song.flac", {}, kBoxesOff, "", {}},
    {"album_typed", "flac", "Band - Song.flac", {"ALBUM=Src Album"},
     [](TEncodeSettings& s) { s.ID3Album = "Typed Album"; }, " --tt \"Song\" --ta \"Band\" --tl \"Typed Album\"",
     {"Song", "Band", "Typed Album", 0, "", "", 0}},
    {"album_source", "ogg", "Band - Song.ogg", {"album=Src Album"}, kNoChange,
     " --tt \"Song\" --ta \"Band\" --tl \"Src Album\"", {"Song", "Band", "Src Album", 0, "", "", 0}},
    // The file name holds no album and no track: nothing stands in.
    {"album_and_track_nowhere", "flac", "07 - Album - Song.flac", {}, kBoxesOff, "", {}},
    {"track_source", "ogg", "Band - Song.ogg", {"tracknumber=7"}, kNoChange,
     " --tt \"Song\" --ta \"Band\" --tn \"7\"", {"Song", "Band", "", 0, "", "", 7}},
    // A WAV without tags behaves as it always did: with its box on, the file
    // name's title and artist stand, even when empty; a disabled field's text is not used.
    // Vorbis comment names are case-blind, and every value of a field arrives.
    {"every_value_whatever_the_case_of_its_name", "ogg", "Song.ogg", {"artist=A", "ARTIST=B", "Title=T"},
     kNoChange, " --tt \"T\" --ta \"A/B\"", {"T", "A/B", "", 0, "", "", 0}},
    {"every_album_value_of_a_flac", "flac", "Band - Song.flac", {"album=X", "ALBUM=Y", "Album=Z"}, kBoxesOff,
     " --tl \"X/Y/Z\"", {"", "", "X/Y/Z", 0, "", "", 0}},
    {"untagged_wav_keeps_the_file_name_rule", "wav", "Band - Song.wav", {},
     [](TEncodeSettings& s) {
         s.ID3Title = "Typed Title";
         s.ID3Artist = "Typed Artist";
     },
     " --tt \"Song\" --ta \"Band\"", {"Song", "Band", "", 0, "", "", 0}},
    {"untagged_wav_with_an_empty_title", "wav", "Band - .wav", {}, kNoChange, " --tt \"\" --ta \"Band\"",
     {"", "Band", "", 0, "", "", 0}},
};

class TagPrecedence : public SourceRunTest, public ::testing::WithParamInterface<PrecedenceRow> {};

} // namespace

TEST_P(TagPrecedence, EachTagComesFromTheFirstPlaceThatHasIt) {
    const PrecedenceRow& row = GetParam();
    const std::string source = Path(row.fileName);
    ASSERT_TRUE(MakePrecedenceSource(row, source)) << "could not make " << source;
    TEncodeSettings& s = host.settings;
    row.change(s);
    const EncoderCommand command = BuildFileCommand(BuildBaseCommand(s), source, s, ReadSourceTags(source));
    const std::string mp3 = Mp3Beside(source);
    EXPECT_EQ(command.Text(), "/usr/bin/lame -h -m j -b 128 \"" + source + "\" \"" + mp3 + "\"" + row.shownTags);
    const EncoderOutcome outcome = RunEncoderProcess(command.Arguments());
    ASSERT_TRUE(outcome.Succeeded()) << outcome.StartError << outcome.LastLine;
    EXPECT_EQ(TagsOf(mp3), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TagPrecedence, ::testing::ValuesIn(kPrecedenceRows),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The first frame of `id` in an MP3's ID3v2 tag, as text.
std::string FrameText(const std::string& mp3, const char* id) {
    TagLib::MPEG::File file(mp3.c_str());
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    if (!tag || tag->frameList(id).isEmpty())
        return {};
    return tag->frameList(id).front()->toString().to8Bit(true);
}

std::string Id3v1Genre(const std::string& mp3) {
    TagLib::MPEG::File file(mp3.c_str());
    return file.ID3v1Tag() ? file.ID3v1Tag()->genre().to8Bit(true) : std::string();
}

} // namespace

// The album artist goes to TPE2; a genre the list lacks arrives as its own
// text, also where the encoder would take it for a list name that shares its
// letters ("Folk Rock" for "Folk-Rock", "Top 50" for "Top 40"), and the MP3
// so tagged is proved and kept. A list name in another case is that name.
TEST_F(SourceRunTest, AlbumArtistAndGenreTextArriveAsTheSourceSaysThem) {
    const struct {
        const char* fileName;
        std::vector<std::string> comments; // of a FLAC or an Ogg file; none for the ID3 WAV
        const char* albumArtist;           // TPE2 as read back
        const char* genre;                 // TCON as read back
        const char* genre1;                // ID3v1's genre
    } cases[] = {
        {"Band - Folk.flac", {"albumartist=The Low Tides", "GENRE=Folk Rock"}, "The Low Tides", "Folk Rock",
         "Other"},
        {"Band - Top.ogg", {"ALBUM ARTIST=Various Artists", "genre=Top 50"}, "Various Artists", "Top 50",
         "Other"},
        {"Band - Case.flac", {"genre=jazz"}, "", "Jazz", "Jazz"},
        {"Band - Id3.wav", {}, "The Low Tides", "Folk Rock", "Other"},
    };
    for (const auto& c : cases) {
        const std::string path = Path(c.fileName);
        if (fs::path(path).extension() == ".wav") {
            ASSERT_TRUE(MakeSource("wav_id3", path, {{{"ALBUMARTIST", {"The Low Tides"}}, {"GENRE", {"Folk Rock"}}}}));
        } else {
            std::string comments;
            for (const std::string& comment : c.comments)
                comments += (comments.empty() ? " --comment " : " --add-comment ") + Quoted(comment);
            ASSERT_TRUE(SoxTone(path, fs::path(path).extension() == ".flac" ? "flac" : "vorbis", comments));
        }
        host.wavs.push_back(path);
    }
    const std::vector<std::string> queued = host.wavs;
    const RunSummary summary = RunQueue(host);

    EXPECT_EQ(summary.Encoded, 4) << ::testing::PrintToString(host.details);
    for (std::size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(cases[i].fileName);
        const std::string mp3 = Mp3Beside(queued[i]);
        EXPECT_EQ(FrameText(mp3, "TPE2"), cases[i].albumArtist);
        EXPECT_EQ(FrameText(mp3, "TCON"), cases[i].genre);
        EXPECT_EQ(Id3v1Genre(mp3), cases[i].genre1);
        EXPECT_EQ(FrameText(mp3, "TPE1"), "Band");
    }
}
