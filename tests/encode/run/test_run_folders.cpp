// The batch run on files added through folders: the folder structure kept
// under the output folder, and files already encoded left alone.
#include "EncodeMessages.h"
#include "FolderWalk.h"
#include "Mp3Proof.h"
#include "RecordingLength.h"
#include "RunQueue.h"
#include "RunTest.h"
#include "WavWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vellomar;
using vellomar::testing::RunHostDouble;
using vellomar::testing::WriteToneWav;
namespace fs = std::filesystem;

namespace {

// The parameter is "Encodes at once".
class FolderRunTest : public vellomar::testing::RunTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RunTest::SetUp();
        host.settings.EncodesAtOnce = GetParam();
        m_out = m_dir / "out";
        fs::create_directories(m_out);
        host.settings.MP3Dir = m_out.string();
    }
    // Queues what the folder walk finds below `folder`, as the window does.
    void QueueFolder(RunHostDouble& run, const std::string& folder) {
        for (const QueuedSource& source : SourcesInFolder(Path(folder)).Sources) {
            run.wavs.push_back(source.Path);
            run.addedFolders.push_back(source.AddedFolder);
        }
    }
    std::string Out(const std::string& below) const { return (m_out / below).string(); }

    fs::path m_out;
};

// Every "x.wav" of a library gets its own MP3 when the structure is kept;
// without it they all want one name in the output folder, and only the
// first is encoded, as before.
TEST_P(FolderRunTest, SameNamesInDifferentFoldersCollideOnlyWithoutTheStructure) {
    for (const char* name : {"Lib/A/x.wav", "Lib/A/B/x.wav", "Lib/C/x.wav"})
        Wav(name);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        RunHostDouble run;
        run.settings = host.settings;
        run.settings.KeepFolderStructure = keep;
        QueueFolder(run, "Lib");
        ASSERT_EQ(run.wavs.size(), 3u);
        RunQueue(run);
        if (keep) {
            const std::vector<std::string> mp3s = {Out("Lib/A/B/x.mp3"), Out("Lib/A/x.mp3"),
                                                   Out("Lib/C/x.mp3")};
            // Each file is booked as its pass ends: with two at once in either order.
            std::vector<std::string> listed = run.mp3s;
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, mp3s) << "the MP3 list shows where each MP3 went";
            for (const std::string& mp3 : mp3s)
                EXPECT_TRUE(fs::exists(mp3)) << mp3;
            EXPECT_TRUE(run.wavs.empty());
            EXPECT_TRUE(run.details.empty()) << ::testing::PrintToString(run.details);
        } else {
            EXPECT_EQ(run.mp3s, std::vector<std::string>{Path("Lib/A/B/x.mp3")});
            EXPECT_TRUE(fs::exists(Out("x.mp3")));
            EXPECT_EQ(run.wavs.size(), 2u) << "the other two are refused and stay queued";
            ASSERT_EQ(run.details.size(), 1u);
            EXPECT_NE(run.details[0].find("its MP3 name is already used by"), std::string::npos);
        }
        fs::remove_all(m_out);
        fs::create_directories(m_out);
    }
}

// A failed pass takes away the folders it made and that stayed empty, and
// leaves those another file of the run needs.
TEST_P(FolderRunTest, AFailedPassRemovesTheEmptyFoldersItMade) {
    host.settings.KeepFolderStructure = true;
    const std::string bad = Wav("Lib/D/E/bad.wav");
    const std::string sibling = Wav("Lib/D/good.wav");
    Wav("Lib/F/G/also bad.wav");
    QueueFolder(host, "Lib");
    host.modeFor = {{bad, "fail"}, {Path("Lib/F/G/also bad.wav"), "part"}};
    RunQueue(host);

    EXPECT_FALSE(fs::exists(Out("Lib/D/E"))) << "made for the failed file alone";
    EXPECT_FALSE(fs::exists(Out("Lib/F"))) << "both folders made for the cut file";
    EXPECT_TRUE(fs::exists(Out("Lib/D/good.mp3")));
    EXPECT_TRUE(fs::exists(m_out)) << "the output folder itself is the user's";
    EXPECT_EQ(host.wavs, (std::vector<std::string>{bad, Path("Lib/F/G/also bad.wav")}));
    EXPECT_FALSE(fs::exists(sibling + ".mp3"));
}

// A folder below the output folder that cannot be made refuses its file with
// the reason; an output folder that is missing is not made.
TEST_P(FolderRunTest, AFolderThatCannotBeMadeKeepsTheFileAndSaysWhy) {
    host.settings.KeepFolderStructure = true;
    const std::string wav = Wav("Lib/A/x.wav");
    QueueFolder(host, "Lib");
    std::ofstream(Out("Lib")) << "a file where the folder should go";
    RunQueue(host);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.wavs, std::vector<std::string>{wav});
    ASSERT_EQ(host.details.size(), 1u);
    EXPECT_NE(host.details[0].find("its folder could not be made"), std::string::npos) << host.details[0];

    RunHostDouble missing;
    missing.settings = host.settings;
    missing.settings.MP3Dir = Path("unplugged");
    QueueFolder(missing, "Lib");
    RunQueue(missing);
    EXPECT_FALSE(fs::exists(Path("unplugged")));
}

// A run stopped half way and started again with "Skip files already encoded"
// encodes only the rest; the skipped files leave the queue and their WAVs
// stay, whatever "Delete WAV File" says.
TEST_P(FolderRunTest, ARunStartedAgainSkipsWhatWasEncodedAndDeletesNoneOfIt) {
    host.settings.KeepFolderStructure = true;
    const std::string a = Wav("Lib/a.wav"), b = Wav("Lib/B/b.wav"), c = Wav("Lib/c.wav"),
                      d = Wav("Lib/d.wav");
    QueueFolder(host, "Lib");
    ASSERT_EQ(host.wavs, (std::vector<std::string>{a, b, c, d}));
    host.modeFor = {{c, "hang"}, {d, "hang"}};
    host.stopOnceWritten = {Out("Lib/a.mp3"), Out("Lib/B/b.mp3"),
                            Out(GetParam() == 1 ? "Lib/c.mp3" : "Lib/d.mp3")};
    ASSERT_TRUE(RunQueue(host).Stopped);
    ASSERT_TRUE(fs::exists(Out("Lib/B/b.mp3")));
    ASSERT_FALSE(fs::exists(Out("Lib/c.mp3")));

    RunHostDouble again;
    again.settings = host.settings;
    again.settings.SkipEncoded = true;
    again.settings.DeleteWAVFile = true;
    QueueFolder(again, "Lib");
    const RunSummary summary = RunQueue(again);

    ASSERT_EQ(again.commands.size(), 2u) << "only the rest is encoded";
    EXPECT_EQ(again.CallsOf({"StartEncoder"}),
              (std::vector<std::string>{"StartEncoder c.wav 3/4", "StartEncoder d.wav 4/4"}));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_FALSE(fs::exists(d));
    EXPECT_TRUE(again.wavs.empty()) << "skipped files leave the queue";
    std::vector<std::string> listed = again.mp3s; // two at once, in the order they end
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{Out("Lib/c.mp3"), Out("Lib/d.mp3")}));
    EXPECT_EQ(summary.AlreadyEncoded, 2);
    EXPECT_EQ(again.progress, 4);
    EXPECT_EQ(again.Boxes(), (std::vector<std::string>{"InformationBox Finished encoding of the selected WAV "
                                                       "files!\n2 WAV files were already encoded and have "
                                                       "been skipped."}))
        << "not every WAV of the run was deleted";
}

// The structure is kept relative to the library root the output folder
// records: "Music" first, then "Music/Artist" alone to finish that artist,
// targets the same MP3s, and the second run encodes nothing.
TEST_P(FolderRunTest, AFolderBelowTheLibraryRootTargetsTheSameTree) {
    host.settings.KeepFolderStructure = true;
    const std::string a = Wav("Music/Artist/Album/01.wav"), b = Wav("Music/Artist/02.wav"),
                      c = Wav("Music/Other/03.wav");
    QueueFolder(host, "Music");
    ASSERT_EQ(RunQueue(host).Encoded, 3);
    const std::vector<std::string> tree = {Out("Music/Artist/02.mp3"), Out("Music/Artist/Album/01.mp3"),
                                           Out("Music/Other/03.mp3")};
    for (const std::string& mp3 : tree)
        EXPECT_TRUE(fs::exists(mp3)) << mp3;

    RunHostDouble again; // a later start of the program, with the same settings
    again.settings = host.settings;
    again.settings.SkipEncoded = true;
    QueueFolder(again, "Music/Artist");
    ASSERT_EQ(again.wavs, (std::vector<std::string>{b, a}));
    const RunSummary summary = RunQueue(again);
    EXPECT_TRUE(again.commands.empty()) << "nothing is encoded again";
    EXPECT_EQ(summary.AlreadyEncoded, 2);
    EXPECT_FALSE(fs::exists(Out("Artist"))) << "no second tree";
    EXPECT_TRUE(again.mp3s.empty());
    EXPECT_TRUE(again.wavs.empty());

    // Shown commands name the same paths.
    RunHostDouble shown;
    shown.settings = host.settings;
    shown.caption = kShowParametersCaption;
    QueueFolder(shown, "Music/Other");
    RunQueue(shown);
    ASSERT_EQ(shown.Boxes().size(), 1u);
    EXPECT_NE(shown.Boxes()[0].find("\"" + Out("Music/Other/03.mp3") + "\""), std::string::npos)
        << shown.Boxes()[0];
    EXPECT_TRUE(fs::exists(c));
}

// A folder no recorded root holds keeps its own structure, and is recorded
// too: two artists given on their own each keep their folder's name.
TEST_P(FolderRunTest, AFolderOutsideTheRecordedRootsKeepsItsOwnName) {
    host.settings.KeepFolderStructure = true;
    Wav("Lib/A/x.wav");
    Wav("Lib/B/y.wav");
    Wav("Lib/A2/z.wav");
    QueueFolder(host, "Lib/A");
    QueueFolder(host, "Lib/B");
    RunQueue(host);
    RunHostDouble later;
    later.settings = host.settings;
    QueueFolder(later, "Lib/A2"); // "Lib/A" would hold it by its text alone
    RunQueue(later);
    for (const char* mp3 : {"A/x.mp3", "B/y.mp3", "A2/z.mp3"})
        EXPECT_TRUE(fs::exists(Out(mp3))) << mp3;
    std::ifstream marker(m_out / ".vellomar-library");
    std::vector<std::string> roots;
    for (std::string line; std::getline(marker, line);)
        roots.push_back(line);
    EXPECT_EQ(roots, (std::vector<std::string>{Path("Lib/A"), Path("Lib/B"), Path("Lib/A2")}));
}

// A pattern's names are the MP3s' tags (here from the file names) and go
// through the same claims: two files the pattern gives one name, the second
// is kept with the reason; the folders it names are made below the output
// folder, and beside the recording where none is set.
TEST_P(FolderRunTest, PatternNamesGoThroughTheSameClaims) {
    host.settings.OutputPattern = "{artist}/{album}/{title}";
    const std::string a = Wav("a/Band - Song.wav"), b = Wav("b/Band - Song.wav"), c = Wav("b/Band - Other.wav");
    host.wavs = {a, b, c};
    RunQueue(host);
    const std::string song = Out("Band/Unknown Album/Song.mp3"), other = Out("Band/Unknown Album/Other.mp3");
    std::vector<std::string> listed = host.mp3s;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{other, song})) << "the MP3 list shows where each went";
    EXPECT_TRUE(fs::exists(song));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(host.wavs, std::vector<std::string>{b});
    EXPECT_EQ(host.details, std::vector<std::string>{b + ": " + NameUsedReason(a)});

    RunHostDouble beside;
    beside.settings = host.settings;
    beside.settings.MP3Dir.clear();
    beside.wavs = {c};
    RunQueue(beside);
    EXPECT_TRUE(fs::exists(Path("b/Band/Unknown Album/Other.mp3")));
    EXPECT_EQ(beside.mp3s, std::vector<std::string>{Path("b/Band/Unknown Album/Other.mp3")});
}

// Off, an MP3 already there is encoded over as before.
TEST_P(FolderRunTest, WithoutSkipAnMp3AlreadyThereIsEncodedAgain) {
    const std::string a = Wav("a.wav");
    host.wavs = {a};
    RunQueue(host);
    ASSERT_TRUE(fs::exists(Out("a.mp3")));
    RunHostDouble again;
    again.settings = host.settings;
    again.wavs = {a};
    RunQueue(again);
    EXPECT_EQ(again.commands.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EncodesAtOnce, FolderRunTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OneAtOnce") : std::string("TwoAtOnce");
                         });

// The same with the real encoder: the tree comes out under the output folder,
// and an MP3 at the path is skipped only when it is this recording's, whole.
class RealLameFolderTest : public vellomar::testing::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(fs::exists("/usr/bin/lame")) << "the real encoder is installed by the test command";
        host.settings.Location = "/usr/bin/lame";
        host.settings.MP3Dir = Path("out");
        fs::create_directories(Path("out"));
        host.settings.KeepFolderStructure = true;
    }
    std::string Tone(const std::string& name, double seconds) {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WriteToneWav(path, seconds, 44100, 2));
        return path;
    }
    void QueueFolder(RunHostDouble& run, const std::string& folder) {
        for (const QueuedSource& source : SourcesInFolder(Path(folder)).Sources) {
            run.wavs.push_back(source.Path);
            run.addedFolders.push_back(source.AddedFolder);
        }
    }
};

TEST_F(RealLameFolderTest, TheTreeIsReproducedUnderTheOutputFolder) {
    const std::vector<std::string> tree = {"Music/Band/Album 1/01 - Intro.wav", "Music/Band/Album 1/02.wav",
                                           "Music/Band/Album 2/01 - Intro.wav", "Music/Single.wav"};
    for (const std::string& wav : tree)
        Tone(wav, 0.5);
    Tone("Music/.cache/skip.wav", 0.5);
    QueueFolder(host, "Music");
    ASSERT_EQ(host.wavs.size(), tree.size());
    RunQueue(host);

    EXPECT_TRUE(host.details.empty()) << ::testing::PrintToString(host.details);
    for (const std::string& wav : tree) {
        const std::string mp3 = Path("out/" + fs::path(wav).replace_extension(".mp3").string());
        SCOPED_TRACE(mp3);
        ASSERT_TRUE(fs::exists(mp3));
        EXPECT_TRUE(ProveMp3(mp3, LengthOfRecording(Path(wav))).Whole);
    }
    EXPECT_FALSE(fs::exists(Path("out/Music/.cache")));
}

TEST_F(RealLameFolderTest, OnlyThisRecordingsWholeMp3IsSkipped) {
    const std::string whole = Tone("Music/whole.wav", 1.0);
    const std::string other = Tone("Music/other.wav", 1.0);
    const std::string cut = Tone("Music/cut.wav", 1.0);
    const std::string longer = Tone("longer.wav", 2.0);
    QueueFolder(host, "Music");
    RunQueue(host);
    ASSERT_TRUE(host.wavs.empty()) << ::testing::PrintToString(host.details);
    // Another recording's MP3 at one path, the first half of the right one at another.
    host.wavs = {longer};
    host.addedFolders.clear();
    RunQueue(host);
    fs::copy_file(Path("out/longer.mp3"), Path("out/Music/other.mp3"), fs::copy_options::overwrite_existing);
    fs::resize_file(Path("out/Music/cut.mp3"), fs::file_size(Path("out/Music/cut.mp3")) / 2);

    RunHostDouble again;
    again.settings = host.settings;
    again.settings.SkipEncoded = true;
    QueueFolder(again, "Music");
    RunQueue(again);
    EXPECT_EQ(again.CallsOf({"StartEncoder"}),
              (std::vector<std::string>{"StartEncoder cut.wav 1/3", "StartEncoder other.wav 2/3"}));
    EXPECT_TRUE(again.wavs.empty());
    EXPECT_TRUE(ProveMp3(Path("out/Music/other.mp3"), LengthOfRecording(other)).Whole);
    EXPECT_TRUE(ProveMp3(Path("out/Music/cut.mp3"), LengthOfRecording(cut)).Whole);
    EXPECT_TRUE(fs::exists(whole));
}

} // namespace
