/*
 * Runs RunQueue() against a host double that holds the settings and the queue, and then compares
 * the calls, lists and gauge it recorded with the files left on disk. A test fills settings, wavs
 * and, where needed, modesInTurn before the run, as one call works through the whole queue. The
 * modes tell a fake encoder how to behave in successive passes; the last two tests start
 * /usr/bin/lame instead. The double keeps its lists and calls between runs, so a test that runs
 * twice either clears the calls or takes a fresh double.
 */
#include "RunQueue.h"
#include "RunTest.h"
#include "WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vellomar;
using vellomar::testing::RunHostDouble;
namespace fs = std::filesystem;

namespace {

const std::string kFinished = "Finished encoding of the selected WAV files!";
// Comes in a box of its own after kFinished when deleting is on and no file failed; a run with
// failures gives its counts in a single box instead.
const std::string kDeleted = "In addition the WAV files have been deleted!";

using RunQueueTest = vellomar::testing::RunTest;

TEST_F(RunQueueTest, EncodesTheQueueInOrderAndReportsOnceAtTheEnd) {
    const std::vector<std::string> queued = {Wav("A - One.wav"), Wav("B - Two.wav"), Wav("C - Three.wav")};
    host.wavs = queued;
    RunQueue(host);

    // Fatal on a mismatch, because the loop below indexes three commands.
    ASSERT_EQ(host.commands.size(), 3u);
    // Word 6 of a command is the input file: words 0 to 5 are the encoder's path, -h, -m, j, -b
    // and 128. The order of the commands thus shows the order in which the queue was taken.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(host.commands[i].at(6), queued[i]) << "each run is for the then-first entry";
    EXPECT_TRUE(host.wavs.empty());
    EXPECT_EQ(host.mp3s,
              (std::vector<std::string>{Path("A - One.mp3"), Path("B - Two.mp3"), Path("C - Three.mp3")}));
    EXPECT_EQ(host.progress, 3);
    EXPECT_EQ(host.maximum, 3);
    // The position counts up against the length the queue had at the start, 3, although entries
    // leave the queue during the run. The WAV is named without its folder.
    const std::vector<std::string> expected = {"RunEncoder A - One.wav 1/3", "RunEncoder B - Two.wav 2/3",
                                               "RunEncoder C - Three.wav 3/3", "InformationBox " + kFinished};
    EXPECT_EQ(
        host.CallsOf({"RunEncoder", "ErrorBox", "InformationBox", "InformationBoxWithDetails", "PlainBox"}),
        expected);
    for (const auto& wav : queued)
        EXPECT_TRUE(fs::exists(wav)) << "nothing is deleted unless asked";
}

// The queue is empty in all three rows, so the first two show that a bad location is reported in
// preference to the empty queue. A path to some other program counts as no location.
TEST_F(RunQueueTest, LocationIsCheckedBeforeTheQueue) {
    const struct {
        std::string location;
        std::string error;
    } cases[] = {{"", "You have to specify the location of LAME.EXE!"},
                 {"/usr/bin/ffmpeg", "You have to specify the location of LAME.EXE!"},
                 {host.settings.Location, "D\xC2\xB4Oh! You have to select a WAV file first!"}};
    for (const auto& c : cases) {
        // A fresh double per row, so that Boxes() holds the message of this row alone.
        RunHostDouble empty;
        empty.settings.Location = c.location;
        RunQueue(empty);
        EXPECT_EQ(empty.Boxes(), std::vector<std::string>{"ErrorBox " + c.error}) << c.location;
        EXPECT_EQ(empty.progress, 0);
        EXPECT_EQ(empty.maximum, 0);
    }
}

TEST_F(RunQueueTest, ShowingStateShowsEachEntrysCommandAndChangesNothing) {
    // The caption is the one thing that sets this run apart from an encoding run: with it,
    // RunQueue() shows the commands and starts nothing.
    host.caption = "Show Parameters!!";
    host.wavs = {Wav("A - One.wav"), Wav("B - Two.wav")};
    const auto before = host.wavs;
    RunQueue(host);

    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.wavs, before);
    EXPECT_TRUE(host.mp3s.empty());
    EXPECT_EQ(host.progress, 0);
    // The part both commands share under the default settings. What follows depends on the file:
    // both paths in quotes, then the title and artist split from the name at " - ", so "A -
    // One.wav" gives the title One and the artist A.
    const std::string lame = "PlainBox " + host.settings.Location + " -h -m j -b 128 ";
    EXPECT_EQ(host.Boxes(),
              (std::vector<std::string>{lame + "\"" + Path("A - One.wav") + "\" \"" + Path("A - One.mp3") +
                                            "\" --tt \"One\" --ta \"A\"",
                                        lame + "\"" + Path("B - Two.wav") + "\" \"" + Path("B - Two.mp3") +
                                            "\" --tt \"Two\" --ta \"B\""}));
}

TEST_F(RunQueueTest, OutputFolderGetsTheFileWhileTheListShowsTheWavName) {
    const std::string out = (m_dir / "out").string();
    fs::create_directories(out);
    host.settings.MP3Dir = out;
    const std::string wav = Wav("Band - Song.wav");
    host.wavs = {wav};
    RunQueue(host);

    // The list entry is the WAV's path with the ending changed, not the place where the MP3 was
    // written. Code that needs the real file must not take it from this list.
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
    const std::vector<std::string> notices = {"InformationBox " + kFinished, "InformationBox " + kDeleted};
    EXPECT_EQ(host.Boxes(), notices);

    // A second run appends to the MP3 list and deletes its own WAVs only.
    const std::string c = Wav("c.wav"), bystander = Wav("d.wav");
    host.wavs = {c};
    // Boxes() reads the recorded calls, so without this the notices of the first run would be
    // counted again. The MP3 list is left alone on purpose, to show that the second run appends to
    // it.
    host.calls.clear();
    RunQueue(host);
    EXPECT_EQ(host.mp3s, (std::vector<std::string>{Path("a.mp3"), Path("b.mp3"), Path("c.mp3")}));
    EXPECT_FALSE(fs::exists(c));
    // The file lies in the same folder but was not queued, so deleting by folder instead of by
    // entry would show here.
    EXPECT_TRUE(fs::exists(bystander));
    EXPECT_EQ(host.Boxes(), notices);
}

// A file that is missing or cannot be opened reads as an empty string, so comparing with a
// non-empty text also proves that the file exists.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the fake encoder writes in its "write" mode: an MPEG frame header, then text.
const std::string kFakeMp3 = std::string("\xFF\xFB\x90\x64", 4) + "FAKE MP3\n";

// An MP3 of an earlier session, written an hour ago.
const std::string kOlderMp3 = std::string("\xFF\xFB\x90\x64", 4) + "OLDER RECORDING\n";

void WriteOlderMp3(const fs::path& path) {
    // The temporary stream is closed at the end of this statement, before the time is set. A
    // stream still open could write its buffer later and make the file new again.
    std::ofstream(path, std::ios::binary) << kOlderMp3;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Ways an encoding goes wrong, each with "Delete WAV File" on: no row may
// lose a WAV or leave a cut MP3 behind, and each failed file's reason is in
// the closing notice.
TEST_F(RunQueueTest, FaultMatrixLosesNoWavAndLeavesNoCutMp3) {
    // The rows fill this by position, so the order of the members matters. A reason left empty
    // makes the entry one that must succeed: its WAV gone and its MP3 complete.
    struct Entry {
        std::string wav;         // under the row's folder
        std::string mode;        // of the fake encoder
        std::string reason;      // "" for a file that is encoded; "{dir}" stands for the row's folder
        bool olderMp3 = false;   // an MP3 of an earlier session is at the output path
        bool olderStays = false; // ... and the pass leaves it as it was
    };
    struct Row {
        const char* name;
        std::vector<Entry> entries;
        std::string mp3Dir; // under the row's folder
        // The word "fake" is a marker replaced by the fixture's encoder; other text is taken as a
        // path in which {dir} is expanded.
        std::string location = "fake";
        // Turns the Voice setting on, which puts --voice into the command.
        bool voice = false;
    };
    // Built at run time because the wording of strerror() belongs to the C library. {dir} stays in
    // the text until the loop knows the row's folder.
    const std::string missing = std::string("Cannot start \"{dir}/no-such-lame\": ") + std::strerror(ENOENT);
    const Row rows[] = {
        {"same output path by folder",
         {{"cd1/01 - Intro.wav", "write", ""},
          {"cd2/01 - Intro.wav", "write", "its MP3 name is already used by {dir}/cd1/01 - Intro.wav"}},
         "out"},
        {"same output path by case",
         {{"x.wav", "write", ""}, {"x.WAV", "write", "its MP3 name is already used by {dir}/x.wav"}}},
        {"exit 0 without writing beside an older MP3",
         {{"a.wav", "nowrite", "the encoder wrote no MP3 file", true, true}, {"b.wav", "write", ""}}},
        {"junk output", {{"a.wav", "junk", "the file the encoder wrote is not MP3 data"}}},
        {"empty output", {{"a.wav", "empty", "the file the encoder wrote is not MP3 data"}}},
        {"part written then exit 1", {{"a.wav", "part", "fake-lame: Error writing the output file"}}},
        {"part written over an older MP3",
         {{"a.wav", "part", "fake-lame: Error writing the output file", true, false}}},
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
        // A folder per row keeps the files and output names of one row out of the next.
        const fs::path dir = m_dir / row.name;
        const auto expand = [&](std::string text) {
            // Each search starts again at the front, which ends because the folder's path holds no
            // "{dir}" itself. The 5 is the length of that marker.
            for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
                text.replace(at, 5, dir.string());
            return text;
        };
        // Where each WAV's MP3 goes: beside it, or in the row's output folder.
        const auto mp3For = [&](const std::string& wav) {
            const fs::path path(wav);
            // The stem drops both folder and ending, which is how names collide: with the output
            // folder "out", cd1/01 - Intro.wav and cd2/01 - Intro.wav both give out/01 -
            // Intro.mp3. Without an output folder, x.wav and x.WAV both give x.mp3.
            return ((row.mp3Dir.empty() ? path.parent_path() : dir / row.mp3Dir) / path.stem()).string() +
                   ".mp3";
        };
        RunHostDouble run;
        run.settings.Location = row.location == "fake" ? host.settings.Location : expand(row.location);
        run.settings.DeleteWAVFile = true;
        run.settings.Voice = row.voice;
        fs::create_directories(dir);
        if (!row.mp3Dir.empty()) {
            run.settings.MP3Dir = (dir / row.mp3Dir).string();
            fs::create_directories(run.settings.MP3Dir);
        }
        for (const Entry& entry : row.entries) {
            const fs::path wav = dir / entry.wav;
            fs::create_directories(wav.parent_path());
            // The content includes the entry's own name, so the later comparison notices a WAV
            // that was cut, overwritten or mixed up with another.
            std::ofstream(wav) << "RIFF " << entry.wav;
            if (entry.olderMp3)
                WriteOlderMp3(mp3For(wav.string()));
            run.wavs.push_back(wav.string());
            // Refused entries get a mode too. They stand last in their rows, so a mode left unused
            // by one cannot shift the mode of another entry.
            run.modesInTurn.push_back(entry.mode);
        }
        RunQueue(run);

        // Fatal on a mismatch, because details[0] is read below.
        ASSERT_EQ(run.details.size(), 1u) << "one closing notice tells of every failed file";
        // Counts the reasons that begin with "its MP3 name"; rfind() with position 0 tests the
        // start alone. In the row with cd1 and cd2 one of two entries is refused, so one command
        // is expected. A missing encoder is no refusal: both of its entries still reach the
        // command list.
        const auto refused = std::count_if(row.entries.begin(), row.entries.end(), [](const Entry& entry) {
            return entry.reason.rfind("its MP3 name", 0) == 0;
        });
        EXPECT_EQ(run.commands.size(), row.entries.size() - refused)
            << "a refused file is not encoded at all";
        int failed = 0;
        for (const Entry& entry : row.entries) {
            SCOPED_TRACE(entry.wav);
            const fs::path wav = dir / entry.wav;
            const std::string mp3 = mp3For(wav.string());
            if (entry.reason.empty()) {
                EXPECT_FALSE(fs::exists(wav));
                EXPECT_EQ(ReadAll(mp3), kFakeMp3);
                continue;
            }
            ++failed;
            EXPECT_EQ(ReadAll(wav), "RIFF " + entry.wav) << "the WAV is kept whole";
            // Searches within the text instead of comparing all of it, because one notice carries
            // the reasons of several files, as in the row whose encoder is missing.
            EXPECT_NE(run.details[0].find(wav.string() + ": " + expand(entry.reason)), std::string::npos)
                << run.details[0];
            // A refused entry shares its output path with the entry that was encoded before it.
            // That MP3 rightly exists, so the check for a removed file must pass over it.
            const bool mp3OfEncodedEntry =
                std::any_of(row.entries.begin(), row.entries.end(), [&](const Entry& other) {
                    return other.reason.empty() && mp3For((dir / other.wav).string()) == mp3;
                });
            // Of the two rows with an older MP3, the one where nothing was written must leave it
            // byte for byte. Where the encoder wrote part of a file over it, the older recording
            // is lost already and the remains must go, which the next branch checks.
            if (entry.olderStays) {
                EXPECT_EQ(ReadAll(mp3), kOlderMp3) << "an MP3 the pass did not touch stays";
            } else if (!mp3OfEncodedEntry) {
                EXPECT_FALSE(fs::exists(mp3)) << "a cut MP3 is removed";
            }
        }
        // Compares the beginning as far as the word before the total, for instance "The encoding
        // of 2 of " when the encoder is missing. The rest, with its singular and plural forms, is
        // left to the tests of single runs.
        const std::string notice = run.Boxes().back();
        EXPECT_EQ(notice.rfind("InformationBoxWithDetails " + kFinished + "\nThe encoding of " +
                                   std::to_string(failed) + " of ",
                               0),
                  0u)
            << notice;
        // The bookkeeping and the gauge follow every pass, whatever became of it.
        EXPECT_TRUE(run.wavs.empty());
        // Failed and refused entries are listed as well, so an entry in this list is no proof that
        // an MP3 exists.
        EXPECT_EQ(run.mp3s.size(), row.entries.size());
        EXPECT_EQ(run.progress, static_cast<int>(row.entries.size()));
    }
}

TEST_F(RunQueueTest, DeletesTheQueuedFileItselfNeverASiblingWithAnotherCase) {
    host.settings.DeleteWAVFile = true;
    // Both names lead to x.mp3, and they are two files only on a file system that tells case
    // apart. Deleting by a folded name or one rebuilt from the stem could hit the wrong file.
    const std::string upper = Wav("x.WAV"), lower = Wav("x.wav");
    host.wavs = {upper};
    RunQueue(host);
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_TRUE(fs::exists(lower));
}

// A queued file whose MP3 path is the file itself (an MP3 queued by mistake,
// or the output folder its own folder) is neither encoded over nor deleted.
TEST_F(RunQueueTest, AFileThatIsItsOwnOutputIsKeptUntouched) {
    const struct {
        const char* name;
        const char* file;
        const char* mp3Dir; // "" beside the file, else under the test's folder
    } cases[] = {{"an MP3 beside itself", "song.mp3", ""},
                 {"an MP3 with its own folder as output folder", "take.mp3", "."},
                 {"an MP3 with a link to its folder as output folder", "mix.mp3", "link"}};
    // Made once for all rows, as creating it a second time would throw. It points at its own
    // parent, so m_dir/link/mix.mp3 and m_dir/mix.mp3 differ as text but are the same file.
    fs::create_directory_symlink(m_dir, m_dir / "link");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunHostDouble run;
        run.settings.Location = host.settings.Location;
        // Deleting is on so that a refused file wrongly treated as encoded would be lost, and the
        // test would see it.
        run.settings.DeleteWAVFile = true;
        // Looks at the first character: an empty text leaves MP3Dir at its default, which puts the
        // MP3 beside the file.
        if (*c.mp3Dir)
            run.settings.MP3Dir = (m_dir / c.mp3Dir).string();
        const std::string file = (m_dir / c.file).string();
        std::ofstream(file) << "the only copy";
        run.wavs = {file};
        RunQueue(run);

        EXPECT_TRUE(run.commands.empty()) << "the encoder would write over its own input";
        EXPECT_EQ(ReadAll(file), "the only copy");
        EXPECT_EQ(run.details,
                  std::vector<std::string>{file + ": its MP3 name is that of the WAV file itself"});
    }
}

TEST_F(RunQueueTest, MixedRunCountsEncodedDeletedAndKeptFiles) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    // One mode per pass, in queue order, so b is the file that fails. That leaves 2 encoded, 2
    // deleted and 1 kept.
    host.modesInTurn = {"write", "fail", "write"};
    RunQueue(host);

    EXPECT_EQ(host.Boxes(), std::vector<std::string>{
                                "InformationBoxWithDetails Finished encoding of the selected WAV files!\n"
                                "The encoding of 1 of 3 WAV files did not succeed!\n"
                                "2 WAV files have been encoded, 2 WAV files have been deleted "
                                "and 1 WAV file has been kept."});
    EXPECT_EQ(host.details, std::vector<std::string>{b + ": the encoder ended with exit status 1"});

    // Without deleting, every WAV is kept; a lone failure reads in the singular.
    RunHostDouble keep;
    // This double keeps deleting at its default, off, so the one WAV is counted as kept. The noun
    // in the failure line follows the total, which is why "1 of 1 WAV file" is singular here and
    // "1 of 3 WAV files" plural above.
    keep.settings.Location = host.settings.Location;
    const std::string d = Wav("d.wav");
    keep.wavs = {d};
    keep.modesInTurn = {"fail"};
    RunQueue(keep);
    EXPECT_EQ(keep.Boxes().back(), "InformationBoxWithDetails Finished encoding of the selected WAV files!\n"
                                   "The encoding of 1 of 1 WAV file did not succeed!\n"
                                   "0 WAV files have been encoded, 0 WAV files have been deleted "
                                   "and 1 WAV file has been kept.");
}

TEST_F(RunQueueTest, AWavQueuedTwiceIsEncodedOnceAndNotClaimedAsKept) {
    host.settings.DeleteWAVFile = true;
    const std::string wav = Wav("twice.wav");
    // The second entry is refused because the first holds the MP3 name. By then the WAV has been
    // deleted, so counting each refused entry as a kept file would report 1 kept where none is
    // left.
    host.wavs = {wav, wav};
    RunQueue(host);

    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_NE(host.Boxes().back().find("1 WAV file has been deleted and 0 WAV files have been kept."),
              std::string::npos)
        << host.Boxes().back();
    EXPECT_EQ(host.details, std::vector<std::string>{wav + ": its MP3 name is already used by " + wav});
}

TEST_F(RunQueueTest, StopDuringAPassKeepsItsWavRemovesItsMp3AndEndsTheRun) {
    host.settings.DeleteWAVFile = true;
    const std::string a = Wav("a.wav"), b = Wav("b.wav"), c = Wav("c.wav");
    host.wavs = {a, b, c};
    // The second pass writes its MP3 and then does not end by itself, so the stop arrives with a
    // file half done. The third mode would encode c and delete its WAV if a pass were started
    // after the stop.
    host.modesInTurn = {"write", "hang", "write"};
    host.stopOnceWritten = {Path("b.mp3")}; // the user closes the program while b encodes
    RunQueue(host);

    EXPECT_EQ(host.commands.size(), 2u) << "no pass starts after the stop";
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_FALSE(fs::exists(m_dir / "b.mp3")) << "the unfinished MP3 is removed";
    EXPECT_TRUE(fs::exists(c));
    // The entry of the interrupted pass stays at the front of the queue, so a later run would
    // begin with b.
    EXPECT_EQ(host.wavs, (std::vector<std::string>{b, c})) << "what was not encoded stays queued";
    EXPECT_EQ(host.CallsOf({"RunEncoder", "InformationBox", "InformationBoxWithDetails"}),
              (std::vector<std::string>{"RunEncoder a.wav 1/3", "RunEncoder b.wav 2/3"}))
        << "no closing notice";
}

// ID3 version 1 tag: the last 128 bytes, "TAG", then title and artist, 30 bytes each.
std::pair<std::string, std::string> Id3v1TitleArtist(const fs::path& mp3) {
    std::ifstream file(mp3, std::ios::binary);
    // Fails on a file shorter than 128 bytes. The read then stores nothing, the zeroed buffer
    // holds no "TAG", and the result is a pair of empty texts.
    file.seekg(-128, std::ios::end);
    char tag[128] = {};
    file.read(tag, 128);
    if (std::string(tag, 3) != "TAG")
        return {};
    const auto field = [&](int offset) {
        // Takes 30 bytes by count, because a field that is full has no terminating zero.
        std::string text(tag + offset, 30);
        // Cuts the padding of zeros and spaces from the end. The set is given with its length, as
        // a literal beginning with a zero would otherwise count as empty. For a field of padding
        // alone the search returns npos, and npos + 1 is 0, so the text becomes empty.
        return text.substr(0, text.find_last_not_of(std::string("\0 ", 2)) + 1);
    };
    // The title starts after the 3 bytes of "TAG", the artist 30 bytes later.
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
        // The real encoder needs real audio, so a short tone is written in place of the
        // placeholder text that serves the fake one.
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
    // The deletion notice as the last box also shows that no file failed, since a failure would
    // have ended the run with a box of counts.
    EXPECT_EQ(host.Boxes().back(), "InformationBox " + kDeleted);
}

TEST_F(RunQueueTest, RealEncoderRejectingVoiceModeKeepsTheWavAndSaysWhy) {
    ASSERT_TRUE(fs::exists("/usr/bin/lame")) << "the real encoder is installed by the test command";
    host.settings.Location = "/usr/bin/lame";
    host.settings.DeleteWAVFile = true;
    // Adds --voice to the command, which this encoder does not know, so it ends before writing an
    // MP3.
    host.settings.Voice = true;
    const std::string wav = (m_dir / "Band - Song.wav").string();
    ASSERT_TRUE(vellomar::testing::WriteToneWav(wav, 0.3));
    host.wavs = {wav};
    RunQueue(host);

    EXPECT_TRUE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(m_dir / "Band - Song.mp3"));
    // lame names itself by the path it was started with.
    EXPECT_EQ(host.details, std::vector<std::string>{wav + ": /usr/bin/lame: unrecognized option --voice"});
}

} // namespace
