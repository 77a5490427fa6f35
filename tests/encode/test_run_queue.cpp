#include "NameRules.h"
#include "RunQueue.h"
#include "WavWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// Stands in for the window: lists, gauge and boxes are plain members, and
// every event is logged in order. The encoder really runs (the fake by
// default), with its behaviour chosen per WAV through FAKE_LAME_MODE.
class HostDouble : public IRunQueueHost {
public:
    TEncodeSettings settings;
    std::string caption = kStartCaption;
    std::vector<std::string> wavs;
    std::vector<std::string> mp3s;
    int progress = -1;
    int maximum = -1;
    std::vector<std::string> log; // "run <wav>", "error <text>", "info <text>", "plain <text>"
    std::vector<std::vector<std::string>> runs;
    std::map<std::string, std::string> modeFor; // wav path -> fake mode
    std::vector<std::string> modesInTurn;       // or one mode per run, in order

    TEncodeSettings ReadSettings() const override { return settings; }
    std::string ModeCaption() const override { return caption; }
    int WavCount() const override { return static_cast<int>(wavs.size()); }
    std::string WavAt(int index) const override { return wavs.at(static_cast<std::size_t>(index)); }
    void RemoveFirstWav() override { wavs.erase(wavs.begin()); }
    void AppendMp3(const std::string& name) override { mp3s.push_back(name); }
    void SetGauge(int p, int m) override {
        progress = p;
        maximum = m;
    }
    void ErrorBox(const std::string& text) override { log.push_back("error " + text); }
    void InformationBox(const std::string& text) override { log.push_back("info " + text); }
    void PlainBox(const std::string& text) override { log.push_back("plain " + text); }
    EncoderOutcome RunEncoder(const EncoderPass&, const std::vector<std::string>& arguments, bool) override {
        runs.push_back(arguments);
        const std::string& wav = arguments.at(arguments.size() - 6);
        log.push_back("run " + wav);
        const auto mode = modeFor.find(wav);
        std::string chosen = mode == modeFor.end() ? "write" : mode->second;
        if (!modesInTurn.empty()) {
            chosen = modesInTurn.front();
            modesInTurn.erase(modesInTurn.begin());
        }
        setenv("FAKE_LAME_MODE", chosen.c_str(), 1);
        return RunEncoderProcess(arguments);
    }
};

class RunQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
        ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME names the fake encoder";
        m_dir = fs::temp_directory_path() / ("vellomar-run-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        host.settings.Location = fake;
    }
    void TearDown() override {
        unsetenv("FAKE_LAME_MODE");
        fs::remove_all(m_dir);
    }

    std::string Wav(const std::string& name) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path) << "RIFF";
        return path;
    }

    HostDouble host;
    fs::path m_dir;
};

TEST_F(RunQueueTest, EncodesTheQueueInOrderAndReportsOnceAtTheEnd) {
    const std::vector<std::string> queued = {Wav("A - One.wav"), Wav("B - Two.wav"), Wav("C - Three.wav")};
    host.wavs = queued;
    RunQueue(host);

    ASSERT_EQ(host.runs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(host.runs[i].at(6), queued[i]) << "each run is for the then-first entry";
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(host.mp3s, (std::vector<std::string>{ListNameFor(queued[0]), ListNameFor(queued[1]),
                                                   ListNameFor(queued[2])}));
    EXPECT_EQ(host.progress, 3);
    EXPECT_EQ(host.maximum, 3);
    const std::vector<std::string> expected = {"run " + queued[0], "run " + queued[1], "run " + queued[2],
                                               std::string("info ") + kFinishedNotice};
    EXPECT_EQ(host.log, expected);
    for (const auto& wav : queued)
        EXPECT_TRUE(fs::exists(wav)) << "nothing is deleted unless asked";
}

TEST_F(RunQueueTest, LocationIsCheckedBeforeTheQueue) {
    const struct {
        std::string location;
        std::string error;
    } cases[] = {{"", kLocationError},
                 {"/usr/bin/ffmpeg", kLocationError},
                 {host.settings.Location, "D\xC2\xB4Oh! You have to select a WAV file first!"}};
    for (const auto& c : cases) {
        HostDouble empty;
        empty.settings.Location = c.location;
        RunQueue(empty);
        EXPECT_EQ(empty.log, std::vector<std::string>{"error " + c.error}) << c.location;
        EXPECT_EQ(empty.progress, 0);
        EXPECT_EQ(empty.maximum, 0);
    }
}

TEST_F(RunQueueTest, ShowingStateShowsEachEntrysCommandAndChangesNothing) {
    host.caption = kShowParametersCaption;
    host.wavs = {Wav("A - One.wav"), Wav("B - Two.wav")};
    const auto before = host.wavs;
    RunQueue(host);

    EXPECT_TRUE(host.runs.empty());
    EXPECT_EQ(host.wavs, before);
    EXPECT_TRUE(host.mp3s.empty());
    EXPECT_EQ(host.progress, 0);
    ASSERT_EQ(host.log.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(host.log[i], "plain " + host.settings.Location + " -h -m j -b 128 \"" + before[i] +
                                   "\" \"" + ListNameFor(before[i]) + "\" --tt \"" +
                                   TitleFromFileName(before[i]) + "\" --ta \"" +
                                   ArtistFromFileName(before[i]) + "\"");
    }
}

TEST_F(RunQueueTest, OutputFolderGetsTheFileWhileTheListShowsTheWavName) {
    const std::string out = (m_dir / "out").string();
    fs::create_directories(out);
    host.settings.MP3Dir = out;
    const std::string wav = Wav("Band - Song.wav");
    host.wavs = {wav};
    RunQueue(host);

    EXPECT_EQ(host.mp3s, std::vector<std::string>{(m_dir / "Band - Song.mp3").string()});
    EXPECT_TRUE(fs::exists(fs::path(out) / "Band - Song.mp3"));
    EXPECT_FALSE(fs::exists(m_dir / "Band - Song.mp3"));
}

TEST_F(RunQueueTest, DeletesEachWavOnlyAfterItsOwnSuccessfulEncoding) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    RunQueue(host);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(host.log.back(), std::string("info ") + kDeletedNotice);
    EXPECT_EQ(host.log.at(host.log.size() - 2), std::string("info ") + kFinishedNotice);

    // A second run appends to the MP3 list and deletes its own WAVs only.
    const std::string c = Wav("c.wav"), bystander = Wav("d.wav");
    host.wavs = {c};
    host.log.clear();
    RunQueue(host);
    EXPECT_EQ(host.mp3s.size(), 3u);
    EXPECT_FALSE(fs::exists(c));
    EXPECT_TRUE(fs::exists(bystander));
    EXPECT_EQ(host.log.back(), std::string("info ") + kDeletedNotice);
}

TEST_F(RunQueueTest, FailedEncodingsKeepTheirWavsAndTheClosingBoxSaysSo) {
    for (const char* mode : {"fail", "kill", "empty"}) {
        SCOPED_TRACE(mode);
        HostDouble run;
        run.settings = host.settings;
        run.settings.DeleteWAVFile = true;
        const std::string good1 = Wav("1.wav"), bad = Wav("2.wav"), good2 = Wav("3.wav");
        run.wavs = {good1, bad, good2};
        run.modeFor[bad] = mode;
        RunQueue(run);

        EXPECT_FALSE(fs::exists(good1));
        EXPECT_TRUE(fs::exists(bad));
        EXPECT_FALSE(fs::exists(good2));
        // The bookkeeping follows every pass, whatever the encoder did.
        EXPECT_EQ(run.mp3s.size(), 3u);
        EXPECT_EQ(run.progress, 3);
        const std::vector<std::string> tail(run.log.end() - 2, run.log.end());
        EXPECT_EQ(tail,
                  (std::vector<std::string>{std::string("info ") + kFinishedNotice,
                                            "info 1 WAV file has been kept because its encoding did not "
                                            "succeed!"}));
    }
}

TEST_F(RunQueueTest, DeletesTheQueuedFileItselfNeverASiblingWithAnotherCase) {
    host.settings.DeleteWAVFile = true;
    const std::string upper = Wav("x.WAV"), lower = Wav("x.wav");
    host.wavs = {upper};
    RunQueue(host);
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_TRUE(fs::exists(lower));
}

TEST_F(RunQueueTest, AMissingEncoderIsNotReportedAsSuccess) {
    host.settings.Location = (m_dir / "no-such-lame").string();
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    RunQueue(host);

    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    ASSERT_GE(host.log.size(), 2u);
    EXPECT_EQ(host.log.at(host.log.size() - 2), std::string("info ") + kFinishedNotice);
    EXPECT_EQ(
        host.log.back().rfind("info 2 WAV files have been kept because their encoding did not succeed!\n\n"
                              "The encoder could not be started: ",
                              0),
        0u)
        << host.log.back();

    HostDouble keep;
    keep.settings.Location = host.settings.Location;
    keep.wavs = {a};
    RunQueue(keep);
    EXPECT_EQ(keep.log.back().rfind("info The encoding of 1 WAV file did not succeed!", 0), 0u)
        << keep.log.back();
}

TEST_F(RunQueueTest, AWavQueuedTwiceIsNotClaimedAsKeptAfterItsDeletion) {
    host.settings.DeleteWAVFile = true;
    const std::string wav = Wav("twice.wav");
    host.wavs = {wav, wav};
    host.modesInTurn = {"write", "fail"}; // as the real encoder fails on a missing input
    RunQueue(host);

    EXPECT_FALSE(fs::exists(wav));
    EXPECT_EQ(host.log.back(), "info The encoding of 1 WAV file did not succeed!");
}

// ID3 version 1 tag: the last 128 bytes, "TAG", then title and artist, 30 bytes each.
std::pair<std::string, std::string> Id3v1TitleArtist(const fs::path& mp3) {
    std::ifstream file(mp3, std::ios::binary);
    file.seekg(-128, std::ios::end);
    char tag[128] = {};
    file.read(tag, 128);
    if (std::string(tag, 3) != "TAG")
        return {};
    const auto field = [&](int offset) {
        std::string text(tag + offset, 30);
        return text.substr(0, text.find_last_not_of(std::string("\0 ", 2)) + 1);
    };
    return {field(3), field(33)};
}

TEST_F(RunQueueTest, RealEncoderWritesTaggedMp3sAndDeletesTheWavs) {
    ASSERT_TRUE(fs::exists("/usr/bin/lame")) << "the real encoder is installed by the test command";
    host.settings.Location = "/usr/bin/lame";
    host.settings.DeleteWAVFile = true;
    const std::vector<std::pair<std::string, std::string>> tracks = {
        {"Alpha", "First"}, {"Beta Band", "Second Song"}, {"Gamma", "Third"}};
    for (const auto& [artist, title] : tracks) {
        const std::string path = (m_dir / (artist + " - " + title + ".wav")).string();
        ASSERT_TRUE(vellomar::testing::WriteToneWav(path, 0.3));
        host.wavs.push_back(path);
    }
    RunQueue(host);

    for (const auto& [artist, title] : tracks) {
        const fs::path mp3 = m_dir / (artist + " - " + title + ".mp3");
        ASSERT_TRUE(fs::exists(mp3)) << mp3;
        EXPECT_GT(fs::file_size(mp3), 0u);
        EXPECT_EQ(Id3v1TitleArtist(mp3), std::make_pair(title, artist));
        EXPECT_FALSE(fs::exists(m_dir / (artist + " - " + title + ".wav")));
    }
    EXPECT_EQ(host.log.back(), std::string("info ") + kDeletedNotice);
}

} // namespace
