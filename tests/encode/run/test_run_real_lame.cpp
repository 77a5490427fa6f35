// The batch run with the real encoder: what reaches the MP3, and which WAVs
// it lets go.
#include "JsonLinesReport.h"
#include "OddRecordings.h"
#include "RunQueue.h"
#include "RunTest.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <vector>

using namespace vellomar;
using vellomar::testing::WriteToneWav;
namespace fs = std::filesystem;

namespace {

class RealLameRunTest : public vellomar::testing::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(fs::exists("/usr/bin/lame")) << "the real encoder is installed by the test command";
        host.settings.Location = "/usr/bin/lame";
        host.settings.DeleteWAVFile = true;
    }
    std::string Tone(const std::string& name, double seconds, int rate = 44100, int channels = 2) {
        const std::string path = Path(name);
        EXPECT_TRUE(WriteToneWav(path, seconds, rate, channels));
        return path;
    }
};

std::pair<std::string, std::string> TitleAndArtist(const std::string& mp3) {
    const TagLib::FileRef file(mp3.c_str());
    if (file.isNull() || !file.tag())
        return {};
    return {file.tag()->title().to8Bit(true), file.tag()->artist().to8Bit(true)};
}

// Good MP3s of every kind let their WAV go: the proof must not refuse them.
TEST_F(RealLameRunTest, WholeMp3sOfEveryKindLetTheirWavGo) {
    const struct {
        const char* name;
        void (*set)(TEncodeSettings&);
        int rate;
        int channels;
    } cases[] = {
        {"cbr", [](TEncodeSettings&) {}, 44100, 2},
        {"vbr", [](TEncodeSettings& s) { s.VBR = true; }, 44100, 2},
        {"vbr without its tag",
         [](TEncodeSettings& s) {
             s.VBR = true;
             s.NoVBRTag = true;
         },
         44100, 2},
        {"mono", [](TEncodeSettings& s) { s.Output = 0; }, 22050, 1},
        {"low bitrate, resampled", [](TEncodeSettings& s) { s.Bitrate = 0; }, 44100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vellomar::testing::RunHostDouble run;
        run.settings = host.settings;
        c.set(run.settings);
        const std::string wav = Tone(std::string(c.name) + ".wav", 1.5, c.rate, c.channels);
        run.wavs = {wav};
        RunQueue(run);
        EXPECT_FALSE(fs::exists(wav)) << ::testing::PrintToString(run.details);
        EXPECT_TRUE(fs::exists(Path(std::string(c.name) + ".mp3")));
        EXPECT_TRUE(run.details.empty());
    }
}

// A WAV whose header claims less than it holds is encoded by lame only as far
// as claimed, and lame exits 0; the WAV must stay, with both lengths named
// (a size of 0 libsndfile takes at its word, so the two readings are named).
TEST_F(RealLameRunTest, AWavWhoseHeaderClaimsTooLittleIsKept) {
    const std::string zero = Tone("claims nothing.wav", 3.0);
    const std::string oneOfThree = Tone("claims one second.wav", 3.0);
    ASSERT_TRUE(vellomar::testing::SetWavDataSize(zero, 0));
    ASSERT_TRUE(vellomar::testing::SetWavDataSize(oneOfThree, 44100 * 4));
    host.wavs = {zero, oneOfThree};
    RunQueue(host);

    EXPECT_TRUE(fs::exists(zero));
    EXPECT_TRUE(fs::exists(oneOfThree));
    EXPECT_EQ(host.wavs, (std::vector<std::string>{zero, oneOfThree}));
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_NE(host.details[0].find(zero + ": the WAV's chunks and libsndfile read it differently"),
              std::string::npos)
        << host.details[0];
    EXPECT_NE(host.details[0].find(oneOfThree + ": the header says 1.0 s, the file holds 3.0 s"),
              std::string::npos)
        << host.details[0];
}

// Recordings whose header and contents disagree, or whose layout is unusual,
// through a run with the real encoder at one and at two encodes at once:
// each WAV is deleted only where its MP3 holds the whole of it, and a kept
// one is named with its reason.
TEST_F(RealLameRunTest, RecordingsOfEveryOddKindAreDeletedOnlyWhenWhole) {
    using namespace vellomar::testing;
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
        const char* reason; // nullptr: encoded (and deleted where it is a WAV)
    };
    const char* const readDifferently = "the WAV's chunks and libsndfile read it differently: its chunks: ";
    const Case cases[] = {
        {"ima adpcm.wav", [](auto p) { return WriteCompressedWav(p, SF_FORMAT_IMA_ADPCM, 2.0); }, nullptr},
        {"ima adpcm claiming half.wav",
         [](auto p) { return WriteCompressedWav(p, SF_FORMAT_IMA_ADPCM, 2.0, 0.5); },
         "the header says 1.0 s, the file holds 2.0 s"},
        {"gsm claiming half.wav", [](auto p) { return WriteCompressedWav(p, SF_FORMAT_GSM610, 2.0, 0.5); },
         "the header says 1.0 s, the file holds 2.0 s"},
        {"rf64.wav", [](auto p) { return WriteRf64(p, 2.0); }, nullptr},
        {"rf64 size never written.wav", [](auto p) { return WriteRf64(p, 2.0, 0.0); }, readDifferently},
        {"rf64 claiming half.wav", [](auto p) { return WriteRf64(p, 2.0, 0.5); },
         "the header says 1.0 s, the file holds 2.0 s"},
        {"data before fmt.wav", [](auto p) { return WriteFloatDataBeforeFormat(p, 2.0); }, readDifferently},
        {"two fmt chunks.wav", [](auto p) { return WriteFloatWithTwoFormats(p, 2.0); }, readDifferently},
        {"cut short.wav", [](auto p) { return WriteCutShortWav(p, 3.0); },
         "the header says 3.0 s, the file holds 1.5 s"},
        {"unpadded odd data and id3.wav", [](auto p) { return WriteUnpaddedOddDataWithId3(p, 2.0); },
         nullptr},
        {"wrong block align.wav", [](auto p) { return WriteWrongBlockAlign(p, 2.0); }, nullptr},
        {"written into a pipe.flac", [](auto p) { return WriteStreamedFlac(p, 2.0); }, nullptr},
        {"espeak into a pipe.wav",
         [](auto p) { return WriteToneWav(p, 1.0, 22050, 1) && SetStreamingPlaceholderSizes(p); }, nullptr},
        {"one mpeg frame.wav", [](auto p) { return WriteToneWav(p, 1152.0 / 44100, 44100, 2); }, nullptr},
        {"one mpeg frame, a tone at its end.wav", [](auto p) { return WriteShortToneAtTheEnd(p, 1152, 44100); },
         nullptr},
        {"zeros after the data.wav",
         [](auto p) { return WriteToneWav(p, 1.0) && AppendToFile(p, std::string(4096, '\0')); }, nullptr},
        // A plausible size larger than the file: a copy cut short, not a placeholder.
        {"cut copy claiming more.wav",
         [](auto p) { return WriteToneWav(p, 1.0, 22050, 1) && SetWavDataSize(p, 88200); },
         "the header says 2.0 s, the file holds 1.0 s"},
    };
    for (const int atOnce : {1, 2}) {
        SCOPED_TRACE(atOnce);
        vellomar::testing::RunHostDouble run;
        run.settings = host.settings;
        run.settings.EncodesAtOnce = atOnce;
        for (const Case& c : cases) {
            ASSERT_TRUE(c.write(Path(c.name))) << c.name;
            run.wavs.push_back(Path(c.name));
        }
        RunQueue(run);
        const std::string details = run.details.empty() ? std::string() : run.details.back();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string source = Path(c.name);
            const bool isWav = fs::path(source).extension() == ".wav";
            const std::string mp3 = fs::path(source).replace_extension(".mp3").string();
            if (c.reason == nullptr) {
                EXPECT_EQ(fs::exists(source), !isWav);
                EXPECT_TRUE(fs::exists(mp3));
                EXPECT_EQ(details.find(source + ": "), std::string::npos) << details;
            } else {
                EXPECT_TRUE(fs::exists(source));
                EXPECT_FALSE(fs::exists(mp3));
                EXPECT_NE(details.find(source + ": " + c.reason), std::string::npos) << details;
            }
            fs::remove(source);
            fs::remove(mp3);
        }
    }
}

TEST_F(RealLameRunTest, TagsReachTheMp3InAnyLocale) {
    // As from a service, cron or a bare session.
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"})
        ::unsetenv(name);
    const std::vector<std::pair<std::string, std::string>> tracks = {{"Öresund", "Jóga"}, {"東京", "夜明け"}};
    for (const auto& [artist, title] : tracks)
        host.wavs.push_back(Tone(artist + " - " + title + ".wav", 0.3));
    RunQueue(host);

    for (const auto& [artist, title] : tracks) {
        EXPECT_EQ(TitleAndArtist(Path(artist + " - " + title + ".mp3")), std::make_pair(title, artist));
        EXPECT_FALSE(fs::exists(Path(artist + " - " + title + ".wav")));
    }
    EXPECT_EQ(host.Boxes().back(), "InformationBox In addition the WAV files have been deleted!");
}

// What the report and the terminal's lines give of each file.
TEST_F(RealLameRunTest, EachBookedFileCarriesItsLengthTimeAndMp3Size) {
    host.settings.DeleteWAVFile = false;
    const std::string good = Tone("good.wav", 2.0);
    host.settings.Bitrate = 10; // 192 kbit/s
    const std::string missing = Path("missing.wav");
    host.wavs = {good, missing};
    RunQueue(host);

    ASSERT_EQ(host.booked.size(), 2u);
    const BookedFile& encoded = host.booked[0];
    EXPECT_EQ(encoded.Outcome, BookedFile::Result::Encoded);
    ASSERT_TRUE(encoded.AudioSeconds);
    EXPECT_NEAR(*encoded.AudioSeconds, 2.0, 0.01);
    EXPECT_GT(encoded.SecondsTaken, 0);
    ASSERT_TRUE(encoded.Mp3Bytes);
    EXPECT_EQ(*encoded.Mp3Bytes, fs::file_size(Path("good.mp3")));
    EXPECT_NEAR(AverageKbps(*encoded.Mp3Bytes, *encoded.AudioSeconds), 192, 12);

    const BookedFile& failed = host.booked[1];
    EXPECT_EQ(failed.Outcome, BookedFile::Result::Failed);
    EXPECT_FALSE(failed.Mp3Bytes);
    EXPECT_FALSE(failed.AudioSeconds);
}

TEST_F(RealLameRunTest, AnOptionTheEncoderRejectsKeepsTheWavAndSaysWhy) {
    host.settings.Voice = true;
    const std::string wav = Tone("Band - Song.wav", 0.3);
    host.wavs = {wav};
    RunQueue(host);

    EXPECT_TRUE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(Path("Band - Song.mp3")));
    // lame names itself by the path it was started with.
    EXPECT_EQ(host.details, std::vector<std::string>{wav + ": /usr/bin/lame: unrecognized option --voice"});
}

// lame's last words on a file it cannot read are "Can't init infile ...";
// the line before says what is wrong, and that is the reason given.
TEST_F(RealLameRunTest, AFileTheEncoderRefusesIsKeptWithTheLineNamingTheProblem) {
    const std::string wav = Tone("six.wav", 0.3, 44100, 6);
    host.wavs = {wav};
    RunQueue(host);

    EXPECT_TRUE(fs::exists(wav));
    EXPECT_EQ(host.details, std::vector<std::string>{wav + ": Unsupported number of channels: 6"});
}

} // namespace
