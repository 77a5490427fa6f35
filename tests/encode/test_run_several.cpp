// The batch run with several encoders at once: which encoders run together,
// and bookkeeping in queue order whatever order they end in.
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

// Spelled out in full here, so a change to the wording of the closing notice fails these tests.
const std::string kFinished = "Finished encoding of the selected WAV files!";

class RunSeveralTest : public vellomar::testing::RunTest {
protected:
    // The list changes, the gauge and the boxes, in order.
    std::vector<std::string> Bookkeeping() const {
        // StartEncoder and EncoderEnded lines are left out on purpose: they follow the encoders'
        // real timing, while the calls kept here must come in queue order. The tests look up the
        // encoder lines in host.calls separately.
        return host.CallsOf({"AppendMp3", "RemoveWavAt", "SetGauge", "ErrorBox", "InformationBox",
                             "WarningBoxWithDetails", "PlainBox"});
    }
};

TEST_F(RunSeveralTest, EntriesEndingInReverseOrderAreBookedAndDeletedInQueueOrder) {
    host.settings.EncodesAtOnce = 3;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    // c ends first, then b, then a: each waits until the MP3 of the next one is written.
    host.gateFor = {{a, Path("b.mp3")}, {b, Path("c.mp3")}};
    // The order of ending is forced by files, not by delays: a cannot end before b's encoder has
    // started, nor b before c's.
    host.modeFor = {{a, "gate"}, {b, "gate"}};
    // The brackets in the expected lines name the watched files that exist at the moment of the
    // call. That is how the test sees when a WAV goes: a.wav is still listed at its own
    // RemoveWavAt and missing from the next AppendMp3.
    host.watched = {a, b, c, Path("a.mp3"), Path("b.mp3"), Path("c.mp3")};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 3);
    const auto firstEnd = std::find_if(host.calls.begin(), host.calls.end(), [](const std::string& line) {
        return line.starts_with("EncoderEnded");
    });
    // Counts only the starts recorded before the first end. A run that started c in a slot freed
    // by another entry would give 2 here.
    EXPECT_EQ(std::count_if(host.calls.begin(), firstEnd,
                            [](const std::string& line) { return line.starts_with("StartEncoder"); }),
              3)
        << "all three run before any ends";
    // The index is 0 each time because the entry before has already left the list, so b and then c
    // move up to the front.
    const std::vector<std::string> expected = {
        "SetGauge 0/3",
        // a is booked last to end, once all three MP3s are there; no WAV is gone yet.
        "AppendMp3 a.mp3 [a.wav b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "RemoveWavAt 0 [a.wav b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "SetGauge 1/3",
        "AppendMp3 b.mp3 [b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "RemoveWavAt 0 [b.wav c.wav a.mp3 b.mp3 c.mp3]",
        "SetGauge 2/3",
        "AppendMp3 c.mp3 [c.wav a.mp3 b.mp3 c.mp3]",
        "RemoveWavAt 0 [c.wav a.mp3 b.mp3 c.mp3]",
        "SetGauge 3/3",
        "InformationBox " + kFinished,
        "InformationBox In addition the WAV files have been deleted!",
    };
    EXPECT_EQ(Bookkeeping(), expected);
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(host.mp3s, (std::vector<std::string>{Path("a.mp3"), Path("b.mp3"), Path("c.mp3")}));
}

TEST_F(RunSeveralTest, AFailureInTheMiddleIsBookedInItsPlaceAndKeepsOnlyItsWav) {
    host.settings.EncodesAtOnce = 2;
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav"), d = Wav("d.wav");
    host.wavs = {a, b, c, d};
    // a runs longest: it waits for c, which starts only once b has failed.
    host.modeFor = {{a, "gate"}, {b, "fail"}};
    // Both slots are taken by a and b at first, so c can start only in the slot b gives up. If a
    // failed entry kept its slot until its turn to be booked, c would never start and a would wait
    // forever.
    host.gateFor = {{a, Path("c.mp3")}};
    host.watched = {a, b, c, d};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 2);
    // Gives the position of the first call equal to the line, so a smaller number means an earlier
    // call.
    const auto at = [this](const std::string& line) {
        return std::find(host.calls.begin(), host.calls.end(), line) - host.calls.begin();
    };
    EXPECT_LT(at("EncoderEnded b.wav"), at("StartEncoder c.wav 3/4"));
    EXPECT_LT(at("EncoderEnded b.wav"), at("EncoderEnded a.wav")) << "b ended early and waited for a";
    // A failure still moves the gauge, from 1/4 to 2/4, but makes no list call. With b left at
    // index 0, c is removed at index 1, and d, having moved up, at index 1 too.
    const std::vector<std::string> expected = {
        "SetGauge 0/4",
        "AppendMp3 a.mp3 [a.wav b.wav c.wav d.wav]",
        "RemoveWavAt 0 [a.wav b.wav c.wav d.wav]",
        "SetGauge 1/4",
        // b failed: it stays queued in its place, and c, d are removed after it.
        "SetGauge 2/4",
        "AppendMp3 c.mp3 [b.wav c.wav d.wav]",
        "RemoveWavAt 1 [b.wav c.wav d.wav]",
        "SetGauge 3/4",
        "AppendMp3 d.mp3 [b.wav d.wav]",
        "RemoveWavAt 1 [b.wav d.wav]",
        "SetGauge 4/4",
        "WarningBoxWithDetails "
        "The encoding of 1 of 4 WAV files did not succeed!\n"
        "3 WAV files have been encoded, 3 WAV files have been deleted and 1 WAV file has been kept.",
    };
    EXPECT_EQ(Bookkeeping(), expected);
    ASSERT_EQ(host.details.size(), 1u);
    // rfind from position 0 is a prefix test: the detail must begin with the path, and the reason
    // after it is left open.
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
    // With one output folder for all entries, song.wav and other/song.wav both lead to
    // out/song.mp3.
    host.settings.MP3Dir = (m_dir / "out").string();
    fs::create_directories(host.settings.MP3Dir);
    host.wavs = {first, second, Wav("last.wav")};
    RunQueue(host);

    std::vector<std::string> starts;
    for (const std::string& line : host.calls)
        if (line.starts_with("StartEncoder"))
            starts.push_back(line);
    // The second entry is turned down without an encoder, yet last.wav still counts as 3/3: the
    // number is the place in the queue, not the count of starts.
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
    // The stop comes only once both MP3s exist, so both encoders are at work when it arrives.
    host.stopOnceWritten = {Path("a.mp3"), Path("b.mp3")};
    RunQueue(host);

    EXPECT_EQ(host.mostRunning, 2);
    // Exactly one end for each encoder: a stopped one is still reported, and not twice.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "EncoderEnded a.wav"), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "EncoderEnded b.wav"), 1);
    EXPECT_EQ(Bookkeeping(), std::vector<std::string>{"SetGauge 0/3"}) << "no list change, no box";
    // Deleting is switched on, yet list and files stay whole, because no entry was finished.
    EXPECT_EQ(host.wavs, (std::vector<std::string>{a, b, c}));
    for (const std::string& wav : {a, b, c})
        EXPECT_TRUE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(Path("a.mp3"))) << "cut MP3s are removed";
    EXPECT_FALSE(fs::exists(Path("b.mp3")));
    // Stopping a and b frees two slots, and the run must not fill them with c.
    EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                            [](const std::string& line) { return line.starts_with("StartEncoder c.wav"); }),
              0);
}

} // namespace
