// The real program with --encode, as a script or a user at a terminal runs
// it: no display, the real lame (the fake one where a failure must be made),
// files written by the test.

#include "CommandLine.h"
#include "Mp3Proof.h"
#include "OutputTemporaries.h"
#include "ProgramRun.h"
#include "RecordingLength.h"
#include "SettingsFile.h"
#include "SourceTags.h"
#include "TerminalText.h"
#include "WavWriter.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace vellomar::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The path goes into the settings files and is expected back character for character in command
// texts. FreshMachineTest also links to it, so that lame can be found through a PATH of its own.
constexpr const char* kRealLame = "/usr/bin/lame";

// getline drops the line end, so "a\nb\n" gives two lines and no empty third, while an empty line
// in the middle stays. Empty text gives an empty list, so a caller must check the size, or use
// at(), before it picks a line.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The lines with each file's figures (" (4.2 s, 1.4 MB, 192 kbit/s)") taken
// out: the time a pass takes is the machine's.
std::vector<std::string> LogLinesOf(const std::string& text) {
    // The time and the bitrate are optional in the pattern but the size is not, so " (700 kB)" is
    // taken out as well as " (2 min 05 s, 3 MB, 128 kbit/s)". A line without figures, such as the
    // closing counts, passes unchanged. Being static, the pattern is compiled once.
    static const std::regex figures(
        R"( \(((\d+\.\d s|\d+ min \d\d s|\d+ h \d\d min), )?\d+(\.\d)? (kB|MB)(, \d+ kbit/s)?\))");
    std::vector<std::string> lines;
    for (const std::string& line : LinesOf(text))
        lines.push_back(std::regex_replace(line, figures, ""));
    return lines;
}

// Bytes a log file must not hold: every control character but the line end.
bool HasControlCharacters(const std::string& text) {
    for (const char c : text) {
        // Where plain char is signed, the bytes of a non-ASCII UTF-8 name are negative and would
        // count as below 0x20; the cast keeps them from being taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        // This catches the escape byte (0x1B) that starts a colour and the '\r' that redraws a
        // status line, the two things that belong on a terminal and not in a log. A tab counts
        // too, and 0x7F is DEL.
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return true;
    }
    return false;
}

// The report read by a strict JSON reader (Python's, on strict UTF-8): one
// "result|source|mp3_bytes|bitrate" line per report line, or its complaint.
Args ReadReport(const std::string& path) {
    // A line that is no JSON, or bytes that are no UTF-8, raise an exception, and sys.exit with a
    // text prints it to standard error; both end Python with a status other than 0. A null size
    // prints as None and the bitrate as True or False, so a failed file reads
    // "failed|path|None|False". An empty report is accepted and gives no lines.
    static const char* const kReader = R"(
import json, sys
text = open(sys.argv[1], 'rb').read().decode('utf-8')
if text and not text.endswith('\n'):
    sys.exit('the last line is cut')
for line in text.splitlines():
    o = json.loads(line)
    print(o['result'], o['source'], o['mp3_bytes'], o['bitrate_kbps'] is not None and o['bitrate_kbps'] > 0,
          sep='|')
)";
    // With -c, Python's sys.argv[0] is "-c" itself, so the path given after the script arrives as
    // sys.argv[1].
    const ProgramResult read = RunProgram("/usr/bin/python3", {"-c", kReader, path});
    // The complaint comes back as a single line in place of the report, so the caller's comparison
    // fails and shows why.
    if (!read.Exited || read.Status != 0)
        return {"not JSON Lines: " + read.Err};
    return LinesOf(read.Out);
}

// Gives each test a scratch folder of its own and the helpers that fill it, run the program on it
// and check the MP3s. Sources, settings file and outputs all lie below that folder, so the paths
// in the expected texts are known exactly.
class EncodeFromTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart, and the test's name
        // keeps the tests within one of them apart.
        m_dir = fs::temp_directory_path() / ("vellomar-cli-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a run that was cut short may have left a folder of this
        // name; removing one that isn't there is no error.
        fs::remove_all(m_dir);
        // A parameterised test's name contains a slash, as in "Test/InterruptProgram", which makes
        // this path two levels deep; create_directory alone would fail on it.
        fs::create_directories(m_dir);
    }
    // Runs after a failed ASSERT and after a skip as well. Removing the tree needs readable
    // folders, so a test that takes permissions away must give them back before its next ASSERT or
    // skip.
    void TearDown() override { fs::remove_all(m_dir); }

    // Joins the name on and creates nothing. A trailing slash in the name stays, which the folder
    // tests use.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Creates the folders above the file, so a name like "lib/disc/a.wav" needs no preparation. It
    // checks with EXPECT because an ASSERT can't be used in a function that returns a value; the
    // path is returned even when writing failed. Tests that don't care about the sound pass a
    // short 8000 Hz mono tone to save time.
    std::string Wav(const std::string& name, double seconds = 1.0, int rate = 44100, int channels = 2) {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WriteToneWav(path, seconds, rate, channels)) << path;
        return path;
    }

    // A settings file naming this encoder, with more lines as given.
    std::string Settings(const std::string& encoder, const std::string& more = "") {
        // There is one settings.ini per test: a second call replaces the contents, also for
        // whoever kept the path from the first. The added lines continue the [Primary Settings]
        // section until they open another, so "Bitrate=2\n" alone sets a primary value. The stream
        // is a temporary, closed at the end of its statement, so the file is complete before the
        // program starts.
        const std::string path = Path("settings.ini");
        std::ofstream(path) << "[Primary Settings]\nLocation of LAME.EXE=" << encoder << "\n" << more;
        return path;
    }

    // Puts --encode in front and adds nothing else: a test that wants known settings must pass
    // --settings itself.
    ProgramResult Encode(const Args& arguments, const ProgramRunOptions& options = {}) {
        Args all = {"--encode"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgram(ProgramUnderTest(), all, options);
    }

    // The MP3 is measured against the length of its source, so the source must still be there;
    // after a run that deleted the WAV this check can't be used. A failure is recorded and the
    // test goes on.
    static void ExpectProved(const std::string& mp3, const std::string& wav) {
        const Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
        EXPECT_TRUE(proof.Whole) << mp3 << ": " << proof.Reason;
    }

    // Empty until SetUp has run, so a derived fixture must call this class's SetUp before it uses
    // Path or m_dir.
    fs::path m_dir;
};

// The two recordings differ in length, sample rate and channel count, and two jobs run at once, so
// an MP3 proved against the other's length would show.
TEST_F(EncodeFromTerminalTest, FilesAreEncodedAndProvedWithExitZero) {
    const std::string a = Wav("Band - Song.wav", 1.5);
    const std::string b = Wav("two.wav", 0.7, 22050, 1);
    fs::create_directory(m_dir / "out");
    // No display and no Qt plugin: xcb would abort the program if anything asked for it.
    ProgramRunOptions options;
    options.Environment = {"QT_QPA_PLATFORM=xcb"};
    const ProgramResult result = Encode(
        {"--settings", Settings(kRealLame), "--jobs", "2", "--output-folder", Path("out"), a, b}, options);
    ASSERT_TRUE(result.Exited) << result.Err;
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    // A settings file was named, so there is no note about built-in settings; a plain successful
    // run leaves standard error empty.
    EXPECT_EQ(result.Err, "");
    ExpectProved(Path("out/Band - Song.mp3"), a);
    ExpectProved(Path("out/two.mp3"), b);
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));
    // Each file's line comes as its pass ends: two at once, in either order.
    Args lines = LogLinesOf(result.Out);
    ASSERT_EQ(lines.size(), 4u) << result.Out;
    // Only the two file lines are sorted, as the closing lines have a fixed order. The paths share
    // their folder, and 'B' sorts before 't', which puts the Band file first. The ASSERT on the
    // size makes begin() + 2 valid.
    std::sort(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(
        lines,
        (Args{
            "encoded, kept: " + a + " -> " + Path("out/Band - Song.mp3"),
            "encoded, kept: " + b + " -> " + Path("out/two.mp3"),
            "Finished encoding of the selected WAV files!",
            "2 WAV files have been encoded, 0 WAV files have been deleted and 2 WAV files have been kept."}));
    EXPECT_FALSE(HasControlCharacters(result.Out + result.Err));
    // Each line has the time its pass took, the MP3's size and its average bitrate (128 kbit/s by default).
    const std::string size = cli::SizeText(fs::file_size(Path("out/Band - Song.mp3")));
    // The point in a size such as "23.5 kB" is escaped, since in a pattern it would match any
    // character. The bitrate may be anything from 120 to 139 kbit/s, because an average over so
    // short a file is not exactly 128.
    const std::regex figures(".* \\(\\d+\\.\\d s, " + std::regex_replace(size, std::regex("\\."), "\\.") +
                             ", 1[23]\\d kbit/s\\)");
    const Args raw = LinesOf(result.Out);
    EXPECT_TRUE(std::any_of(raw.begin(), raw.begin() + 2, [&](const std::string& line) {
        // rfind with position 0 looks at the start of the text alone, so comparing it with 0 asks
        // "begins with"; the tests below use the same form. The prefix ties the measured size to
        // the right file, whichever line came first.
        return line.rfind("encoded, kept: " + a, 0) == 0 && std::regex_match(line, figures);
    })) << result.Out;
}

// A library of folders, as several machines would share it out: each
// folder's structure kept below the output folder, and a second run skips
// what the first encoded.
TEST_F(EncodeFromTerminalTest, FoldersKeepTheirStructureAndASecondRunSkipsWhatIsEncoded) {
    const std::string a1 = Wav("lib/Artist A/Album/01.wav", 0.6, 22050, 1);
    const std::string a2 = Wav("lib/Artist A/Album/02.wav", 0.4, 22050, 1);
    const std::string b1 = Wav("lib/Artist B/01.wav", 0.5, 22050, 1);
    // A hidden folder must not be entered. Its recording is a good one, so if it were found, an
    // MP3 and a further line would give it away.
    Wav("lib/Artist B/.hidden/x.wav", 0.2, 8000, 1);
    fs::create_directory(m_dir / "out");
    const std::string settings = Settings(kRealLame);
    // One folder is named with a trailing slash and one without; both must keep their own name as
    // the top folder below the output folder, as in out/Artist B/01.mp3.
    const Args folders = {Path("lib/Artist A"), Path("lib/Artist B/")};
    Args arguments = {"--settings", settings, "--keep-structure", "--output-folder", Path("out")};
    arguments.insert(arguments.end(), folders.begin(), folders.end());

    ProgramResult result = Encode(arguments);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    const std::string m1 = Path("out/Artist A/Album/01.mp3"), m2 = Path("out/Artist A/Album/02.mp3"),
                      m3 = Path("out/Artist B/01.mp3");
    ExpectProved(m1, a1);
    ExpectProved(m2, a2);
    ExpectProved(m3, b1);
    EXPECT_FALSE(fs::exists(Path("out/Artist B/.hidden")));
    // Looks among the first three lines, one for each recording, in whatever order they ended. The
    // bound is cut to the number of lines there are, so short output gives "not found" and no step
    // past the end.
    const auto fileLine = [](const ProgramResult& run, const std::string& line) {
        const Args lines = LogLinesOf(run.Out);
        return std::find(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()), line) !=
               lines.begin() + std::min<std::size_t>(3, lines.size());
    };
    // Named by their paths within the folders named.
    EXPECT_TRUE(fileLine(result, "encoded, kept: Album/01.wav -> " + m1)) << result.Out;
    EXPECT_TRUE(fileLine(result, "encoded, kept: 01.wav -> " + m3)) << result.Out;
    EXPECT_FALSE(HasControlCharacters(result.Out));

    // Kept to compare after the second run: an unchanged time shows that the MP3 was left alone
    // and not written again with the same content.
    const auto written = fs::last_write_time(m1);
    arguments.insert(arguments.begin(), "--skip-encoded");
    result = Encode(arguments);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    // Nothing is encoded here, so there is no order of finishing to allow for: the lines are
    // expected in the order of the folders named and of the files within them.
    EXPECT_EQ(
        LogLinesOf(result.Out),
        (Args{
            "already encoded, kept: Album/01.wav -> " + m1, "already encoded, kept: Album/02.wav -> " + m2,
            "already encoded, kept: 01.wav -> " + m3, "Finished encoding of the selected WAV files!",
            "3 WAV files were already encoded and have been skipped.",
            "0 WAV files have been encoded, 0 WAV files have been deleted and 3 WAV files have been kept."}));
    EXPECT_EQ(fs::last_write_time(m1), written);

    // Without the structure, both 01.wav claim one MP3 name: the second is refused.
    fs::remove_all(m_dir / "out");
    // The output folder has to exist before a run; a missing one is refused with exit status 2,
    // and this case would never get as far as the name clash.
    fs::create_directory(m_dir / "out");
    result = Encode({"--settings", settings, "--output-folder", Path("out"), folders[0], folders[1]});
    ASSERT_TRUE(result.Exited);
    // One refused file among three is enough for exit status 1; the request itself was in order,
    // so it is not 2.
    EXPECT_EQ(result.Status, 1) << result.Out;
    // Refused at its start, so its line may come before that of the file still being proved.
    EXPECT_TRUE(fileLine(result, "failed, kept: 01.wav: its MP3 name is already used by " + a1))
        << result.Out;
}

// "Music" first, then "Music/Artist" alone to finish that artist: the
// output folder's library root keeps one tree, and the second run, a start of
// its own, finds every MP3 and encodes nothing.
TEST_F(EncodeFromTerminalTest, AFolderBelowTheLibraryRootResumesIntoTheSameTree) {
    const std::string a = Wav("Music/Artist/01.wav", 0.4, 22050, 1);
    const std::string b = Wav("Music/Artist/Album/02.wav", 0.4, 22050, 1);
    Wav("Music/Other/03.wav", 0.4, 22050, 1);
    fs::create_directory(m_dir / "out");
    const std::string settings = Settings(kRealLame);
    // Both runs share these options and differ just in the folder appended last, so any difference
    // in the tree comes from the folder named.
    const Args common = {"--settings",     settings,          "--keep-structure",
                         "--skip-encoded", "--output-folder", Path("out")};
    Args first = common;
    first.push_back(Path("Music"));
    ProgramResult result = Encode(first);
    ASSERT_TRUE(result.Exited);
    ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
    // The named folder is itself the top level, so "Music" gives out/Music/Artist/01.mp3. The
    // second run must arrive at these same two paths from "Music/Artist".
    const std::string ma = Path("out/Music/Artist/01.mp3"), mb = Path("out/Music/Artist/Album/02.mp3");
    ExpectProved(ma, a);
    ExpectProved(mb, b);

    Args second = common;
    second.push_back(Path("Music/Artist"));
    result = Encode(second);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    // The source names are now relative to the folder named in this run, so "Artist/" is gone from
    // the left side, while the MP3 paths on the right are those of the first run. Music/Other is
    // outside the folder and must not be counted.
    EXPECT_EQ(LogLinesOf(result.Out),
              (Args{"already encoded, kept: 01.wav -> " + ma, "already encoded, kept: Album/02.wav -> " + mb,
                    "Finished encoding of the selected WAV files!",
                    "2 WAV files were already encoded and have been skipped.",
                    "0 WAV files have been encoded, 0 WAV files have been deleted and 2 WAV files have been "
                    "kept."}));
    // This folder would be there if the second run had taken "Artist" as the top of a new tree.
    EXPECT_FALSE(fs::exists(Path("out/Artist")));
}

// --pattern names each MP3 from its tags, for this run only.
TEST_F(EncodeFromTerminalTest, APatternNamesTheMp3sFromTheirTags) {
    const std::string flac = Path("lib/01 - Anchor.flac");
    fs::create_directories(Path("lib"));
    // sox makes the recording from nothing (-n) with a synthesised tone, since the WAV helper
    // writes no tags. The album artist differs from the artist, so an MP3 filed under "The Low
    // Tides" would show that the wrong tag was read. The path stands in single quotes in the shell
    // command and so must not contain one.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 --comment 'TITLE=Anchor' --add-comment 'ARTIST=The Low "
                           "Tides' --add-comment 'albumartist=Various' --add-comment 'ALBUM=Tides' --add-comment "
                           "'TRACKNUMBER=1' -t flac '" +
                           flac + "' synth 0.4 sine 440 >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string wav = Wav("lib/Band - Song.wav", 0.4, 22050, 1);
    fs::create_directory(m_dir / "out");
    // A slash in the pattern starts a folder: album artist Various, album Tides, track 1 and title
    // Anchor give Various/Tides/01 - Anchor.mp3. Those folders aren't there beforehand, so the run
    // has to create them.
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), "--output-folder", Path("out"),
                                         "--pattern", "{albumartist}/{album}/{track} - {title}", Path("lib")});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    ExpectProved(Path("out/Various/Tides/01 - Anchor.mp3"), flac);
    // A WAV without tags: its file name's artist and title, the album
    // unknown, no track.
    ExpectProved(Path("out/Band/Unknown Album/ - Song.mp3"), wav);
}

// The settings file says not to delete and the option says to, so the WAV goes only if the option
// wins over the file.
TEST_F(EncodeFromTerminalTest, DeleteWavDeletesOnlyProvedSourcesAndSaysSo) {
    const std::string a = Wav("a.wav");
    const std::string settings = Settings(kRealLame, "[Secondary Settings]\nDelete WAV File=0\n");
    const ProgramResult result = Encode({"--settings", settings, "--delete-wav", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    EXPECT_FALSE(fs::exists(a));
    // Its presence is all that can be checked here: the length the proof compares with would come
    // from the WAV, which is gone.
    EXPECT_TRUE(fs::exists(Path("a.mp3")));
    EXPECT_EQ(
        LogLinesOf(result.Out),
        (Args{"encoded, deleted: " + a + " -> " + Path("a.mp3"),
              "Finished encoding of the selected WAV files!", "In addition the WAV files have been deleted!",
              "1 WAV file has been encoded, 1 WAV file has been deleted and 0 WAV files have been kept."}));
    // Only for this run: the settings file is as it was.
    std::ifstream file(settings);
    // Reads the whole file byte for byte. The extra parentheses around the first argument keep the
    // line from being read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Delete WAV File=0"), std::string::npos) << text;
}

// The bad file is named first, so the good one's MP3 also shows that a failure doesn't end the
// run.
TEST_F(EncodeFromTerminalTest, AFailedFileGivesExitOneAndItsReason) {
    const std::string good = Wav("good.wav");
    const std::string junk = Path("junk.wav");
    std::ofstream(junk) << "this is no recording at all, just text that lame refuses to read";
    // --delete-wav: a failed file's WAV is kept all the same.
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), "--delete-wav", junk, good});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    const Args lines = LogLinesOf(result.Out);
    // Two file lines, the failure heading and the counts. The "In addition" line of a run that
    // deleted everything must not come when one WAV was kept.
    ASSERT_EQ(lines.size(), 4U) << result.Out;
    EXPECT_EQ(lines[0].rfind("failed, kept: " + junk + ": ", 0), 0U) << lines[0];
    // What follows the prefix is the reason; its wording isn't fixed here, just that there is
    // some.
    EXPECT_GT(lines[0].size(), ("failed, kept: " + junk + ": ").size()) << "no reason given";
    EXPECT_EQ(lines[1], "encoded, deleted: " + good + " -> " + Path("good.mp3"));
    // As the window's warning box: the failures first.
    EXPECT_EQ(lines[2], "The encoding of 1 of 2 WAV files did not succeed!");
    // Deleted and kept add up to the files given: 1 + 1 = 2.
    EXPECT_EQ(lines[3],
              "1 WAV file has been encoded, 1 WAV file has been deleted and 1 WAV file has been kept.");
    EXPECT_TRUE(fs::exists(junk));
    EXPECT_FALSE(fs::exists(Path("junk.mp3")));
}

// The variable reaches the fake encoder through the program, whose child it is. The program's own
// status 1 means that a file failed; the encoder's status is passed on in the reason's text.
TEST_F(EncodeFromTerminalTest, AnEncoderThatFailsGivesItsExitStatus) {
    const std::string fake = FakeEncoder();
    const std::string a = Wav("a.wav", 0.2, 8000, 1);
    ProgramRunOptions options;
    options.Environment = {"FAKE_LAME_MODE=fail"};
    const ProgramResult result = Encode({"--settings", Settings(fake), a}, options);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1);
    // at() throws on an empty list, which the test framework reports as a failure, where
    // operator[] would read outside the list.
    EXPECT_EQ(LinesOf(result.Out).at(0), "failed, kept: " + a + ": the encoder ended with exit status 1");
}

TEST_F(EncodeFromTerminalTest, WrongRequestsGiveExitTwoAndSayWhyOnStandardError) {
    const std::string a = Wav("a.wav", 0.2, 8000, 1);
    const std::string settings = Settings(kRealLame);
    // Folders under the names of a settings file and of an encoder, and a plain text file: each
    // exists, so the program has to notice more than a missing path.
    fs::create_directory(m_dir / "folder.ini");
    fs::create_directory(m_dir / "bin");
    std::ofstream(Path("notes.txt")) << "text";
    // Arguments follow --encode. Says is a part of the message and not the whole of it, so the
    // text around it may change without touching the table.
    const struct {
        Args Arguments;
        std::string Says;
    } cases[] = {
        {{}, "--encode needs at least one file or folder"},
        {{"--bogus", a}, "Unknown option '--bogus'"},
        {{"-platform", "xcb", a}, "Unknown option '-platform'"},
        {{a, "--jobs"}, "Missing value after '--jobs'"},
        {{"--jobs", "0", a}, "--jobs takes a whole number from 1 up, not '0'"},
        {{"--jobs", "many", a}, "not 'many'"},
        {{"--settings", settings, "--delete-wav", "--keep-wav", a}, "contradict each other"},
        {{"--settings", settings, Path("missing.wav")}, Path("missing.wav") + ": No such file or directory"},
        {{"--settings", settings, a, Path("notes.txt")},
         Path("notes.txt") + ": not a WAV, FLAC, AIFF, Ogg or Opus file"},
        {{"--settings", Path("none.ini"), a},
         "Cannot read " + Path("none.ini") + ": No such file or directory"},
        {{"--settings", Path("folder.ini"), a}, "Cannot read " + Path("folder.ini") + ": it is not a file"},
        {{"--settings", settings, "--output-folder", Path("nowhere"), a},
         "The output folder " + Path("nowhere") + ", does not exist."},
        {{"--settings", settings, "--bitrate", "100", a},
         "--bitrate takes one of 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320 (kbit/s), "
         "not '100'."},
        {{"--settings", settings, "--vbr", "10", a},
         "--vbr takes a quality from 0 (best) to 9 (smallest file)"},
        {{"--settings", settings, "--mode", "surround", a}, "--mode takes one of stereo, joint or mono"},
        {{"--settings", Settings(kRealLame, "[VBR Settings]\nVBR=1\n"), "--bitrate", "192", a},
         "add --cbr to encode at 192 kbit/s"},
        {{"--settings", settings, "--encoder", Path("nolame"), a},
         "The encoder " + Path("nolame") + " does not exist."},
        {{"--settings", settings, "--encoder", Path("bin"), a},
         "The encoder " + Path("bin") + " is not a file."},
        {{"--settings", settings, "--encoder", Path("notes.txt"), a}, "The encoder comes from --encoder."},
        {{"--settings", settings, "--report", Path("no/such/report.jsonl"), a},
         "The report " + Path("no/such/report.jsonl") + " cannot be written: No such file or directory."},
    };
    for (const auto& c : cases) {
        const ProgramResult result = Encode(c.Arguments);
        // Adds the expected message to any failure below, since the checks are on the same lines
        // for each case and wouldn't tell which one failed.
        SCOPED_TRACE(c.Says);
        ASSERT_TRUE(result.Exited);
        // Status 2 is a request that was refused before any work, against 1 for a run in which a
        // file failed; a script can tell the two apart.
        EXPECT_EQ(result.Status, 2);
        // Refusals go to standard error alone, so a script that reads the output gets no message
        // among the results.
        EXPECT_EQ(result.Out, "");
        EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.rfind("vellomar: ", 0), 0U) << result.Err;
    }
    EXPECT_FALSE(fs::exists(Path("a.mp3"))); // nothing was encoded
}

// A folder is searched, so files of other kinds in it are passed over and the run ends with 0 and
// a note. The same kind of file named by itself is refused with status 2, as the table of wrong
// requests shows.
TEST_F(EncodeFromTerminalTest, AFolderWithNothingToEncodeIsNoFailure) {
    fs::create_directory(m_dir / "done");
    std::ofstream(Path("done/cover.jpg")) << "";
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), Path("done")});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err,
              "vellomar: " + Path("done") + ": no WAV, FLAC, AIFF, Ogg or Opus file in this folder\n");
}

// A folder below the one named that cannot be read is named, and the rest
// of the folder encoded; the run ends with exit status 1, as when a file
// failed. Root reads every folder, so as root the program runs as nobody.
TEST_F(EncodeFromTerminalTest, AnUnreadableSubFolderIsNamedAndTheRestEncoded) {
    // The words setpriv needs before the program, empty when the test has no need of it. 65534 is
    // the usual id of nobody on Linux, and clearing the groups drops those inherited from root.
    Args runAs;
    if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "no setpriv to run the program as another user";
        runAs = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const std::string a = Wav("lib/a.wav"), b = Wav("lib/Locked/b.wav"), z = Wav("lib/z.wav");
    fs::create_directory(m_dir / "out");
    // When the test runs as root it owns this folder, and the program, running as nobody, must
    // still be able to write its MP3s there.
    fs::permissions(m_dir / "out", fs::perms::all);
    const std::string settings = Settings(kRealLame);
    ::chmod(Path("lib/Locked").c_str(), 0);
    // Runs a program as the user chosen above, through setpriv or directly. The probe with ls and
    // the real runs both go through it, so what the probe finds out about permissions holds for
    // the program too.
    const auto run = [&](const std::string& program, const Args& arguments) {
        if (runAs.empty())
            return RunProgram(program, arguments);
        Args all = runAs;
        all.push_back(program);
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgram("/usr/bin/setpriv", all);
    };
    // If ls can list the locked folder, a process here isn't bound by the mode and the test would
    // show nothing, so it is skipped. The mode is put back first, as TearDown has to remove the
    // folder.
    if (run("/bin/ls", {Path("lib/Locked")}).Status == 0) {
        ::chmod(Path("lib/Locked").c_str(), 0755);
        GTEST_SKIP() << "a folder of mode 0 can still be read here";
    }
    // The Encode helper starts the program directly and can't put setpriv before it, so --encode
    // is written out here.
    const ProgramResult result = run(ProgramUnderTest(), {"--encode", "--settings", settings, "--output-folder",
                                                          Path("out"), Path("lib")});
    ::chmod(Path("lib/Locked").c_str(), 0755);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    EXPECT_NE(result.Err.find("vellomar: " + Path("lib/Locked") + ": "), std::string::npos) << result.Err;
    ExpectProved(Path("out/a.mp3"), a);
    ExpectProved(Path("out/z.mp3"), z);
    EXPECT_FALSE(fs::exists(Path("out/b.mp3")));
    // Asked after the mode is back: while the folder is locked, an ordinary user can't look at a
    // file in it, and fs::exists would throw.
    EXPECT_TRUE(fs::exists(b));

    // A folder named that cannot be read is a wrong request, as a missing one is.
    ::chmod(Path("lib").c_str(), 0);
    // This time the locked folder is the one on the command line, so there is no rest to encode:
    // the result is a refusal with status 2 instead of a run with one failure.
    const ProgramResult named = run(ProgramUnderTest(), {"--encode", "--settings", settings, "--output-folder",
                                                         Path("out"), Path("lib")});
    ::chmod(Path("lib").c_str(), 0755);
    ASSERT_TRUE(named.Exited);
    EXPECT_EQ(named.Status, 2) << named.Out << named.Err;
    EXPECT_EQ(named.Err.rfind("vellomar: " + Path("lib") + ": ", 0), 0U) << named.Err;
}

// The encoder in the settings file isn't expected to exist: printing commands starts nothing. The
// second name has both kinds of quotes, so the quoting in the printed text is put to work.
TEST_F(EncodeFromTerminalTest, ShowCommandsPrintsTheWindowsCommandTextsAndRunsNothing) {
    const std::string a = Wav("Band - Song.wav", 0.2, 8000, 1);
    const std::string b = Wav("with \"quote\" and 'single'.wav", 0.2, 8000, 1);
    const std::string settings = Settings(
        "/opt/my lame/lame", "Output Directory of MP3s=/srv/mp3\n"
                             "[VBR Settings]\nVBR=1\nMethod=1\nMin Bitrate=4\nMax Bitrate=12\n"
                             "[ID3 Tag Settings]\nArtist by Filename=0\nArtist=Bänd\nAlbum=Live\nGenre=17\n"
                             "[Secondary Settings]\nCRC Error Protection=1\n");
    const ProgramResult result =
        Encode({"--show-commands", "--settings", settings, "--output-folder", "", a, b});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Err;

    // The expected texts are built by calling the same command functions directly, on the same
    // file loaded over default settings, so the command line must add nothing and lose nothing on
    // the way.
    SettingsLoad load = LoadSettingsFile(settings, TEncodeSettings());
    ASSERT_TRUE(load.Ok);
    load.Settings.MP3Dir.clear(); // as --output-folder '' asks
    const EncoderCommand base = BuildBaseCommand(load.Settings);
    Args expected;
    for (const std::string& wav : {a, b})
        expected.push_back(BuildFileCommand(base, wav, load.Settings, ReadSourceTags(wav)).Text());
    EXPECT_EQ(LinesOf(result.Out), expected);
    // A fixed text beside the computed ones, since a mistake in the shared functions would appear
    // on both sides. The saved bitrates are positions counted from 0 in the list 32, 40, 48, 56,
    // 64 and so on: 4 gives -b 64 and 12 gives -B 256.
    EXPECT_NE(expected[0].find("-p -m j -v -b 64 -B 256"), std::string::npos) << expected[0];
    EXPECT_FALSE(fs::exists(Path("Band - Song.mp3")));
}

// --preset sets what the window's "Quality" list sets, over the settings
// file's values, and leaves the rest of the file's settings in force.
TEST_F(EncodeFromTerminalTest, APresetGivesTheCommandTheWindowsQualityListGives) {
    const std::string a = Wav("Band - Song.wav", 0.2, 8000, 1);
    const std::string settings = Settings("/usr/bin/lame", "Bitrate=3\nOutput=0\n"
                                                           "[Secondary Settings]\nDisable All Filters=1\n"
                                                           "CRC Error Protection=1\n");
    const ProgramResult result =
        Encode({"--show-commands", "--settings", settings, "--preset", "STANDARD", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Err;
    // From the file come -p (error protection) and -m m (Output=0, mono); from the preset comes -v
    // -V 2, and the file's Bitrate=3 no longer shows. The name is given in capitals, so case
    // doesn't matter.
    EXPECT_EQ(result.Out.rfind("/usr/bin/lame -h -p -m m -v -V 2 \"" + a + "\"", 0), 0U) << result.Out;

    const ProgramResult wrong = Encode({"--show-commands", "--preset", "custom", a});
    ASSERT_TRUE(wrong.Exited);
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_NE(wrong.Err.find("--preset takes Default, Small, Standard, High or Highest, not 'custom'."),
              std::string::npos)
        << wrong.Err;
}

TEST_F(EncodeFromTerminalTest, TheWindowsSettingsFileBesideTheProgramIsTheOneUsed) {
    // A copy of the program in a folder of its own, with its SETTINGS.INI beside it.
    fs::create_directory(m_dir / "bin");
    // The program looks for the file in its own folder, so a copy is used to keep the test's
    // SETTINGS.INI out of the build folder.
    const fs::path program = m_dir / "bin" / "vellomar";
    fs::copy_file(ProgramUnderTest(), program);
    std::ofstream(m_dir / "bin" / "SETTINGS.INI")
        << "[Primary Settings]\nLocation of LAME.EXE=/beside/lame\nBitrate=2\n";
    const std::string a = Wav("a.wav", 0.2, 8000, 1);
    ProgramResult result = RunProgram(program.string(), {"--encode", "--show-commands", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Err;
    // Bitrate=2 is the third entry of the list, 48 kbit/s. Both it and the encoder's path could
    // have come from nowhere but the file beside the copy.
    EXPECT_EQ(result.Out.rfind("/beside/lame -h -m j -b 48 \"" + a + "\"", 0), 0U) << result.Out;

    // There but unreadable: no run on other settings than asked for.
    fs::remove(m_dir / "bin" / "SETTINGS.INI");
    // A folder under the file's name can't be read as a file even by root, whom a mode of 0
    // wouldn't stop.
    fs::create_directory(m_dir / "bin" / "SETTINGS.INI");
    result = RunProgram(program.string(), {"--encode", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find((m_dir / "bin" / "SETTINGS.INI").string()), std::string::npos) << result.Err;
}

// On a terminal both streams arrive in Out, which is why the messages below print that alone.
TEST_F(EncodeFromTerminalTest, OnATerminalAStatusLineAndColoursShowUnlessNoColour) {
    const std::string a = Wav("a.wav", 1.0);
    const std::string b = Wav("b.wav", 0.5);
    const std::string settings = Settings(kRealLame);
    ProgramRunOptions options;
    options.Terminal = true;
    options.Environment = {"TERM=xterm"};
    ProgramResult result = Encode({"--settings", settings, a, b}, options);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out;
    EXPECT_NE(result.Out.find("of 2 files"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("\r"), std::string::npos);
    // ESC[32m switches to green and ESC[0m back, so the colour covers the outcome and ends before
    // the file's name.
    EXPECT_NE(result.Out.find("\x1b[32mencoded, kept\x1b[0m: " + a), std::string::npos) << result.Out;

    // Both MP3s go, so that the second run starts from the same folder as the first and differs in
    // NO_COLOR alone.
    fs::remove(Path("a.mp3"));
    fs::remove(Path("b.mp3"));
    options.Environment.push_back("NO_COLOR=1");
    result = Encode({"--settings", settings, a, b}, options);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out;
    EXPECT_NE(result.Out.find("encoded, kept: " + a), std::string::npos) << result.Out;
    // The foreground colours 30 to 37 all begin this way. The check leaves out other sequences,
    // such as those that move the cursor or clear a line, because NO_COLOR is about colour and not
    // about the status line.
    EXPECT_EQ(result.Out.find("\x1b[3"), std::string::npos) << "a colour with NO_COLOR set";
    EXPECT_EQ(result.Out.find("\x1b[1m"), std::string::npos) << "bold with NO_COLOR set";
}

// A signal ignored at the start stays ignored in the program that is executed. The run therefore
// goes on unless the program sets a handler of its own for SIGHUP that stops it.
TEST_F(EncodeFromTerminalTest, UnderNohupAHangUpDoesNotStopTheRun) {
    const std::string wav = Wav("a.wav", 20.0);
    bool signalled = false;
    ProgramRunOptions options;
    options.IgnoreHangUp = true;
    options.WhileRunning = [&](pid_t program, const ProgramResult&) {
        // Bytes in the temporary show that the encoder is at work, so the signal lands in the
        // middle of an encoding. The flag sees to it that it is sent once, as this function is
        // called every few milliseconds.
        if (!signalled && vellomar::testing::TemporarySize(Path("a.mp3")) > 0) {
            ::kill(program, SIGHUP);
            signalled = true;
        }
    };
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), wav}, options);
    ASSERT_TRUE(result.Exited);
    // Had the encoding ended before the signal was sent, the checks below would pass without
    // having tested anything.
    EXPECT_TRUE(signalled);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    ExpectProved(Path("a.mp3"), wav);
}

TEST_F(EncodeFromTerminalTest, TheReportHasOneLinePerFileAJsonReaderTakes) {
    // The quotes in the name have to be escaped in the JSON text and come back unchanged from the
    // reader.
    const std::string good = Wav("Band - \"Song\".wav", 1.0);
    const std::string six = Wav("six.wav", 0.3, 44100, 6); // lame takes no six channels
    const std::string report = Path("report.jsonl");
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), "--report", report, good, six});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    const std::string mp3 = Path("Band - \"Song\".mp3");
    // The size must be that of the MP3 on the disk. For a failed file both size and bitrate are
    // null, which the reader prints as None and False.
    EXPECT_EQ(ReadReport(report),
              (Args{"encoded|" + good + "|" + std::to_string(fs::file_size(mp3)) + "|True",
                    "failed|" + six + "|None|False"}));
}

// What a kill leaves: the lines of the files that had finished, each whole,
// and none for the file under way.

TEST_F(EncodeFromTerminalTest, AKilledRunLeavesTheReportOfTheFilesThatFinished) {
    // With one job the two short files are finished and reported before the long one starts, so at
    // the kill the report has a known content: two lines.
    const std::string a = Wav("a.wav", 0.3), b = Wav("b.wav", 0.3), c = Wav("c.wav", 60.0);
    const std::string report = Path("report.jsonl");
    bool killed = false;
    ProgramRunOptions options;
    options.WhileRunning = [&](pid_t program, const ProgramResult&) {
        std::error_code error;
        // The last file's encoder is well under way.
        if (!killed && vellomar::testing::TemporarySize(Path("c.mp3")) > 300'000) {
            ::kill(program, SIGKILL);
            killed = true;
        }
    };
    const ProgramResult result =
        Encode({"--settings", Settings(kRealLame), "--jobs", "1", "--report", report, a, b, c}, options);
    // Asks for the kill and not for Exited, since a program ended by SIGKILL doesn't end by
    // itself.
    ASSERT_TRUE(killed) << result.Out << result.Err;
    // The reader also refuses a last line without its line end, so this shows both that each
    // finished file's line was written and that none is cut.
    EXPECT_EQ(ReadReport(report),
              (Args{"encoded|" + a + "|" + std::to_string(fs::file_size(Path("a.mp3"))) + "|True",
                    "encoded|" + b + "|" + std::to_string(fs::file_size(Path("b.mp3"))) + "|True"}));
    EXPECT_FALSE(fs::exists(Path("c.mp3"))) << "a cut MP3 carries the MP3's name";
    // SIGKILL can't be caught, so the program had no chance to tidy up. The check also makes sure
    // that the next run has something to remove.
    EXPECT_GT(vellomar::testing::TemporarySize(Path("c.mp3")), 0u);
    // The next run takes the dead run's temporary away.
    ASSERT_EQ(Encode({"--settings", Settings(kRealLame), a}).Status, 0);
    EXPECT_EQ(vellomar::testing::TemporarySize(Path("c.mp3")), 0u) << "a dead run's temporary stayed";
}

// A kill while the MP3 is proved (its encoder has ended, the temporary is
// whole): nothing under the MP3's name but a whole MP3, the WAV kept, and
// the next run takes the dead run's temporary away.
TEST_F(EncodeFromTerminalTest, AKillDuringTheProofLeavesNoMp3ThatIsNotWhole) {
    // Long enough that its proof takes a good part of a second.
    const std::string wav = Wav("a.wav", 120.0);
    // The second run works on another file, so it removes the temporary as something left behind
    // and not because it is encoding a.wav again.
    const std::string other = Wav("b.wav", 0.3);
    bool killed = false;
    bool midProof = false;
    ProgramRunOptions options;
    options.WhileRunning = [&](pid_t program, const ProgramResult&) {
        // A temporary with content and no child process left means that the encoder has ended and
        // the program is working on its result. While the temporary is empty or the encoder still
        // runs, this returns and waits for the next call.
        if (killed || vellomar::testing::TemporarySize(Path("a.mp3")) == 0 ||
            !vellomar::testing::ChildrenOf(program).empty())
            return;
        // Looked at before the signal is sent: if the MP3 already has its final name, the proof
        // was over and the kill came too late for this test.
        midProof = !fs::exists(Path("a.mp3"));
        ::kill(program, SIGKILL);
        killed = true;
    };
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), "--delete-wav", wav}, options);
    ASSERT_TRUE(killed) << result.Out << result.Err;
    EXPECT_TRUE(midProof) << "the MP3 was published before the kill";
    // The run was told to delete the WAV, but it was killed before the proof was complete, so the
    // source must still be there.
    EXPECT_TRUE(fs::exists(wav));
    if (fs::exists(Path("a.mp3")))
        ExpectProved(Path("a.mp3"), wav);
    EXPECT_GT(vellomar::testing::TemporarySize(Path("a.mp3")), 0u);

    ASSERT_EQ(Encode({"--settings", Settings(kRealLame), other}).Status, 0);
    EXPECT_EQ(vellomar::testing::TemporarySize(Path("a.mp3")), 0u) << "a dead run's temporary stayed";
    EXPECT_FALSE(fs::exists(Path("a.mp3")));
}

// A machine that never opened the window: no settings file anywhere, lame
// only on the PATH.
class FreshMachineTest : public EncodeFromTerminalTest {
protected:
    void SetUp() override {
        // The base class makes the scratch folder that everything below is put into, so it has to
        // come first.
        EncodeFromTerminalTest::SetUp();
        for (const char* folder : {"home", "config", "tools", "bin"})
            fs::create_directory(m_dir / folder);
        // A link under the plain name "lame", in a folder that is the whole PATH, so an encoder
        // installed elsewhere on the machine can't be found by the search.
        fs::create_symlink(kRealLame, m_dir / "tools" / "lame");
        // A copy of the program in a folder of its own: no SETTINGS.INI beside it.
        m_program = (m_dir / "bin" / "vellomar").string();
        fs::copy_file(ProgramUnderTest(), m_program);
        // Home and configuration folder point at empty folders, so settings saved by whoever runs
        // the tests can't slip in. Environment is used by Run and not by Encode.
        m_options.Environment = {"HOME=" + Path("home"), "XDG_CONFIG_HOME=" + Path("config"),
                                 "PATH=" + Path("tools")};
    }
    // Takes the place of Encode in these tests: Encode would start the program in its build
    // folder, without the environment set up here.
    ProgramResult Run(const Args& arguments) {
        Args all = {"--encode"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgram(m_program, all, m_options);
    }
    // The command the window would show for these settings.
    static std::string CommandFor(TEncodeSettings settings, const std::string& encoder,
                                  const std::string& wav) {
        // The settings are a copy, so the encoder's path can be filled in without changing the
        // caller's.
        settings.Location = encoder;
        return BuildFileCommand(BuildBaseCommand(settings), wav, settings, ReadSourceTags(wav)).Text();
    }

    // The copy that Run starts; its folder is also where a test puts a SETTINGS.INI for it to
    // find.
    std::string m_program;
    // The same for each run of a test; tests pass their differences as arguments.
    ProgramRunOptions m_options;
};

TEST_F(FreshMachineTest, TheBuiltInSettingsAndTheLameOnThePathEncode) {
    const std::string a = Wav("music/Band - Song.wav", 1.0), b = Wav("music/cd2/two.wav", 0.5, 22050, 1);
    fs::create_directory(m_dir / "out");
    const ProgramResult result = Run({"--output-folder", Path("out"), Path("music")});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    // The note names the encoder that was found, by the link's path and not by what it points to.
    // It has no "vellomar: " before it, unlike a refusal, and the status stays 0.
    EXPECT_EQ(result.Err, "no settings file; built-in settings, encoder " + Path("tools/lame") + "\n");
    ExpectProved(Path("out/Band - Song.mp3"), a);
    // Without --keep-structure the folder cd2 is dropped, and both MP3s lie directly in the output
    // folder.
    ExpectProved(Path("out/two.mp3"), b);
    EXPECT_TRUE(fs::is_empty(m_dir / "config")) << "a run saves nothing";
    EXPECT_TRUE(fs::is_empty(m_dir / "home"));

    // The defaults, as the window starts with them.
    const ProgramResult shown = Run({"--show-commands", a});
    ASSERT_TRUE(shown.Exited);
    EXPECT_EQ(shown.Status, 0) << shown.Err;
    EXPECT_EQ(LinesOf(shown.Out), Args{CommandFor(TEncodeSettings(), Path("tools/lame"), a)});
}

TEST_F(FreshMachineTest, WithoutLameOnThePathTheRunIsRefusedAndSaysWhatToDo) {
    const std::string a = Wav("a.wav", 0.2, 8000, 1);
    // This removes the link and not the program it points to.
    fs::remove(m_dir / "tools" / "lame");
    const ProgramResult result = Run({a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 2);
    // The note on the settings comes first and without the prefix, then the refusal, then what to
    // do about it.
    EXPECT_EQ(LinesOf(result.Err), (Args{"no settings file; built-in settings, no encoder on the PATH",
                                         "vellomar: You have to specify the location of LAME.EXE!",
                                         "vellomar: No lame was found on the PATH: install lame or name the "
                                         "encoder with --encoder PATH."}));
    EXPECT_FALSE(fs::exists(Path("a.mp3")));

    // --encoder names it.
    const ProgramResult named = Run({"--encoder", kRealLame, a});
    ASSERT_TRUE(named.Exited);
    EXPECT_EQ(named.Status, 0) << named.Out << named.Err;
    EXPECT_EQ(named.Err, std::string("no settings file; built-in settings, encoder ") + kRealLame + "\n");
    ExpectProved(Path("a.mp3"), a);
}

// A settings file whose encoder location is empty finds lame on the PATH as
// well; --encoder overrides any location; --settings none ignores the file.
TEST_F(FreshMachineTest, TheEncoderComesFromEncoderElseTheFileElseThePath) {
    const std::string a = Wav("a.wav", 0.2, 8000, 1);
    const std::string empty = Settings("", "Bitrate=2\n");
    TEncodeSettings bitrate48;
    // Position 2 in the list of bitrates, 48 kbit/s. It differs from the default, so the command
    // shows whether the file was read.
    bitrate48.Bitrate = 2;
    ProgramResult result = Run({"--settings", empty, "--show-commands", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Err;
    // No note this time: a settings file was given, even though the encoder itself was found on
    // the PATH.
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(LinesOf(result.Out), Args{CommandFor(bitrate48, Path("tools/lame"), a)});

    const std::string elsewhere = Settings("/nowhere/lame", "Bitrate=2\n");
    // The path is given with a "/./" in it and expected back without, so the program tidies the
    // path before it goes into the command.
    result = Run({"--settings", elsewhere, "--encoder", Path("tools/./lame"), "--show-commands", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(LinesOf(result.Out), Args{CommandFor(bitrate48, Path("tools/lame"), a)});

    std::ofstream(m_dir / "bin" / "SETTINGS.INI")
        << "[Primary Settings]\nLocation of LAME.EXE=/beside/lame\nBitrate=2\n";
    // The file just written beside the program would be picked up by a run without --settings. If
    // "none" didn't hold, the command would name /beside/lame and 48 kbit/s.
    result = Run({"--settings", "none", "--show-commands", a});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "--settings none; built-in settings, encoder " + Path("tools/lame") + "\n");
    EXPECT_EQ(LinesOf(result.Out), Args{CommandFor(TEncodeSettings(), Path("tools/lame"), a)});
}

// Each quality option gives the command the window gives for the same settings.
TEST_F(FreshMachineTest, QualityOptionsGiveTheWindowsCommandForTheSameSettings) {
    const std::string a = Wav("Band - Song.wav", 0.2, 8000, 1);
    // Variable bitrate between two bounds, positions 4 and 12, which are 64 and 256 kbit/s. Two
    // cases start from it to show what --cbr and --vbr do to saved values.
    const std::string minMax =
        Settings(kRealLame, "[VBR Settings]\nVBR=1\nMethod=1\nMin Bitrate=4\nMax Bitrate=12\n");
    // Given is what the user types, Set the same wish made directly on default settings; each case
    // asks that both lead to one command. Bitrates are positions in the list, so 192 is 10, 32 is
    // 0 and 320 is 13, the last. For Output, mono is 0, stereo 1 and joint 2.
    const struct {
        Args Given;
        std::function<void(TEncodeSettings&)> Set;
    } cases[] = {
        {{"--bitrate", "192"}, [](TEncodeSettings& s) { s.Bitrate = 10; }},
        {{"--bitrate=32"}, [](TEncodeSettings& s) { s.Bitrate = 0; }},
        {{"--vbr", "2"},
         [](TEncodeSettings& s) {
             s.VBR = true;
             s.VBRQuality = 2;
         }},
        {{"--vbr", "0", "--mode", "stereo"},
         [](TEncodeSettings& s) {
             s.VBR = true;
             s.VBRQuality = 0;
             s.Output = 1;
         }},
        {{"--mode", "mono"}, [](TEncodeSettings& s) { s.Output = 0; }},
        {{"--mode", "joint", "--bitrate", "320"},
         [](TEncodeSettings& s) {
             s.Output = 2;
             s.Bitrate = 13;
         }},
        // Against a saved file with VBR by bounds: --cbr switches it off, --vbr takes the quality switch.
        {{"--settings", minMax, "--cbr", "--bitrate", "256"},
         [](TEncodeSettings& s) {
             // The method and bounds of the file are repeated, while VBR keeps its default of off,
             // which is what --cbr asks for. The bitrate 256 is position 12.
             s.VBRMethod = VBRMethodKind::MinMax;
             s.MinVBR = 4;
             s.MaxVBR = 12;
             s.Bitrate = 12;
         }},
        {{"--settings", minMax, "--vbr", "7"},
         [](TEncodeSettings& s) {
             // VBRMethod is left at its default here, although the file says MinMax: --vbr with a
             // quality replaces the method and not just the number.
             s.VBR = true;
             s.VBRQuality = 7;
             s.MinVBR = 4;
             s.MaxVBR = 12;
         }},
    };
    for (const auto& c : cases) {
        std::string given;
        for (const std::string& argument : c.Given)
            given += argument + " ";
        // Names the options in any failure, as the cases share their checks.
        SCOPED_TRACE(given);
        Args arguments = {"--show-commands"};
        arguments.insert(arguments.end(), c.Given.begin(), c.Given.end());
        arguments.push_back(a);
        const ProgramResult result = Run(arguments);
        ASSERT_TRUE(result.Exited);
        EXPECT_EQ(result.Status, 0) << result.Err;
        // Starts from the defaults for each case, so nothing carries over from the one before.
        TEncodeSettings settings;
        c.Set(settings);
        // The cases that name a settings file get its encoder, the others the one on the PATH.
        // Given has at least one entry in each case, so [0] is valid.
        const std::string encoder = c.Given[0] == "--settings" ? kRealLame : Path("tools/lame");
        EXPECT_EQ(LinesOf(result.Out), Args{CommandFor(settings, encoder, a)});
    }
}

// A saved file that switches everything on, and each option that switches it off again.
TEST_F(FreshMachineTest, EveryOffOptionUndoesItsSavedSetting) {
    const std::string a = Wav("lib/disc/a.wav", 0.5, 22050, 1);
    fs::create_directory(m_dir / "out");
    // Skipping, deleting and keeping the structure are all on, so an off option that did nothing
    // would change what is on the disk.
    const std::string saved = Settings(kRealLame, "Keep Folder Structure=1\nSkip Encoded=1\n"
                                                  "[Secondary Settings]\nDelete WAV File=1\n"
                                                  "[VBR Settings]\nVBR=1\n");
    // The MP3 a flat run gives is there already, and whole.
    ProgramResult result = Run({"--settings", saved, "--no-keep-structure", "--keep-wav", "--output-folder",
                                Path("out"), Path("lib")});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    ExpectProved(Path("out/a.mp3"), a);
    // The named folder's own name is the top of a kept structure, so this is where the MP3 would
    // have gone.
    EXPECT_FALSE(fs::exists(Path("out/lib"))) << "--no-keep-structure kept the structure";
    EXPECT_TRUE(fs::exists(a)) << "--keep-wav deleted the WAV";
    const auto first = fs::last_write_time(Path("out/a.mp3"));

    // The saved "Skip Encoded" would leave it alone; --no-skip-encoded encodes it again.
    fs::last_write_time(Path("out/a.mp3"), first - std::chrono::hours(1));
    result = Run({"--settings", saved, "--no-keep-structure", "--keep-wav", "--no-skip-encoded",
                  "--output-folder", Path("out"), Path("lib")});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    // Two signs of a real encoding: no word of skipping here, and a newer file below.
    EXPECT_EQ(result.Out.find("already encoded"), std::string::npos) << result.Out;
    EXPECT_GT(fs::last_write_time(Path("out/a.mp3")), first - std::chrono::hours(1)) << "not encoded again";
    EXPECT_TRUE(fs::exists(a));

    // Without the off options the saved settings hold: skipped, so the WAV stays even so.
    result = Run({"--settings", saved, "--no-keep-structure", "--output-folder", Path("out"), Path("lib")});
    ASSERT_TRUE(result.Exited);
    EXPECT_NE(result.Out.find("already encoded"), std::string::npos) << result.Out;

    // --cbr: the saved VBR is off for the run.
    result = Run({"--settings", saved, "--cbr", "--show-commands", a});
    ASSERT_TRUE(result.Exited);
    TEncodeSettings cbr;
    // The saved values other than VBR are repeated, so the settings compared differ from the
    // file's in that one point; VBR is off by default.
    cbr.KeepFolderStructure = cbr.SkipEncoded = cbr.DeleteWAVFile = true;
    EXPECT_EQ(LinesOf(result.Out), Args{CommandFor(cbr, kRealLame, a)});
    EXPECT_EQ(result.Out.find(" -v"), std::string::npos) << result.Out;
}

// A run whose output goes to a log: progress lines while the encoder runs
// (every second here, every 30 s by default), each with the files done, the
// share and the file under way. The run is stopped once two have come.
TEST_F(EncodeFromTerminalTest, APipedRunPrintsProgressLinesWhileAFileEncodes) {
    const std::string wav = Wav("long/Band - Long.wav", 600.0); // several seconds of lame's time
    // The percentage and the part after it may be missing, for instance while too little is known,
    // but the counts and the file's name must be there.
    const std::regex progress(R"(progress: 0 of 1 files(, \d+%)?(, [^;]+)?; encoding Band - Long\.wav)");
    int seen = 0;
    ProgramRunOptions options;
    // Shortens the interval from 30 s to one, so two lines come while lame is still at work.
    options.Environment = {"VELLOMAR_TEST_PROGRESS_SECONDS=1"};
    options.WhileRunning = [&](pid_t program, const ProgramResult& sofar) {
        // Counted afresh from the whole output at each call, because the result holds everything
        // so far and not just what is new.
        const Args lines = LinesOf(sofar.Out);
        const int count =
            static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("progress: ", 0) == 0;
            }));
        // The variable still has the count of the call before, so the signal is sent at the step
        // to two or more and not again: with counts 0, 1, 2 it goes out at the third call, after
        // which seen is 2.
        if (count >= 2 && seen < 2)
            ::kill(program, SIGTERM);
        seen = count;
    };
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), Path("long")}, options);
    ASSERT_TRUE(result.Exited);
    const Args lines = LinesOf(result.Out);
    // An ASSERT, since without two progress lines the loop below would read lines that mean
    // something else or aren't there. The exit status isn't looked at, as the run was stopped on
    // purpose.
    ASSERT_GE(seen, 2) << "the encoder ended before two progress lines: " << result.Out;
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(std::regex_match(lines.at(static_cast<std::size_t>(i)), progress)) << lines[i];
    EXPECT_EQ(result.Out.find('\r'), std::string::npos) << "a status line drawn into a log";
    EXPECT_FALSE(HasControlCharacters(result.Out));
}

// --quiet: only the files that failed and the end; no progress, no note on the settings.
TEST_F(EncodeFromTerminalTest, QuietKeepsOnlyFailuresAndTheEnd) {
    const std::string good = Wav("good.wav", 0.5), six = Wav("six.wav", 0.3, 44100, 6);
    ProgramRunOptions options;
    // The short interval gives a progress line every chance to appear, so its absence comes from
    // --quiet.
    options.Environment = {"VELLOMAR_TEST_PROGRESS_SECONDS=1"};
    ProgramResult result = Encode({"--settings", Settings(kRealLame), "--quiet", good, six}, options);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    const Args lines = LinesOf(result.Out);
    // The failed file, the heading and the counts; the good file was encoded, as the proof below
    // shows, but gets no line.
    ASSERT_EQ(lines.size(), 3U) << result.Out;
    EXPECT_EQ(lines[0].rfind("failed, kept: " + six + ": ", 0), 0U) << lines[0];
    EXPECT_EQ(lines[1], "The encoding of 1 of 2 WAV files did not succeed!");
    EXPECT_EQ(result.Err, "");
    ExpectProved(Path("good.mp3"), good);

    fs::remove(Path("good.mp3"));
    result = Encode({"--settings", Settings(kRealLame), "--quiet", good}, options);
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0);
    // Compared without taking figures out, since no file line is left that could carry them.
    EXPECT_EQ(
        LinesOf(result.Out),
        (Args{"Finished encoding of the selected WAV files!",
              "1 WAV file has been encoded, 0 WAV files have been deleted and 1 WAV file has been kept."}));
}

// A run of FLAC recordings is not told as one of WAV files.
TEST_F(EncodeFromTerminalTest, TheCountsNameFilesByWhatTheyAre) {
    const std::string wav = Wav("tone.wav", 0.5);
    const std::string flac = Path("tone.flac");
    // sox picks the output format from the ending of the name, so this turns the WAV into a FLAC
    // recording.
    const ProgramResult made = RunProgram("/usr/bin/sox", {wav, flac});
    ASSERT_TRUE(made.Exited && made.Status == 0) << made.Err;
    // Leaves the FLAC as the one recording in the folder.
    fs::remove(wav);
    const ProgramResult result = Encode({"--settings", Settings(kRealLame), flac});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    // The wording of a WAV run with "WAV" left out, and the singular for 1 beside the plural for
    // 0.
    EXPECT_EQ(LinesOf(result.Out).back(),
              "1 file has been encoded, 0 files have been deleted and 1 file has been kept.");
}

// A recording lame takes several seconds for, written once for the stop tests.
class StopTest : public EncodeFromTerminalTest, public ::testing::WithParamInterface<int> {
protected:
    // Runs once before the three variants, as writing 300 s of sound for each would cost time. The
    // tests must treat the file as read only and work on a copy.
    static void SetUpTestSuite() {
        s_long = fs::temp_directory_path() / ("vellomar-cli-long-" + std::to_string(::getpid()) + ".wav");
        ASSERT_TRUE(WriteToneWav(s_long.string(), 300.0, 44100, 2));
    }
    static void TearDownTestSuite() { fs::remove(s_long); }
    // Shared by all variants, so it is static; it is set in SetUpTestSuite and removed after the
    // last of them.
    static fs::path s_long;
};
fs::path StopTest::s_long;

// Which signal is sent and to whom. It is a plain enum so that its values turn into the int the
// fixture takes as its parameter.
enum StopKind { InterruptProgram, TerminateProgram, InterruptTerminalGroup };


TEST_P(StopTest, AStopSignalEndsTheEncoderRemovesItsMp3KeepsTheWavAndExits130) {
    const std::string wav = Path("long.wav");
    // The run is told to delete its WAV, so it gets a copy; the original is needed by the next
    // variant and for the comparison of sizes.
    fs::copy_file(s_long, wav);
    const std::string mp3 = Path("long.mp3");
    std::vector<pid_t> encoders;
    bool signalled = false;
    ProgramRunOptions options;
    // Gives the program a group whose id is its own process id. Signalling that group below then
    // reaches the program and its encoder, and not the test itself.
    options.OwnProcessGroup = GetParam() == InterruptTerminalGroup;
    options.WhileRunning = [&](pid_t program, const ProgramResult&) {
        if (signalled)
            return;
        // The encoder is well under way: stop now, half way through. (Early
        // on, the program could stop the encoder before a terminal's Ctrl+C
        // has ended it.) It writes a hidden temporary beside the MP3.
        if (vellomar::testing::TemporarySize(mp3) < 500'000)
            return;
        // Noted before the signal, because afterwards the encoder is meant to be gone and could no
        // longer be found through its parent.
        encoders = ChildrenOf(program);
        // A negative id makes kill address the whole process group.
        if (GetParam() == InterruptTerminalGroup)
            ::kill(-program, SIGINT); // what Ctrl+C does: the encoder gets it too
        else
            ::kill(program, GetParam() == InterruptProgram ? SIGINT : SIGTERM);
        signalled = true;
    };
    const ProgramResult result =
        Encode({"--settings", Settings(kRealLame), "--delete-wav", wav, Wav("after.wav", 0.2)}, options);
    ASSERT_TRUE(signalled) << "the encoder never began writing: " << result.Out << result.Err;
    ASSERT_TRUE(result.Exited);
    // 130 is 128 + 2, the shell's value for a program ended by Ctrl+C (SIGINT is 2). The program
    // gives it for SIGTERM too, so one value means "stopped".
    EXPECT_EQ(result.Status, 130) << result.Out << result.Err;
    ASSERT_EQ(encoders.size(), 1U) << "the encoder was not running when the signal came";
    // A zombie counts as existing, so the encoder must have been ended and also collected by its
    // parent.
    EXPECT_FALSE(ProcessExists(encoders[0])) << "the encoder outlived the program";
    EXPECT_FALSE(fs::exists(mp3)) << "a cut MP3 was left";
    EXPECT_EQ(vellomar::testing::TemporarySize(mp3), 0u) << "its temporary was left";
    EXPECT_TRUE(fs::exists(wav));
    // The WAV must be whole as well as present, so its size is compared with that of the original.
    EXPECT_EQ(fs::file_size(wav), fs::file_size(s_long));
    EXPECT_FALSE(fs::exists(Path("after.mp3"))) << "a file after the stop was encoded";
    // The two queued files are the one cut short, which counts as not done, and after.wav, which
    // was never begun. No line of its own is printed for the interrupted file.
    EXPECT_EQ(LinesOf(result.Out),
              (Args{"Encoding was stopped. 0 files have been encoded and 2 files are still queued. "
                    "The file that was being encoded will be encoded again from its start."}));
}

// Gives each variant a readable name in place of a number. The names may hold letters, digits and
// underscores only, and they also become the last part of the scratch folder's path.
std::string StopName(const ::testing::TestParamInfo<int>& info) {
    switch (info.param) {
    case InterruptProgram:
        return "InterruptProgram";
    case TerminateProgram:
        return "TerminateProgram";
    default:
        return "InterruptTerminalGroup";
    }
}

// Makes one test of each kind of stop; a new kind has to be added to the enum, here and in
// StopName, whose default would otherwise give it a name already taken.
INSTANTIATE_TEST_SUITE_P(Signals, StopTest,
                         ::testing::Values(InterruptProgram, TerminateProgram, InterruptTerminalGroup),
                         StopName);

} // namespace
} // namespace vellomar::testing
