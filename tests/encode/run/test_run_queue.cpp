// The batch run: every table runs with one encoder at a time and with two at
// once, since both are the same ordered loop.
#include "DiskDouble.h"
#include "RunQueue.h"
#include "RunTest.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vellomar;
using vellomar::testing::DiskDouble;
using vellomar::testing::RunHostDouble;
namespace fs = std::filesystem;

namespace {

const std::string kFinished = "Finished encoding of the selected WAV files!";
const std::string kDeleted = "In addition the WAV files have been deleted!";

// Two at once, files end and are bookkept in either order.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parameter is "Encodes at once".
class RunEngineTest : public vellomar::testing::RunTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RunTest::SetUp();
        host.settings.EncodesAtOnce = GetParam();
    }
    // A host of its own for one row of a table, with this test's encoder and width.
    RunHostDouble NewHost() const {
        RunHostDouble run;
        run.settings.Location = host.settings.Location;
        run.settings.EncodesAtOnce = GetParam();
        return run;
    }
    // The list changes, the gauge and the boxes, in order.
    std::vector<std::string> Bookkeeping(const RunHostDouble& run) const {
        return run.CallsOf({"AppendMp3", "RemoveWavAt", "SetGauge", "ErrorBox", "InformationBox",
                            "WarningBoxWithDetails", "PlainBox"});
    }
};

TEST_P(RunEngineTest, EncodesTheQueueInOrderAndReportsOnceAtTheEnd) {
    const std::vector<std::string> queued = {Wav("A - One.wav"), Wav("B - Two.wav"), Wav("C - Three.wav")};
    host.wavs = queued;
    const RunSummary summary = RunQueue(host);

    ASSERT_EQ(host.commands.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(host.commands[i].at(6), queued[i]);
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(Sorted(host.mp3s),
              (std::vector<std::string>{Path("A - One.mp3"), Path("B - Two.mp3"), Path("C - Three.mp3")}));
    // One at once, the files end in queue order; two at once, in the order their encoders end.
    if (GetParam() == 1) {
        const std::vector<std::string> expected = {
            "SetGauge 0/3", "AppendMp3 A - One.mp3",      "RemoveWavAt 0",
            "SetGauge 1/3", "AppendMp3 B - Two.mp3",      "RemoveWavAt 0",
            "SetGauge 2/3", "AppendMp3 C - Three.mp3",    "RemoveWavAt 0",
            "SetGauge 3/3", "InformationBox " + kFinished};
        EXPECT_EQ(Bookkeeping(host), expected);
    }
    EXPECT_EQ(host.progress, 3);
    EXPECT_EQ(host.Boxes(), std::vector<std::string>{"InformationBox " + kFinished});
    EXPECT_LE(host.mostRunning, GetParam());
    for (const auto& wav : queued)
        EXPECT_TRUE(fs::exists(wav)) << "nothing is deleted unless asked";
    EXPECT_TRUE(summary.Ran);
    EXPECT_FALSE(summary.Stopped);
    EXPECT_EQ(summary.Encoded, 3);
}

TEST_P(RunEngineTest, DeletesEachWavOnlyAfterItsOwnSuccessfulEncoding) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    RunQueue(host);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    const std::vector<std::string> notices = {"InformationBox " + kFinished, "InformationBox " + kDeleted};
    EXPECT_EQ(host.Boxes(), notices);

    // A second run appends to the MP3 list and deletes its own WAVs only.
    const std::string c = Wav("c.wav"), bystander = Wav("d.wav");
    host.wavs = {c};
    host.calls.clear();
    RunQueue(host);
    EXPECT_EQ(Sorted(host.mp3s), (std::vector<std::string>{Path("a.mp3"), Path("b.mp3"), Path("c.mp3")}));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_TRUE(fs::exists(bystander));
    EXPECT_EQ(host.Boxes(), notices);
}

TEST_P(RunEngineTest, ShowingStateShowsEachEntrysCommandAndChangesNothing) {
    host.caption = "Show Parameters!!";
    host.wavs = {Wav("A - One.wav"), Wav("B - Two.wav")};
    const auto before = host.wavs;
    RunQueue(host);

    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.wavs, before);
    EXPECT_TRUE(host.mp3s.empty());
    EXPECT_EQ(host.progress, 0);
    const std::string lame = "PlainBox " + host.settings.Location + " -h -m j -b 128 ";
    EXPECT_EQ(host.Boxes(),
              (std::vector<std::string>{lame + "\"" + Path("A - One.wav") + "\" \"" + Path("A - One.mp3") +
                                            "\" --tt \"One\" --ta \"A\"",
                                        lame + "\"" + Path("B - Two.wav") + "\" \"" + Path("B - Two.mp3") +
                                            "\" --tt \"Two\" --ta \"B\""}));
}

TEST_P(RunEngineTest, LocationIsCheckedBeforeTheQueue) {
    const struct {
        std::string location;
        std::string error;
    } cases[] = {{"", "You have to specify the location of LAME.EXE!"},
                 {"/usr/bin/ffmpeg", "You have to specify the location of LAME.EXE!"},
                 {host.settings.Location, "D\xC2\xB4Oh! You have to select a WAV file first!"}};
    for (const auto& c : cases) {
        RunHostDouble empty = NewHost();
        empty.settings.Location = c.location;
        EXPECT_FALSE(RunQueue(empty).Ran);
        EXPECT_EQ(empty.Boxes(), std::vector<std::string>{"ErrorBox " + c.error}) << c.location;
        EXPECT_EQ(empty.progress, 0);
        EXPECT_EQ(empty.maximum, 0);
    }
}

TEST_P(RunEngineTest, OutputFolderGetsTheFileWhileTheListShowsTheWavName) {
    const std::string out = (m_dir / "out").string();
    fs::create_directories(out);
    host.settings.MP3Dir = out;
    host.wavs = {Wav("Band - Song.wav")};
    RunQueue(host);

    EXPECT_EQ(host.mp3s, std::vector<std::string>{(m_dir / "Band - Song.mp3").string()});
    EXPECT_TRUE(fs::exists(fs::path(out) / "Band - Song.mp3"));
    EXPECT_FALSE(fs::exists(m_dir / "Band - Song.mp3"));
}

// An MP3 of an earlier session, written an hour ago.
const std::string kOlderMp3 = std::string("\xFF\xFB\x90\x64", 4) + "OLDER RECORDING\n";

void WriteOlderMp3(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << kOlderMp3;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Ways an encoding goes wrong, each with "Delete WAV File" on: no row may
// lose a WAV or leave a cut MP3 behind; a file that did not go through stays
// queued in its place, is not listed as encoded, and its reason is in the
// closing notice.
TEST_P(RunEngineTest, FaultMatrixLosesNoWavAndLeavesNoCutMp3) {
    struct Entry {
        std::string wav;         // under the row's folder ("link/" reaches the row's folder itself)
        std::string mode;        // of the fake encoder
        std::string reason;      // "" for a file that is encoded; "{dir}" stands for the row's folder
        bool olderMp3 = false;   // an MP3 of an earlier session is at the output path
        bool olderStays = false; // ... and the pass leaves it as it was
    };
    struct Row {
        const char* name;
        std::vector<Entry> entries;
        std::string mp3Dir; // under the row's folder
        std::string location = "fake";
        bool voice = false;
        // Links made before the run: the link (under the row's folder) and its target.
        std::vector<std::pair<std::string, std::string>> links = {};
    };
    // Two names a case-blind or normalising disk takes for one file; a link
    // at the output path makes them one here.
    const auto oneFile = [](const char* name, const char* first, const char* second) {
        return Row{name,
                   {{std::string("Music/") + first + ".wav", "write", ""},
                    {std::string("Music/") + second + ".wav", "write",
                     std::string("its MP3 name is already used by {dir}/Music/") + first + ".wav"}},
                   "",
                   "fake",
                   false,
                   {{std::string("Music/") + second + ".mp3", std::string(first) + ".mp3"}}};
    };
    const std::string missing = std::string("Cannot start \"{dir}/no-such-lame\": ") + std::strerror(ENOENT);
    const Row rows[] = {
        {"same output path by folder",
         {{"cd1/01 - Intro.wav", "write", ""},
          {"cd2/01 - Intro.wav", "write", "its MP3 name is already used by {dir}/cd1/01 - Intro.wav"}},
         "out"},
        {"same output path by case",
         {{"x.wav", "write", ""}, {"x.WAV", "write", "its MP3 name is already used by {dir}/x.wav"}}},
        {"same output path through a linked folder",
         {{"Music/x.wav", "write", ""},
          {"link-to-Music/x.WAV", "write", "its MP3 name is already used by {dir}/Music/x.wav"}}},
        oneFile("Greek final sigma", "Οδος", "ΟΔΟΣ"),
        oneFile("Turkish dotless i", "Kırık", "KIRIK"),
        oneFile("long s", "ſong", "song"),
        oneFile("NFC and NFD", "Caf\xC3\xA9", "Cafe\xCC\x81"),
        {"exit 0 without writing beside an older MP3",
         {{"a.wav", "nowrite", "the encoder wrote no MP3 file", true, true}, {"b.wav", "write", ""}}},
        {"junk output", {{"a.wav", "junk", "the file the encoder wrote is not MP3 data"}}},
        {"empty output", {{"a.wav", "empty", "the file the encoder wrote is not MP3 data"}}},
        {"an MP3 half as long as the recording, exit 0", {{"a.wav", "half", "the MP3 holds"}}},
        {"part written then exit 1", {{"a.wav", "part", "fake-lame: Error writing the output file"}}},
        {"part written over an older MP3",
         {{"a.wav", "part", "fake-lame: Error writing the output file", true, true}}},
        {"crash mid-write", {{"a.wav", "crash", "the encoder was ended by signal 9 (Killed)"}}},
        {"exit 1 without a word", {{"a.wav", "fail", "the encoder ended with exit status 1"}}},
        {"an option the encoder rejects",
         {{"a.wav", "reject", "fake-lame: unrecognized option --voice"}},
         "",
         "fake",
         true},
        {"encoder missing",
         {{"a.wav", "write", missing}, {"b.wav", "write", missing}},
         "",
         "{dir}/no-such-lame"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path dir = m_dir / row.name;
        const auto expand = [&](std::string text) {
            for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
                text.replace(at, 5, dir.string());
            return text;
        };
        // Where each WAV's MP3 goes: beside it, or in the row's output folder.
        const auto mp3For = [&](const std::string& wav) {
            const fs::path path(wav);
            return ((row.mp3Dir.empty() ? path.parent_path() : dir / row.mp3Dir) / path.stem()).string() +
                   ".mp3";
        };
        RunHostDouble run = NewHost();
        run.settings.Location = row.location == "fake" ? host.settings.Location : expand(row.location);
        run.settings.DeleteWAVFile = true;
        run.settings.Voice = row.voice;
        fs::create_directories(dir / "Music");
        fs::create_directory_symlink(dir / "Music", dir / "link-to-Music");
        for (const auto& [link, target] : row.links)
            fs::create_symlink(target, dir / link);
        if (!row.mp3Dir.empty()) {
            run.settings.MP3Dir = (dir / row.mp3Dir).string();
            fs::create_directories(run.settings.MP3Dir);
        }
        std::vector<std::string> wavs;
        for (const Entry& entry : row.entries) {
            const fs::path wav = dir / entry.wav;
            if (!fs::exists(wav))
                Wav(fs::relative(wav, m_dir).string(), 1.0); // long enough for "half" to be short
            if (entry.olderMp3)
                WriteOlderMp3(mp3For(wav.string()));
            wavs.push_back(wav.string());
            run.modeFor[wav.string()] = entry.mode;
        }
        std::vector<std::string> contents;
        for (const std::string& wav : wavs)
            contents.push_back(ReadAll(wav));
        run.wavs = wavs;
        RunQueue(run);

        ASSERT_EQ(run.details.size(), 1u) << "one closing notice tells of every failed file";
        const auto refused = std::count_if(row.entries.begin(), row.entries.end(), [](const Entry& entry) {
            return entry.reason.starts_with("its MP3 name");
        });
        EXPECT_EQ(run.commands.size(), row.entries.size() - refused)
            << "a refused file is not encoded at all";
        std::vector<std::string> staying, listed;
        int failed = 0;
        for (std::size_t i = 0; i < row.entries.size(); ++i) {
            const Entry& entry = row.entries[i];
            SCOPED_TRACE(entry.wav);
            const std::string& wav = wavs[i];
            const std::string mp3 = mp3For(wav);
            if (entry.reason.empty()) {
                listed.push_back(fs::path(wav).replace_extension(".mp3").string());
                EXPECT_TRUE(fs::exists(mp3));
                continue;
            }
            ++failed;
            staying.push_back(wav);
            EXPECT_EQ(ReadAll(wav), contents[i]) << "the WAV is kept whole";
            EXPECT_NE(run.details[0].find(wav + ": " + expand(entry.reason)), std::string::npos)
                << run.details[0];
            const bool mp3OfEncodedEntry =
                std::any_of(row.entries.begin(), row.entries.end(), [&](const Entry& other) {
                    const std::string otherMp3 = mp3For((dir / other.wav).string());
                    return other.reason.empty() && fs::exists(mp3) && fs::equivalent(otherMp3, mp3);
                });
            if (entry.olderStays) {
                EXPECT_EQ(ReadAll(mp3), kOlderMp3) << "an MP3 the pass did not touch stays";
            } else if (!mp3OfEncodedEntry) {
                EXPECT_FALSE(fs::exists(mp3)) << "a cut MP3 is removed";
            }
        }
        const std::string notice = run.Boxes().back();
        EXPECT_TRUE(
            notice.starts_with("WarningBoxWithDetails The encoding of " + std::to_string(failed) + " of "))
            << notice;
        EXPECT_EQ(run.wavs, staying) << "what did not go through stays queued, in its order";
        EXPECT_EQ(run.mp3s, listed) << "only what was encoded is listed";
        EXPECT_EQ(run.progress, static_cast<int>(row.entries.size())) << "the gauge counts every file";
    }
}

// A WAV that changes after its proof, right before it would be deleted,
// stays, and so does its proven MP3.
TEST_P(RunEngineTest, AWavChangedRightBeforeItsDeletionStays) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    host.changeWhenUnmarked = a;
    RunQueue(host);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(Path("a.mp3")));
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_NE(host.details[0].find(a + ": the WAV changed while it was encoded"), std::string::npos)
        << host.details[0];
}

// A stop that comes once every file's encoder has ended (during the last
// proof) stops nothing: the run ends as finished, with its closing box.
TEST_P(RunEngineTest, AStopAfterEveryFileWentThroughCountsAsFinished) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav");
    host.wavs = {a};
    host.stopOnceEnded = a;
    const RunSummary summary = RunQueue(host);
    EXPECT_FALSE(summary.Stopped);
    EXPECT_EQ(summary.StillQueued, 0);
    EXPECT_EQ(summary.Encoded, 1);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(host.CallsOf({"RunEnding"}).size(), 1u);
    ASSERT_FALSE(host.Boxes().empty());
    EXPECT_TRUE(host.Boxes().front().starts_with("InformationBox Finished encoding")) << host.Boxes().front();
}

// A recording's identity is its own only while it has it: once the run
// deleted a.wav, the file that holds its old number (here a second name of
// it at b's output path, as a disk hands a freed number to the next new
// file) is no recording of the run, and b goes through, the file that was
// there moved to the trash. While a.wav is there, that path is refused.
TEST_P(RunEngineTest, AGoneRecordingsIdentityIsNoRecordingOfTheRun) {
    host.settings.DeleteWAVFile = true;
    host.settings.EncodesAtOnce = 1;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    fs::create_hard_link(a, Path("b.mp3"));
    // c waits until a is bookkept (and deleted), so b starts after that.
    host.modeFor = {{c, "gate"}};
    host.gateFor = {{c, Path("go-c")}};
    host.openGateWhenBooked = {{a, Path("go-c")}};
    host.wavs = GetParam() == 1 ? std::vector<std::string>{a, c, b} : std::vector<std::string>{b, a};
    RunQueue(host);
    if (GetParam() == 1) {
        EXPECT_TRUE(host.wavs.empty()) << (host.details.empty() ? "" : host.details[0]);
        EXPECT_FALSE(fs::exists(a));
        EXPECT_FALSE(fs::exists(b));
        EXPECT_TRUE(BeginsLikeMp3(Path("b.mp3")));
    } else {
        EXPECT_EQ(host.wavs, std::vector<std::string>{b});
        ASSERT_EQ(host.details.size(), 1u);
        EXPECT_NE(host.details[0].find(b + ": its MP3 path leads to a recording of this run"), std::string::npos)
            << host.details[0];
        EXPECT_FALSE(fs::exists(a)) << "a itself went through";
    }
}

// Queued twice (by one name or through a link): encoded once, and the second
// entry leaves the queue with the first; when the first fails, both stay.
TEST_P(RunEngineTest, AWavQueuedTwiceIsEncodedOnce) {
    host.settings.DeleteWAVFile = true;
    fs::create_directory_symlink(m_dir, m_dir / "link");
    const std::string wav = Wav("twice.wav");
    const std::string viaLink = (m_dir / "link" / "twice.wav").string();
    host.wavs = {wav, wav, viaLink};
    RunQueue(host);
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(host.mp3s, std::vector<std::string>{Path("twice.mp3")});
    EXPECT_EQ(host.Boxes(),
              (std::vector<std::string>{"InformationBox " + kFinished, "InformationBox " + kDeleted}));

    RunHostDouble failing = NewHost();
    const std::string other = Wav("other.wav");
    failing.wavs = {other, other};
    failing.modeFor = {{other, "fail"}};
    RunQueue(failing);
    EXPECT_EQ(failing.commands.size(), 1u);
    EXPECT_EQ(failing.wavs, (std::vector<std::string>{other, other}));
    EXPECT_EQ(failing.details, std::vector<std::string>{other + ": the encoder ended with exit status 1\n" +
                                                        other + ": the same WAV file is queued twice"});
}

TEST_P(RunEngineTest, DeletesTheQueuedFileItselfNeverASiblingWithAnotherCase) {
    host.settings.DeleteWAVFile = true;
    const std::string upper = Wav("x.WAV"), lower = Wav("y/x.wav");
    host.wavs = {upper};
    RunQueue(host);
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_TRUE(fs::exists(lower));
}

// A queued file whose MP3 path is the file itself (an MP3 queued by mistake,
// the output folder its own folder, a name the disk takes for the file
// itself) is neither encoded over nor deleted.
TEST_P(RunEngineTest, AFileThatIsItsOwnOutputIsKeptUntouched) {
    const struct {
        const char* name;
        const char* file;
        const char* mp3Dir;         // "" beside the file, else under the test's folder
        const char* link = nullptr; // made beside it, to the file: a case-blind disk's second name
    } cases[] = {{"an MP3 beside itself", "song.mp3", ""},
                 {"an MP3 in capitals beside itself on a case-blind disk", "LOUD.MP3", "", "LOUD.mp3"},
                 {"an MP3 with its own folder as output folder", "take.mp3", "."},
                 {"an MP3 with a link to its folder as output folder", "mix.mp3", "link"}};
    fs::create_directory_symlink(m_dir, m_dir / "link");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunHostDouble run = NewHost();
        run.settings.DeleteWAVFile = true;
        if (*c.mp3Dir)
            run.settings.MP3Dir = (m_dir / c.mp3Dir).string();
        const std::string file = (m_dir / c.file).string();
        std::ofstream(file) << "the only copy";
        if (c.link)
            fs::create_symlink(c.file, m_dir / c.link);
        // Behind it a good file, so a second encoder would be free to run.
        run.wavs = {file, Wav(std::string("after ") + c.file + ".wav")};
        RunQueue(run);

        EXPECT_EQ(run.commands.size(), 1u) << "the encoder would write over its own input";
        EXPECT_EQ(ReadAll(file), "the only copy");
        EXPECT_EQ(run.details,
                  std::vector<std::string>{file + ": its MP3 name is that of the WAV file itself"});
        EXPECT_EQ(run.wavs, std::vector<std::string>{file});
    }
}

TEST_P(RunEngineTest, MixedRunCountsEncodedDeletedAndKeptFiles) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    host.modeFor = {{b, "fail"}};
    const RunSummary summary = RunQueue(host);

    EXPECT_EQ(host.Boxes(),
              std::vector<std::string>{"WarningBoxWithDetails "
                                       "The encoding of 1 of 3 WAV files did not succeed!\n"
                                       "2 WAV files have been encoded, 2 WAV files have been deleted "
                                       "and 1 WAV file has been kept."});
    EXPECT_EQ(host.details, std::vector<std::string>{b + ": the encoder ended with exit status 1"});
    EXPECT_EQ(host.wavs, std::vector<std::string>{b}) << "pressing the start button again tries b alone";
    EXPECT_EQ(Sorted(host.mp3s), (std::vector<std::string>{Path("a.mp3"), Path("c.mp3")}));
    EXPECT_EQ(summary.Failed, 1);
    EXPECT_EQ(summary.StillQueued, 1);

    // Without deleting, every WAV is kept; a lone failure reads in the singular.
    RunHostDouble keep = NewHost();
    const std::string d = Wav("d.wav");
    keep.wavs = {d};
    keep.modesInTurn = {"fail"};
    RunQueue(keep);
    EXPECT_EQ(keep.Boxes().back(), "WarningBoxWithDetails "
                                   "The encoding of 1 of 1 WAV file did not succeed!\n"
                                   "0 WAV files have been encoded, 0 WAV files have been deleted "
                                   "and 1 WAV file has been kept.");
}

// The end of the run is told before its closing box, which the user may
// leave up for long, whether the run went through or not.
TEST_P(RunEngineTest, TellsTheRunsEndBeforeItsClosingBox) {
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    RunQueue(host);
    EXPECT_EQ(host.CallsOf({"RunEnding", "InformationBox", "WarningBoxWithDetails"}),
              (std::vector<std::string>{"RunEnding 3/0", "InformationBox " + kFinished}));

    RunHostDouble failing = NewHost();
    failing.wavs = {a, b, c};
    failing.modeFor = {{b, "fail"}};
    RunQueue(failing);
    const std::vector<std::string> ends =
        failing.CallsOf({"RunEnding", "InformationBox", "WarningBoxWithDetails"});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], "RunEnding 2/1");
    EXPECT_TRUE(ends[1].starts_with("WarningBoxWithDetails The encoding of 1 of 3 WAV files")) << ends[1];
}

// The MP3 and its folder reach the disk before the WAV is unlinked; a WAV
// that cannot be deleted is named in the closing notice.
TEST_P(RunEngineTest, FlushesBeforeDeletingAndReportsAWavThatCannotBeDeleted) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    DiskDouble disk;
    disk.cannotRemove = {b};
    RunQueue(host, disk);

    // Each file's MP3 and its folder reach the disk before its WAV goes;
    // two at once, either file may end first.
    const std::vector<std::string> aFirst = {"FlushFile a.mp3", "FlushFolderOf a.mp3", "Remove a.wav",
                                             "FlushFile b.mp3", "FlushFolderOf b.mp3", "Remove b.wav"};
    std::vector<std::string> bFirst(aFirst.begin() + 3, aFirst.end());
    bFirst.insert(bFirst.end(), aFirst.begin(), aFirst.begin() + 3);
    EXPECT_TRUE(disk.calls == aFirst || (GetParam() > 1 && disk.calls == bFirst))
        << ::testing::PrintToString(disk.calls);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(host.Boxes(),
              std::vector<std::string>{"WarningBoxWithDetails "
                                       "1 of 2 WAV files could not be deleted!\n"
                                       "2 WAV files have been encoded, 1 WAV file has been deleted "
                                       "and 1 WAV file has been kept."})
        << "no claim that the WAV files have been deleted";
    EXPECT_EQ(host.details, std::vector<std::string>{b + ": could not be deleted: Permission denied"});
    EXPECT_TRUE(host.wavs.empty()) << "b was encoded: it leaves the queue";
}

TEST_P(RunEngineTest, OnlyWavSourcesAreDeleted) {
    host.settings.DeleteWAVFile = true;
    const std::string wav = Wav("a.wav");
    // The fake encoder reads the header only, whatever the name says.
    const std::string flac = Wav("b.flac");
    host.wavs = {wav, flac};
    RunQueue(host);

    EXPECT_FALSE(fs::exists(wav));
    EXPECT_TRUE(fs::exists(flac)) << "a lossless original never goes for a lossy copy";
    EXPECT_EQ(host.Boxes(),
              (std::vector<std::string>{"InformationBox " + FinishedNotice(false), "InformationBox " + kDeleted}))
        << "not every source is a WAV: the notice says files";
    EXPECT_TRUE(host.wavs.empty());
}

TEST_P(RunEngineTest, StopKeepsUnfinishedWavsQueuedRemovesTheirMp3sAndShowsNothing) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav"), d = Wav("d.wav");
    host.wavs = {a, b, c, d};
    // a goes through; the user stops while the next encoders hang.
    host.modeFor = {{b, "hang"}, {c, "hang"}};
    host.stopOnceWritten = {Path("a.mp3"), Path(GetParam() == 1 ? "b.mp3" : "c.mp3")};
    const RunSummary summary = RunQueue(host);

    EXPECT_EQ(host.commands.size(), GetParam() == 1 ? 2u : 3u) << "no pass starts after the stop";
    EXPECT_FALSE(fs::exists(a));
    for (const std::string& wav : {b, c, d})
        EXPECT_TRUE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(Path("b.mp3"))) << "an unfinished MP3 is removed";
    EXPECT_FALSE(fs::exists(Path("c.mp3")));
    EXPECT_EQ(host.wavs, (std::vector<std::string>{b, c, d})) << "what was not encoded stays queued";
    EXPECT_EQ(host.mp3s, std::vector<std::string>{Path("a.mp3")});
    EXPECT_TRUE(host.CallsOf({"InformationBox", "WarningBoxWithDetails", "RunEnding"}).empty())
        << "no closing notice";
    EXPECT_TRUE(summary.Stopped);
    EXPECT_EQ(summary.Encoded, 1);
    EXPECT_EQ(summary.StillQueued, 3);
}

// A stop that comes after an encoder has ended, before the run has seen it
// end, must not throw away its whole MP3: that pass counts as any other.
TEST_P(RunEngineTest, APassThatEndedBeforeTheStopIsJudgedAndBookkept) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    host.modeFor = {{b, "hang"}};
    host.stopOnceEnded = a;
    const RunSummary summary = RunQueue(host);

    EXPECT_TRUE(summary.Stopped);
    EXPECT_TRUE(fs::exists(Path("a.mp3")));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(host.mp3s, std::vector<std::string>{Path("a.mp3")});
    EXPECT_EQ(host.wavs, std::vector<std::string>{b});
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(Path("b.mp3")));
}

// Ctrl+C in a terminal reaches the encoders as well: one that it ended as
// the stop came was stopped, not failed. Its MP3 goes, its WAV stays queued.
TEST_P(RunEngineTest, AnEncoderAStopSignalEndedCountsAsStopped) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    host.modeFor = {{a, "interrupt"}, {b, "hang"}};
    host.stopOnceEnded = a;
    const RunSummary summary = RunQueue(host);

    EXPECT_TRUE(summary.Stopped);
    EXPECT_EQ(summary.Failed, 0);
    EXPECT_EQ(summary.StillQueued, 2);
    EXPECT_TRUE(host.booked.empty()) << host.booked.front().Reason;
    EXPECT_EQ(host.wavs, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(Path("a.mp3"))) << "the unfinished MP3 is removed";
}

// A stop leaves the gauge where the work stood: the share the running
// encoders had done stays, and the summary says how many files start again.
TEST_P(RunEngineTest, AStopLeavesTheGaugeWhereTheWorkStood) {
    const std::string a = Wav("a.wav", 1.0), b = Wav("b.wav", 1.0), c = Wav("c.wav", 1.0);
    host.wavs = {a, b, c};
    host.modeFor = {{a, "hang"}, {b, "hang"}}; // each shows lame's progress, then waits to be stopped
    host.stopOnceProgressed = true;
    const RunSummary summary = RunQueue(host);

    ASSERT_TRUE(summary.Stopped);
    ASSERT_GE(host.progressReports.size(), 2u);
    double before = 0;
    for (std::size_t i = 0; i + 1 < host.progressReports.size(); ++i) {
        EXPECT_GE(host.progressReports[i].Fraction, before) << "report " << i;
        before = host.progressReports[i].Fraction;
    }
    EXPECT_GT(before, 0.0);
    EXPECT_LT(before, 1.0);
    EXPECT_EQ(host.progressReports.back().Fraction, before) << "the stop leaves the gauge where it stood";
    EXPECT_EQ(host.progressReports.back().SecondsLeft, std::nullopt);
    EXPECT_EQ(summary.Interrupted, GetParam());
    EXPECT_EQ(summary.StillQueued, 3);
    EXPECT_EQ(StoppedCountsNotice(summary.Encoded, summary.StillQueued, summary.Interrupted),
              GetParam() == 1
                  ? "Encoding was stopped. 0 files have been encoded and 3 files are still queued. "
                    "The file that was being encoded will be encoded again from its start."
                  : "Encoding was stopped. 0 files have been encoded and 3 files are still queued. "
                    "The 2 files that were being encoded will be encoded again from their start.");
}

// A run started again with "Skip files already encoded", one file queued
// twice: the skipped files and the second entry weigh nothing, so the run's
// share stays at nothing until the one file to encode is done, and then it
// is whole (before, it stood at half with the skipped files alone).
TEST_P(RunEngineTest, AResumedRunWeighsOnlyTheWorkThatRemains) {
    const std::string a = Wav("a.wav", 1.0), b = Wav("b.wav", 1.0), c = Wav("c.wav", 1.0);
    host.wavs = {a, b};
    RunQueue(host);
    ASSERT_TRUE(fs::exists(Path("a.mp3")) && fs::exists(Path("b.mp3")));

    RunHostDouble again = NewHost();
    again.settings.SkipEncoded = true;
    again.wavs = {a, b, c, c};
    // c goes on once the skipped files are bookkept.
    again.modeFor = {{c, "gate"}};
    again.gateFor = {{c, Path("go-c")}};
    again.openGateWhenBooked = {{b, Path("go-c")}};
    const RunSummary summary = RunQueue(again);

    EXPECT_EQ(summary.AlreadyEncoded, 2);
    EXPECT_EQ(again.commands.size(), 1u);
    ASSERT_FALSE(again.progressReports.empty());
    for (const RunProgressReport& report : again.progressReports)
        EXPECT_TRUE(report.Fraction == 0.0 || report.Fraction == 1.0) << report.Fraction;
    EXPECT_EQ(again.progressReports.back().Fraction, 1.0);
    EXPECT_EQ(again.progress, 4) << "every entry has gone through";
}

// Each file is told as it is bookkept, in the order the passes end, with
// what became of it and of its source.
TEST_P(RunEngineTest, EachFileIsToldAsItIsBookkept) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, a, c};
    host.modeFor = {{b, "fail"}};
    DiskDouble disk;
    disk.cannotRemove = {c};
    RunQueue(host, disk);

    using R = BookedFile::Result;
    ASSERT_EQ(host.booked.size(), 4U);
    const struct {
        R Outcome;
        std::string Wav;
        std::string Reason;
        bool Deleted;
    } expected[] = {
        {R::Encoded, a, "", true},
        {R::Failed, b, "the encoder ended with exit status 1", false},
        {R::QueuedTwice, a, "", false},
        {R::Encoded, c, "could not be deleted: Permission denied", false},
    };
    for (const auto& file : expected) {
        SCOPED_TRACE(file.Wav);
        const auto told = std::find_if(host.booked.begin(), host.booked.end(), [&](const BookedFile& booked) {
            return booked.WavPath == file.Wav && booked.Outcome == file.Outcome;
        });
        ASSERT_NE(told, host.booked.end());
        EXPECT_EQ(told->Mp3Path, Path(fs::path(file.Wav).stem().string() + ".mp3"));
        EXPECT_EQ(told->Reason, file.Reason);
        EXPECT_EQ(told->Deleted, file.Deleted);
    }
    // The second entry of a is told after its first, whose result decides it.
    const auto first = std::find_if(host.booked.begin(), host.booked.end(), [&a](const BookedFile& booked) {
        return booked.WavPath == a && booked.Outcome == R::Encoded;
    });
    const auto second = std::find_if(host.booked.begin(), host.booked.end(), [](const BookedFile& booked) {
        return booked.Outcome == R::QueuedTwice;
    });
    EXPECT_LT(first - host.booked.begin(), second - host.booked.begin());
}

// The run rethrows what the window throws, but first stops and reaps every
// encoder still running; the WAVs all stay.
TEST_P(RunEngineTest, AFailingWindowStopsTheOtherEncodersAndKeepsEveryWav) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    host.modeFor = {{b, "hang"}};
    host.failWhenEnded = a;
    EXPECT_THROW(RunQueue(host), std::runtime_error);

    EXPECT_LE(std::count(host.calls.begin(), host.calls.end(), "EncoderEnded b.wav"), 1);
    EXPECT_EQ(host.wavs, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(Path("b.mp3"))) << "the stopped encoder's MP3 is removed";
}

// A window that fails while the run stops its encoders: the run still ends
// every pass on the disk (no encoder left, no cut MP3, every WAV whole).
TEST_P(RunEngineTest, AWindowThatThrowsDuringAStopLeavesNoCutMp3) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    host.modeFor = {{a, "hang"}, {b, "hang"}, {c, "hang"}};
    host.stopOnceWritten = {Path("a.mp3")};
    host.failWhileStopping = true;
    EXPECT_THROW(RunQueue(host), std::runtime_error);

    for (const char* mp3 : {"a.mp3", "b.mp3", "c.mp3"})
        EXPECT_FALSE(fs::exists(Path(mp3))) << mp3 << ": a cut MP3 is removed";
    for (const std::string& wav : {a, b, c})
        EXPECT_TRUE(fs::exists(wav));
    EXPECT_EQ(host.LiveEncoders(), 0) << "every encoder was ended before the run gave up";
}

// The exit handler ends every pass where the run's stack never unwinds: an
// encoder that failed on its own and is not yet collected and one still
// running lose what they wrote, as does a stopped one.
TEST_P(RunEngineTest, TheExitHandlerEndsEveryPassTheEngineOwns) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    host.modeFor = {{a, GetParam() == 1 ? "hang" : "part"}, {b, "hang"}};
    host.stopOnceWritten = {Path("a.mp3")};
    if (GetParam() == 2)
        host.stopOnceWritten.push_back(Path("b.mp3"));
    host.exitInsteadOfStop = true;
    host.exitWatch = {Path("a.mp3"), Path("b.mp3")};
    EXPECT_THROW(RunQueue(host), std::runtime_error);

    ASSERT_EQ(host.presentAtExit.size(), 2u);
    EXPECT_FALSE(host.presentAtExit[0]) << "a.mp3 is gone once the exit handler has ended its pass";
    EXPECT_FALSE(host.presentAtExit[1]) << "b.mp3 too";
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
}

// The MP3 and its own folder reach the disk before its WAV goes; a flush
// that fails keeps the WAV.
TEST_P(RunEngineTest, FlushesTheMp3sOwnFolderAndKeepsTheWavWhenAFlushFails) {
    host.settings.DeleteWAVFile = true;
    host.settings.MP3Dir = (m_dir / "out").string();
    fs::create_directories(host.settings.MP3Dir);
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    DiskDouble disk;
    disk.cannotFlush = {Path("out/b.mp3")};
    RunQueue(host, disk);

    EXPECT_EQ(disk.folders, (std::vector<std::string>{Path("out"), Path("out")}))
        << "the folder flushed is the MP3's, not the WAV's";
    EXPECT_EQ(std::count(disk.calls.begin(), disk.calls.end(), "Remove b.wav"), 0)
        << "no WAV is unlinked after a failed flush";
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(host.details,
              std::vector<std::string>{b + ": could not be deleted: its MP3 could not be flushed to disk: " +
                                       std::make_error_code(std::errc::io_error).message()});

    // The folder flush failing keeps it as well.
    RunHostDouble folder = NewHost();
    folder.settings.DeleteWAVFile = true;
    const std::string d = Wav("d.wav");
    folder.wavs = {d};
    DiskDouble folderDisk;
    folderDisk.cannotFlush = {Path("d.mp3")};
    RunQueue(folder, folderDisk);
    EXPECT_TRUE(fs::exists(d));
}

// A WAV that changes while it is encoded (still being copied or written) is
// kept and its MP3 removed, even though the MP3 matches what it read.
TEST_P(RunEngineTest, AWavThatChangedDuringItsPassIsKept) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, b};
    host.modeFor = {{a, "touch"}};
    RunQueue(host);

    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(Path("a.mp3")));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(host.details, std::vector<std::string>{a + ": the WAV changed while it was encoded"});
    EXPECT_EQ(host.wavs, std::vector<std::string>{a});
}

// The notice counts files: one WAV queued three times is one file.
TEST_P(RunEngineTest, TheClosingNoticeCountsFilesNotQueueEntries) {
    const std::string a = Wav("a.wav"), b = Wav("b.wav");
    host.wavs = {a, a, a, b};
    host.modeFor = {{a, "fail"}};
    RunQueue(host);
    EXPECT_EQ(host.Boxes().back(), "WarningBoxWithDetails The encoding of 1 of 2 WAV files did not succeed!\n"
                                   "1 WAV file has been encoded, 0 WAV files have been deleted "
                                   "and 2 WAV files have been kept.");
}

// "The WAV files have been deleted" only when every WAV of the run was: a
// WAV queued under another ending (possible through the core) is kept.
TEST_P(RunEngineTest, NoDeletedBoxWhileAWavOfTheRunIsKept) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), take = Wav("b.take");
    host.wavs = {a, take};
    RunQueue(host);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(take));
    EXPECT_EQ(host.Boxes(), std::vector<std::string>{"InformationBox " + kFinished});
}

// Two names a case-sensitive disk keeps apart are two files: both go through.
TEST_P(RunEngineTest, NamesACaseSensitiveDiskKeepsApartAreBothEncoded) {
    host.settings.DeleteWAVFile = true;
    const std::string upper = Wav("ΟΔΟΣ.wav"), lower = Wav("Οδος.wav");
    host.wavs = {upper, lower};
    RunQueue(host);
    EXPECT_TRUE(fs::exists(Path("ΟΔΟΣ.mp3")));
    EXPECT_TRUE(fs::exists(Path("Οδος.mp3")));
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_FALSE(fs::exists(lower));
}

INSTANTIATE_TEST_SUITE_P(EncodesAtOnce, RunEngineTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OneAtOnce") : std::string("TwoAtOnce");
                         });

} // namespace
