// The batch run with the real encoder: what reaches the MP3, and which WAVs
// it lets go.
#include "RunQueue.h"
#include "RunTest.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"

#include <cstdlib>
#include <filesystem>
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
// as claimed, and lame exits 0; the WAV must stay, with both lengths named.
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
    EXPECT_NE(host.details[0].find(zero + ": the MP3 holds 0"), std::string::npos) << host.details[0];
    EXPECT_NE(host.details[0].find(oneOfThree + ": the MP3 holds 1.0 s of a 3.0 s recording"),
              std::string::npos)
        << host.details[0];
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
