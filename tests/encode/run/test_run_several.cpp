// The batch run with several encoders at once: which encoders run together,
// and each file bookkept in the order the encoders end.
#include "RunQueue.h"
#include "RunTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vellomar;
using vellomar::testing::RunHostDouble;
namespace fs = std::filesystem;

namespace {

const std::string kFinished = "Finished encoding of the selected WAV files!";

class RunSeveralTest : public vellomar::testing::RunTest {
protected:
    // The list changes, the gauge and the boxes, in order.
    std::vector<std::string> Bookkeeping() const {
        return host.CallsOf({"AppendMp3", "RemoveWavAt", "SetGauge", "ErrorBox", "InformationBox",
                             "WarningBoxWithDetails", "PlainBox"});
    }
};

TEST_F(RunSeveralTest, EntriesEndingInReverseOrderAreBookedAndDeletedAsTheyEnd) {
    host.settings.EncodesAtOnce = 3;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    // c ends first; b goes on once c is bookkept, a once b is.
    host.modeFor = {{a, "gate"}, {b, "gate"}};
    host.gateFor = {{a, Path("go-a")}, {b, Path("go-b")}};
    host.openGateWhenBooked = {{c, Path("go-b")}, {b, Path("go-a")}};
    host.watched = {a, b, c};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 3);
    const auto firstEnd = std::find_if(host.calls.begin(), host.calls.end(), [](const std::string& line) {
        return line.starts_with("EncoderEnded");
    });
    EXPECT_EQ(std::count_if(host.calls.begin(), firstEnd,
                            [](const std::string& line) { return line.starts_with("StartEncoder"); }),
              3)
        << "all three run before any ends";
    const std::vector<std::string> expected = {
        "SetGauge 0/3",
        // Each WAV is deleted before its entry moves, and only its own.
        "AppendMp3 c.mp3 [a.wav b.wav]",
        "RemoveWavAt 2 [a.wav b.wav]",
        "SetGauge 1/3",
        "AppendMp3 b.mp3 [a.wav]",
        "RemoveWavAt 1 [a.wav]",
        "SetGauge 2/3",
        "AppendMp3 a.mp3 []",
        "RemoveWavAt 0 []",
        "SetGauge 3/3",
        "InformationBox " + kFinished,
        "InformationBox In addition the WAV files have been deleted!",
    };
    EXPECT_EQ(Bookkeeping(), expected);
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(host.mp3s, (std::vector<std::string>{Path("c.mp3"), Path("b.mp3"), Path("a.mp3")}));
}

// A long first file and short ones behind it, two at once: each short file
// is proved, deleted, moved and counted while the long one still runs, and
// the disk agrees with the lists at every step.
TEST_F(RunSeveralTest, ShortFilesBehindALongOneAreBookedBeforeItEnds) {
    host.settings.EncodesAtOnce = 2;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav", 2.0), b = Wav("b.wav"), c = Wav("c.wav"), d = Wav("d.wav");
    host.wavs = {a, b, c, d};
    // Each file goes on once the one before it is bookkept, the long one
    // once the last short one is: the order is the test's, not the clock's.
    host.modeFor = {{a, "gate"}, {c, "gate"}, {d, "gate"}};
    host.gateFor = {{a, Path("go-a")}, {c, Path("go-c")}, {d, Path("go-d")}};
    host.openGateWhenBooked = {{b, Path("go-c")}, {c, Path("go-d")}, {d, Path("go-a")}};
    host.watched = {a, b, c, d, Path("b.mp3"), Path("c.mp3"), Path("d.mp3")};
    RunQueue(host);

    // An MP3 name is there only once its file is proven: a running pass writes a hidden temporary.
    const std::vector<std::string> expected = {
        "SetGauge 0/4",
        "MarkWavEncoding 0 on",
        "MarkWavEncoding 1 on",
        "EncoderEnded b.wav",
        "MarkWavEncoding 2 on",
        "MarkWavEncoding 1 off",
        "AppendMp3 b.mp3 [a.wav c.wav d.wav b.mp3]",
        "RemoveWavAt 1 [a.wav c.wav d.wav b.mp3]",
        "SetGauge 1/4",
        "FileBooked b.wav",
        "EncoderEnded c.wav",
        "MarkWavEncoding 2 on",
        "MarkWavEncoding 1 off",
        "AppendMp3 c.mp3 [a.wav d.wav b.mp3 c.mp3]",
        "RemoveWavAt 1 [a.wav d.wav b.mp3 c.mp3]",
        "SetGauge 2/4",
        "FileBooked c.wav",
        "EncoderEnded d.wav",
        "MarkWavEncoding 1 off",
        "AppendMp3 d.mp3 [a.wav b.mp3 c.mp3 d.mp3]",
        "RemoveWavAt 1 [a.wav b.mp3 c.mp3 d.mp3]",
        "SetGauge 3/4",
        "FileBooked d.wav",
        "EncoderEnded a.wav",
        "MarkWavEncoding 0 off",
        "AppendMp3 a.mp3 [b.mp3 c.mp3 d.mp3]",
        "RemoveWavAt 0 [b.mp3 c.mp3 d.mp3]",
        "SetGauge 4/4",
        "FileBooked a.wav",
    };
    EXPECT_EQ(host.CallsOf(
                  {"MarkWavEncoding", "EncoderEnded", "AppendMp3", "RemoveWavAt", "SetGauge", "FileBooked"}),
              expected);
    EXPECT_EQ(
        host.presentWhenBooked,
        (std::vector<std::string>{" [a.wav c.wav d.wav b.mp3]", " [a.wav d.wav b.mp3 c.mp3]",
                                  " [a.wav b.mp3 c.mp3 d.mp3]", " [b.mp3 c.mp3 d.mp3]"}));
    EXPECT_EQ(host.mp3s,
              (std::vector<std::string>{Path("b.mp3"), Path("c.mp3"), Path("d.mp3"), Path("a.mp3")}));
}

TEST_F(RunSeveralTest, AFailureInTheMiddleStaysInItsPlaceAndKeepsOnlyItsWav) {
    host.settings.EncodesAtOnce = 2;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav"), d = Wav("d.wav");
    host.wavs = {a, b, c, d};
    // a runs longest: it goes on once d is bookkept; b fails at once, c and
    // d each go on once the file before them is bookkept.
    host.modeFor = {{a, "gate"}, {b, "fail"}, {c, "gate"}, {d, "gate"}};
    host.gateFor = {{a, Path("go-a")}, {c, Path("go-c")}, {d, Path("go-d")}};
    host.openGateWhenBooked = {{b, Path("go-c")}, {c, Path("go-d")}, {d, Path("go-a")}};
    host.watched = {a, b, c, d};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 2);
    const std::vector<std::string> expected = {
        "SetGauge 0/4",
        // b failed: it stays queued in its place, after a, which still runs.
        "SetGauge 1/4",
        "AppendMp3 c.mp3 [a.wav b.wav d.wav]",
        "RemoveWavAt 2 [a.wav b.wav d.wav]",
        "SetGauge 2/4",
        "AppendMp3 d.mp3 [a.wav b.wav]",
        "RemoveWavAt 2 [a.wav b.wav]",
        "SetGauge 3/4",
        "AppendMp3 a.mp3 [b.wav]",
        "RemoveWavAt 0 [b.wav]",
        "SetGauge 4/4",
        "WarningBoxWithDetails "
        "The encoding of 1 of 4 WAV files did not succeed!\n"
        "3 WAV files have been encoded, 3 WAV files have been deleted and 1 WAV file has been kept.",
    };
    EXPECT_EQ(Bookkeeping(), expected);
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_EQ(host.details[0].rfind(b + ": ", 0), 0u) << host.details[0];
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(Path("b.mp3")));
    EXPECT_EQ(host.wavs, std::vector<std::string>{b});
}

TEST_F(RunSeveralTest, TwoEntriesWithOneMp3PathNeverRunTogether) {
    host.settings.EncodesAtOnce = 2;
    const fs::path other = m_dir / "other";
    fs::create_directories(other);
    const std::string first = Wav("song.wav");
    const std::string second = Wav("other/song.wav");
    host.settings.MP3Dir = (m_dir / "out").string();
    fs::create_directories(host.settings.MP3Dir);
    host.wavs = {first, second, Wav("last.wav")};
    RunQueue(host);

    std::vector<std::string> starts;
    for (const std::string& line : host.calls)
        if (line.starts_with("StartEncoder"))
            starts.push_back(line);
    EXPECT_EQ(starts, (std::vector<std::string>{"StartEncoder song.wav 1/3", "StartEncoder last.wav 3/3"}));
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_EQ(host.details[0], second + ": its MP3 name is already used by " + first);
    EXPECT_EQ(host.mp3s.size(), 2u);
    EXPECT_EQ(host.wavs, std::vector<std::string>{second});
}

TEST_F(RunSeveralTest, ACloseRequestStopsEveryRunningEncoderAndShowsNothing) {
    host.settings.EncodesAtOnce = 2;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    host.modeFor = {{a, "hang"}, {b, "hang"}};
    host.stopOnceWritten = {Path("a.mp3"), Path("b.mp3")};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 2);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "EncoderEnded a.wav"), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "EncoderEnded b.wav"), 1);
    EXPECT_EQ(Bookkeeping(), std::vector<std::string>{"SetGauge 0/3"}) << "no list change, no box";
    EXPECT_EQ(host.wavs, (std::vector<std::string>{a, b, c}));
    for (const std::string& wav : {a, b, c})
        EXPECT_TRUE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(Path("a.mp3"))) << "cut MP3s are removed";
    EXPECT_FALSE(fs::exists(Path("b.mp3")));
    EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                            [](const std::string& line) { return line.starts_with("StartEncoder c.wav"); }),
              0);
}

} // namespace
