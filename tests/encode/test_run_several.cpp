// The batch run with several encoders at once, and the proof that one at a
// time stays the run it always was.
#include "NameRules.h"
#include "RunQueue.h"
#include "RunReport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// Logs every call the run makes, in order. The encoder is the fake; per WAV
// it gets a mode and a gate (a file it waits for before writing), so the
// order in which encoders end is fixed by the test, not by timing.
class RecordingHost : public IRunQueueHost {
public:
    TEncodeSettings settings;
    std::vector<std::string> wavs;
    std::vector<std::string> mp3s;
    std::vector<std::string> log;
    std::vector<std::string> details;
    std::map<std::string, std::string> modeFor; // WAV -> FAKE_LAME_MODE
    std::map<std::string, std::string> gateFor; // WAV -> FAKE_LAME_GATE
    std::vector<std::string> watched;           // files whose presence each list change logs
    std::vector<std::string> stopOnceThere;     // the user closes the program once all of these exist
    bool stopRequested = false;
    int mostRunning = 0;

    TEncodeSettings ReadSettings() const override {
        Log("ReadSettings");
        return settings;
    }
    std::string ModeCaption() const override {
        Log("ModeCaption");
        return kStartCaption;
    }
    int WavCount() const override {
        Log("WavCount");
        return static_cast<int>(wavs.size());
    }
    std::string WavAt(int index) const override {
        Log("WavAt " + std::to_string(index));
        return wavs.at(static_cast<std::size_t>(index));
    }
    void RemoveFirstWav() override {
        Log("RemoveFirstWav" + Present());
        wavs.erase(wavs.begin());
    }
    void AppendMp3(const std::string& name) override {
        Log("AppendMp3 " + fs::path(name).filename().string() + Present());
        mp3s.push_back(name);
    }
    void SetGauge(int progress, int maximum) override {
        Log("SetGauge " + std::to_string(progress) + "/" + std::to_string(maximum));
    }
    void ErrorBox(const std::string& text) override { Log("ErrorBox " + text); }
    void InformationBox(const std::string& text) override { Log("InformationBox " + text); }
    void InformationBoxWithDetails(const std::string& text, const std::string& more) override {
        Log("InformationBoxWithDetails " + text);
        details.push_back(more);
    }
    void PlainBox(const std::string& text) override { Log("PlainBox " + text); }
    bool StopRequested() const override {
        Log("StopRequested");
        return stopRequested;
    }
    EncoderOutcome RunEncoder(const EncoderPass& pass, const std::vector<std::string>& arguments,
                              bool showOutput) override {
        Log("RunEncoder " + Name(pass.WavPath) + " " + std::to_string(pass.Number) + "/" +
            std::to_string(pass.Count) + (showOutput ? " shown" : ""));
        ChooseFake(pass.WavPath);
        return RunEncoderProcess(arguments);
    }
    std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                 const std::vector<std::string>& arguments,
                                                 bool showOutput) override {
        Log("StartEncoder " + Name(pass.WavPath) + " " + std::to_string(pass.Number) + "/" +
            std::to_string(pass.Count) + (showOutput ? " shown" : ""));
        ChooseFake(pass.WavPath);
        mostRunning = std::max(mostRunning, ++m_running);
        return std::make_unique<EncoderProcess>(arguments, showOutput);
    }
    void EncoderEnded(const EncoderPass& pass) override {
        Log("EncoderEnded " + Name(pass.WavPath));
        --m_running;
    }
    void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds) override {
        // Not logged: how often the run wakes is the system's business.
        if (!stopOnceThere.empty()) {
            bool all = true;
            for (const std::string& file : stopOnceThere)
                all = all && fs::exists(file);
            if (all) {
                stopRequested = true;
                return;
            }
            milliseconds = 10; // the files appear without an encoder ending
        }
        IRunQueueHost::WaitForEncoders(running, milliseconds);
    }

private:
    static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }

    void Log(const std::string& line) const { const_cast<RecordingHost*>(this)->log.push_back(line); }

    // " [a.mp3 b.wav ...]": which watched files exist at this moment.
    std::string Present() const {
        if (watched.empty())
            return {};
        std::string there;
        for (const std::string& file : watched)
            if (fs::exists(file))
                there += (there.empty() ? "" : " ") + Name(file);
        return " [" + there + "]";
    }

    void ChooseFake(const std::string& wav) const {
        const auto mode = modeFor.find(wav);
        setenv("FAKE_LAME_MODE", mode == modeFor.end() ? "write" : mode->second.c_str(), 1);
        const auto gate = gateFor.find(wav);
        if (gate == gateFor.end())
            unsetenv("FAKE_LAME_GATE");
        else
            setenv("FAKE_LAME_GATE", gate->second.c_str(), 1);
    }

    int m_running = 0;
};

class RunSeveralTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
        ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME names the fake encoder";
        m_dir = fs::temp_directory_path() / ("vellomar-several-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        host.settings.Location = fake;
    }
    void TearDown() override {
        unsetenv("FAKE_LAME_MODE");
        unsetenv("FAKE_LAME_GATE");
        fs::remove_all(m_dir);
    }

    std::string Wav(const std::string& name) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path) << "RIFF";
        return path;
    }
    std::string Mp3(const std::string& name) { return (m_dir / name).string(); }

    // The run's log from the first list change on, the waits and ends left out.
    std::vector<std::string> Bookkeeping() const {
        std::vector<std::string> lines;
        for (const std::string& line : host.log)
            if (line.starts_with("AppendMp3") || line.starts_with("RemoveFirstWav") ||
                line.starts_with("SetGauge") || line.find("Box") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    RecordingHost host;
    fs::path m_dir;
};

TEST_F(RunSeveralTest, OneAtATimeMakesExactlyTheCallsOfTheDescribedRun) {
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    // 1 is the default; what the settings file could hold below it reads as 1 as well.
    for (const int atOnce : {1, 0, -4}) {
        SCOPED_TRACE(atOnce);
        host.settings.EncodesAtOnce = atOnce;
        host.wavs = {a, b};
        host.log.clear();
        RunQueue(host);
        const std::vector<std::string> expected = {
            "WavCount",
            "SetGauge 0/2",
            "ReadSettings",
            "ModeCaption",
            "StopRequested",
            "WavAt 0",
            "RunEncoder a.wav 1/2",
            "AppendMp3 a.mp3",
            "RemoveFirstWav",
            "SetGauge 1/2",
            "StopRequested",
            "WavCount",
            "StopRequested",
            "WavAt 0",
            "RunEncoder b.wav 2/2",
            "AppendMp3 b.mp3",
            "RemoveFirstWav",
            "SetGauge 2/2",
            "StopRequested",
            "WavCount",
            std::string("InformationBox ") + kFinishedNotice,
        };
        EXPECT_EQ(host.log, expected);
    }
}

TEST_F(RunSeveralTest, EntriesEndingInReverseOrderAreBookedAndDeletedInQueueOrder) {
    host.settings.EncodesAtOnce = 3;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    // c ends first, then b, then a: each waits until the MP3 of the next one is written.
    host.gateFor = {{a, Mp3("b.mp3")}, {b, Mp3("c.mp3")}};
    host.modeFor = {{a, "gate"}, {b, "gate"}};
    host.watched = {a, b, c, Mp3("a.mp3"), Mp3("b.mp3"), Mp3("c.mp3")};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 3);
    const auto firstEnd = std::find_if(host.log.begin(), host.log.end(), [](const std::string& line) {
        return line.starts_with("EncoderEnded");
    });
    EXPECT_EQ(std::count_if(host.log.begin(), firstEnd,
                            [](const std::string& line) { return line.starts_with("StartEncoder"); }),
              3)
        << "all three run before any ends";
    const std::vector<std::string> expected = {
        "SetGauge 0/3",
        // a is booked last to end, once all three MP3s are there; no WAV is gone yet.
        "AppendMp3 a.mp3 [a.wav b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "RemoveFirstWav [a.wav b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "SetGauge 1/3",
        "AppendMp3 b.mp3 [b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "RemoveFirstWav [b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "SetGauge 2/3",
        "AppendMp3 c.mp3 [c.wav a.mp3 b.mp3 c.mp3]",
        "RemoveFirstWav [c.wav a.mp3 b.mp3 c.mp3]",
        "SetGauge 3/3",
        std::string("InformationBox ") + kFinishedNotice,
        std::string("InformationBox ") + kDeletedNotice,
    };
    EXPECT_EQ(Bookkeeping(), expected);
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(host.mp3s, (std::vector<std::string>{ListNameFor(a), ListNameFor(b), ListNameFor(c)}));
}

TEST_F(RunSeveralTest, AFailureInTheMiddleIsBookedInItsPlaceAndKeepsOnlyItsWav) {
    host.settings.EncodesAtOnce = 2;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav"), d = Wav("d.wav");
    host.wavs = {a, b, c, d};
    // a runs longest: it waits for c, which starts only once b has failed.
    host.modeFor = {{a, "gate"}, {b, "fail"}};
    host.gateFor = {{a, Mp3("c.mp3")}};
    host.watched = {a, b, c, d};
    RunQueue(host);

    RunTally tally;
    tally.Passes = 4;
    tally.Encoded = tally.Deleted = 3;
    tally.Kept = 1;
    tally.Failed = {{b, "failed"}};
    EXPECT_EQ(host.mostRunning, 2);
    const auto at = [this](const std::string& line) {
        return std::find(host.log.begin(), host.log.end(), line) - host.log.begin();
    };
    EXPECT_LT(at("EncoderEnded b.wav"), at("StartEncoder c.wav 3/4"));
    EXPECT_LT(at("EncoderEnded b.wav"), at("EncoderEnded a.wav")) << "b ended early and waited for a";
    const std::vector<std::string> expected = {
        "SetGauge 0/4",
        "AppendMp3 a.mp3 [a.wav b.wav c.wav d.wav]",
        "RemoveFirstWav [a.wav b.wav c.wav d.wav]",
        "SetGauge 1/4",
        "AppendMp3 b.mp3 [b.wav c.wav d.wav]",
        "RemoveFirstWav [b.wav c.wav d.wav]",
        "SetGauge 2/4",
        "AppendMp3 c.mp3 [b.wav c.wav d.wav]",
        "RemoveFirstWav [b.wav c.wav d.wav]",
        "SetGauge 3/4",
        "AppendMp3 d.mp3 [b.wav d.wav]",
        "RemoveFirstWav [b.wav d.wav]",
        "SetGauge 4/4",
        std::string("InformationBoxWithDetails ") + kFinishedNotice + "\n" + FailureNotice(tally),
    };
    EXPECT_EQ(Bookkeeping(), expected);
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_EQ(host.details[0].rfind(b + ": ", 0), 0u) << host.details[0];
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(Mp3("b.mp3")));
}

TEST_F(RunSeveralTest, TwoEntriesWithOneMp3PathNeverRunTogether) {
    host.settings.EncodesAtOnce = 2;
    const fs::path other = m_dir / "other";
    fs::create_directories(other);
    const std::string first = Wav("song.wav");
    const std::string second = (other / "song.wav").string();
    std::ofstream(second) << "RIFF";
    host.settings.MP3Dir = (m_dir / "out").string();
    fs::create_directories(host.settings.MP3Dir);
    host.wavs = {first, second, Wav("last.wav")};
    RunQueue(host);

    std::vector<std::string> starts;
    for (const std::string& line : host.log)
        if (line.starts_with("StartEncoder"))
            starts.push_back(line);
    EXPECT_EQ(starts, (std::vector<std::string>{"StartEncoder song.wav 1/3", "StartEncoder last.wav 3/3"}));
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_EQ(host.details[0], second + ": its MP3 name is already used by " + first);
    EXPECT_EQ(host.mp3s.size(), 3u);
}

TEST_F(RunSeveralTest, ACloseRequestStopsEveryRunningEncoderAndShowsNothing) {
    host.settings.EncodesAtOnce = 2;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    host.modeFor = {{a, "hang"}, {b, "hang"}};
    host.stopOnceThere = {Mp3("a.mp3"), Mp3("b.mp3")}; // both have begun writing
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 2);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "EncoderEnded a.wav"), 1);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "EncoderEnded b.wav"), 1);
    EXPECT_EQ(Bookkeeping(), std::vector<std::string>{"SetGauge 0/3"}) << "no list change, no box";
    EXPECT_EQ(host.wavs, (std::vector<std::string>{a, b, c}));
    for (const std::string& wav : {a, b, c})
        EXPECT_TRUE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(Mp3("a.mp3"))) << "cut MP3s are removed";
    EXPECT_FALSE(fs::exists(Mp3("b.mp3")));
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::string& line) { return line.starts_with("StartEncoder c.wav"); }),
              0);
}

} // namespace
