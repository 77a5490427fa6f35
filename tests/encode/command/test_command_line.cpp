/*
 * Checks how encode settings, a source path and the source's own tags become an encoder command.
 * The base command holds the location and the switches, and the file command adds the two paths
 * and the tags. Each command has two forms that must agree: a shown text with quotes, and an
 * argument list without them that is handed to the process. Most cases compare these forms with
 * literal expectations and need no files, using invented Windows or Linux paths with the separator
 * passed in. One test runs the real encoder and reads the tag back from its MP3.
 */
#include "CommandLine.h"
#include "EncoderProcess.h"
#include "WavWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vellomar;

namespace {

// A case's name as a test name: blanks become underscores.
const auto CaseName = [](const auto& info) {
    // GoogleTest takes only letters, digits and underscores in these names. Blanks are all that is
    // replaced, so a new case's name must not hold a dash, a dot or a quote.
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
};

// Only the location is set, so the expectations built on this also pin down the default values of
// the settings.
TEncodeSettings WindowsDefaults() {
    TEncodeSettings s;
    s.Location = "C:\\Lame\\lame.exe";
    return s;
}

// The separator is passed as a backslash, so the Windows paths are taken apart the same way on a
// Linux host.
std::string FileText(const TEncodeSettings& s, const std::string& wav = "C:\\Music\\Band - Song.wav") {
    return BuildFileCommand(BuildBaseCommand(s), wav, s, '\\').Text();
}

} // namespace

// The file name is split at " - ": "Band - Song" gives the artist "Band" and the title "Song". The
// MP3 goes beside the source, since no output folder is set.
TEST(CommandLine, AllDefaultsGiveTheShownLine) {
    EXPECT_EQ(FileText(WindowsDefaults()), "C:\\Lame\\lame.exe -h -m j -b 128 \"C:\\Music\\Band - Song.wav\" "
                                           "\"C:\\Music\\Band - Song.mp3\" --tt \"Song\" --ta \"Band\"");
}

// A case starts from default settings, edits them through change, and states the whole switch text
// it expects, leading blank included.
struct BaseCase {
    const char* name;
    std::function<void(TEncodeSettings&)> change;
    std::string base; // the text after the location
};

// Test lists name a case as its test name does ("inverted_flags_off"),
// rather than by a dump of its bytes.
void PrintCaseName(const char* name, std::ostream* os) {
    // This makes the same replacement as CaseName, so the printed value and the test name match.
    for (const char* letter = name; *letter; ++letter)
        *os << (*letter == ' ' ? '_' : *letter);
}

// GoogleTest finds this overload through the type's own namespace, so it has to stay in the same
// namespace as BaseCase.
void PrintTo(const BaseCase& c, std::ostream* os) {
    PrintCaseName(c.name, os);
}

class BaseCommand : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseCommand, AppendsEachSwitchInItsPlace) {
    TEncodeSettings s;
    // A one-letter location keeps the expected text down to "L" followed by the case's switches.
    s.Location = "L";
    GetParam().change(s);
    EXPECT_EQ(BuildBaseCommand(s).Text(), "L" + GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, BaseCommand,
    ::testing::Values(BaseCase{"defaults", [](TEncodeSettings&) {}, " -h -m j -b 128"},
                      BaseCase{"inverted flags off",
                               [](TEncodeSettings& s) {
                                   // These three are on by default and add nothing then; a switch
                                   // appears for each one turned off.
                                   s.PsychoAcoustics = s.Original = s.BlockTypeControl = false;
                               },
                               " -h -f -o -d -m j -b 128"},
                      BaseCase{"every switch",
                               [](TEncodeSettings& s) {
                                   // ImprovedQuality works the other way round from the other
                                   // three: turned off, it takes the default -h away instead of
                                   // adding a switch.
                                   s.ImprovedQuality = s.PsychoAcoustics = s.Original = s.BlockTypeControl =
                                       false;
                                   // These are off by default and add their switch when on. The
                                   // expected text fixes the order too, in which the inverted
                                   // switches stand between these.
                                   s.CRC = s.Copyright = s.ATHOnly = s.Voice = s.SwapBytes = s.Filters = true;
                                   s.ShortBlocks = s.Scalefac = s.SubBlock = s.BitReservoir = true;
                                   // Output and Bitrate are rows of a table, not values: row 0
                                   // gives the mode "m", and row 13 gives 320.
                                   s.Output = 0;
                                   s.Bitrate = 13;
                               },
                               " -f -p -o -c --athonly --voice -x -k --noshort -d -Y -Z --nores -m m -b 320"},
                      BaseCase{"vbr quality switch",
                               [](TEncodeSettings& s) {
                                   // Variable bitrate takes the place of the fixed one: "-b 128"
                                   // disappears and "-v" comes in. The method is left at its
                                   // default, which writes the quality after -V.
                                   s.VBR = true;
                                   s.VBRQuality = 5;
                               },
                               " -h -m j -v -V 5"},
                      BaseCase{"vbr min max",
                               [](TEncodeSettings& s) {
                                   s.VBR = true;
                                   s.VBRMethod = VBRMethodKind::MinMax;
                                   // Both limits are rows of the bitrate table: row 4 is 64 and
                                   // row 12 is 256. With this method -b carries the lower limit
                                   // and no -V is written.
                                   s.MinVBR = 4;
                                   s.MaxVBR = 12;
                               },
                               " -h -m j -v -b 64 -B 256"},
                      BaseCase{"vbr without a method",
                               [](TEncodeSettings& s) {
                                   s.VBR = true;
                                   // Without a method only the bare -v is left, with neither a
                                   // quality nor any bitrate.
                                   s.VBRMethod = VBRMethodKind::None;
                               },
                               " -h -m j -v"},
                      BaseCase{"no vbr tag follows the vbr switches",
                               [](TEncodeSettings& s) {
                                   // The tag switch depends on VBR: here -t ends the line, and the
                                   // next case sets NoVBRTag alone and gets nothing. Rows 0 and 13
                                   // are the ends used for the limits, 32 and 320.
                                   s.VBR = s.NoVBRTag = true;
                                   s.VBRMethod = VBRMethodKind::MinMax;
                                   s.MinVBR = 0;
                                   s.MaxVBR = 13;
                               },
                               " -h -m j -v -b 32 -B 320 -t"},
                      BaseCase{"no vbr tag without vbr adds nothing",
                               [](TEncodeSettings& s) { s.NoVBRTag = true; }, " -h -m j -b 128"},
                      BaseCase{"no selection leaves bare switches",
                               [](TEncodeSettings& s) {
                                   // -1 means that no row is selected. The switch is still written
                                   // with an empty value, which leaves two blanks after -m and one
                                   // at the end after -b.
                                   s.Output = -1;
                                   s.Bitrate = -1;
                               },
                               " -h -m  -b "}),
    CaseName);

TEST(CommandLine, TagsFollowTheirFlagsAndTexts) {
    TEncodeSettings s = WindowsDefaults();
    // With both flags off the title and artist come from the typed fields alone. The same settings
    // are edited further below, so each expectation builds on the steps before it.
    s.ID3TitleByFileName = s.ID3ArtistByFileName = false;
    const std::string paths = "C:\\Lame\\lame.exe -h -m j -b 128 \"C:\\Music\\Band - Song.wav\" "
                              "\"C:\\Music\\Band - Song.mp3\"";
    EXPECT_EQ(FileText(s), paths) << "both flags off, no texts, no genre";

    s.ID3Title = "T";
    s.ID3Artist = "A";
    s.ID3Album = "Al";
    s.ID3Year = "2000";
    s.ID3Comment = "C";
    // Row 0 is a real genre and must give --tg "0"; it must not be taken for an empty field.
    s.ID3Genre = 0;
    EXPECT_EQ(FileText(s), paths + " --tt \"T\" --ta \"A\" --tl \"Al\" --ty \"2000\" --tc \"C\" --tg \"0\"");

    // This row gives no genre at all, so --tg is left out while the other tags stay.
    s.ID3Genre = 147;
    EXPECT_EQ(FileText(s), paths + " --tt \"T\" --ta \"A\" --tl \"Al\" --ty \"2000\" --tc \"C\"");
    // The row is not always the number passed on: row 42 is written as 43.
    s.ID3Genre = 42;
    EXPECT_EQ(FileText(s), paths + " --tt \"T\" --ta \"A\" --tl \"Al\" --ty \"2000\" --tc \"C\" --tg \"43\"");

    // With the flag on the file name wins over the typed text, even when empty.
    s.ID3TitleByFileName = true;
    // In "Song - .wav" nothing follows the dash, so the title is empty, yet --tt is still written
    // and the typed "T" is not used. The artist's flag is still off, so the typed "A" stands and
    // not "Song".
    EXPECT_EQ(
        FileText(s, "C:\\Music\\Song - .wav"),
        "C:\\Lame\\lame.exe -h -m j -b 128 \"C:\\Music\\Song - .wav\" \"C:\\Music\\Song - .mp3\" --tt \"\" "
        "--ta \"A\" --tl \"Al\" --ty \"2000\" --tc \"C\" --tg \"43\"");
}

TEST(CommandLine, OutputFolderAndBlanksInTheLocation) {
    TEncodeSettings s;
    // The shown text puts the location in as it is, without quotes, even with a blank in it; the
    // two paths are quoted.
    s.Location = "C:\\Program Files\\Lame\\lame.exe";
    // The output folder replaces the whole folder of the source, and only the file name is carried
    // over.
    s.MP3Dir = "D:\\Out";
    EXPECT_EQ(FileText(s), "C:\\Program Files\\Lame\\lame.exe -h -m j -b 128 \"C:\\Music\\Band - Song.wav\" "
                           "\"D:\\Out\\Band - Song.mp3\" --tt \"Song\" --ta \"Band\"");
}

TEST(CommandArguments, AllDefaultsGiveOneArgumentPerPiece) {
    TEncodeSettings s;
    // The blank in the location must not split it: it stays the first argument. A switch and its
    // value are two arguments, and no quote characters are added.
    s.Location = "/opt/my lame/lame";
    const auto command = BuildFileCommand(BuildBaseCommand(s), "/music/Band - Song.wav", s, '/');
    const std::vector<std::string> expected = {
        "/opt/my lame/lame",      "-h",   "-m",   "j",    "-b",  "128", "/music/Band - Song.wav",
        "/music/Band - Song.mp3", "--tt", "Song", "--ta", "Band"};
    EXPECT_EQ(command.Arguments(), expected);
}

TEST(CommandArguments, TypedTextCannotAddOrChangeArguments) {
    TEncodeSettings s;
    s.Location = "/usr/bin/lame";
    // With the flags off the typed texts are used, not the odd file name, which would also split
    // at its dash.
    s.ID3TitleByFileName = s.ID3ArtistByFileName = false;
    // The title closes a quote and brings a switch of its own, the artist starts with a dash, and
    // the comment holds shell characters. Each has to come out as one unchanged argument after its
    // own switch.
    s.ID3Title = "a\" --tb \"x";
    s.ID3Artist = "-V 0";
    s.ID3Comment = "semi; $(rm -rf /) `x`";
    // The path holds both kinds of quote and a blank. It is passed on as it is, and the output
    // differs from it only in the extension.
    const std::string wav = "/music/it's \"odd\" - name.wav";
    const auto command = BuildFileCommand(BuildBaseCommand(s), wav, s, '/');
    const std::vector<std::string> expected = {"/usr/bin/lame",
                                               "-h",
                                               "-m",
                                               "j",
                                               "-b",
                                               "128",
                                               wav,
                                               "/music/it's \"odd\" - name.mp3",
                                               "--tt",
                                               "a\" --tb \"x",
                                               "--ta",
                                               "-V 0",
                                               "--tc",
                                               "semi; $(rm -rf /) `x`"};
    EXPECT_EQ(command.Arguments(), expected);
    // The shown text holds the typed text as it is, between quote characters.
    EXPECT_NE(command.Text().find(" --tt \"a\" --tb \"x\""), std::string::npos);
}

TEST(CommandArguments, EmptyTableValuesAddNoArgument) {
    TEncodeSettings s;
    s.Location = "lame";
    // An unselected row gives an empty value here too. The argument list leaves such a value out,
    // so -v follows -m directly, while the text keeps the blank where the value would stand.
    s.Output = -1;
    s.VBR = true;
    s.VBRQuality = -1;
    EXPECT_EQ(BuildBaseCommand(s).Arguments(), (std::vector<std::string>{"lame", "-h", "-m", "-v", "-V"}));
    EXPECT_EQ(BuildBaseCommand(s).Text(), "lame -h -m  -v -V ");
}

TEST(EncoderIdentity, LowerCasedCopyMustNameTheEncoder) {
    // Capitals make no difference and neither does the .EXE ending, but an empty location, another
    // program and the shortened "lam" are refused.
    const struct {
        const char* location;
        bool accepted;
    } cases[] = {{"/usr/bin/lame", true},    {"/opt/LAME/bin/Lame", true}, {"", false},
                 {"/usr/bin/ffmpeg", false}, {"/usr/bin/lam", false},      {"C:\\Tools\\LAME.EXE", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsEncoderLocation(c.location), c.accepted) << c.location;
    // Only ASCII letters are lowered. The last two bytes are "Ä" in UTF-8 and must stay, because
    // changing single bytes of it would spoil the character.
    EXPECT_EQ(LowerCaseAscii("C:\\Tools\\LAME.EXE \xC3\x84"), "c:\\tools\\lame.exe \xC3\x84");
}

TEST(CommandArguments, RealEncoderTakesTheBuiltArgumentsAsTyped) {
    // Without the encoder at this path the test fails; it is not skipped.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/lame"))
        << "the real encoder is installed by the test command";
    // The process id keeps runs that overlap apart. The folder is removed by the last line, so a
    // failed ASSERT before it leaves the folder behind for a look.
    const auto dir = std::filesystem::temp_directory_path() / ("vellomar-cmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string wav = (dir / "Band - Song.wav").string();
    ASSERT_TRUE(vellomar::testing::WriteToneWav(wav, 0.3));

    TEncodeSettings s;
    s.Location = "/usr/bin/lame";
    // Only the title's flag is turned off. The artist still comes from the file name, which the
    // check for "Band" below relies on.
    s.ID3TitleByFileName = false;
    s.ID3Title = "a\" --tb \"x";
    // These are real paths on this machine, so the separator is left at its default.
    const auto command = BuildFileCommand(BuildBaseCommand(s), wav, s);
    // The argument list goes to the process, not the shown text, whose quotes the title would
    // upset.
    const EncoderOutcome outcome = RunEncoderProcess(command.Arguments());
    EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError;

    const auto mp3 = dir / "Band - Song.mp3";
    ASSERT_TRUE(std::filesystem::exists(mp3));
    // The ID3 version 1 tag at the end holds the typed title whole, quote characters included.
    std::ifstream file(mp3, std::ios::binary);
    // An ID3v1 tag is the last 128 bytes of the file: "TAG", then 30 bytes of title and 30 of
    // artist. Those first 63 bytes are all that is read.
    file.seekg(-128, std::ios::end);
    char tag[63] = {};
    file.read(tag, 63);
    EXPECT_EQ(std::string(tag, 3), "TAG");
    // The string ends at the first zero byte. The title has 10 characters, so the padding of its
    // 30-byte field ends it; a title filling the field would run on into the artist.
    EXPECT_EQ(std::string(tag + 3), "a\" --tb \"x");
    // The artist starts at 33, after 3 bytes of mark and 30 of title.
    EXPECT_EQ(std::string(tag + 33, 4), "Band");
    std::filesystem::remove_all(dir);
}

namespace {

// Tags as a FLAC or an Ogg file would carry them.
SourceTags FullSourceTags() {
    // Every text field differs from what the file name or a typed field would give, so the
    // expected line shows which source won. The track total is left unset, which makes the track a
    // plain "7".
    SourceTags tags;
    tags.Title = "Src Title";
    tags.Artist = "Src Artist";
    tags.Album = "Src Album";
    tags.Year = "1999";
    tags.Comment = "Src Comment";
    tags.Genre = "Jazz";
    tags.Track = 7;
    return tags;
}

// A case may change the settings and the source's tags. The path has a default whose name holds
// both an artist and a title, and a case replaces it only when the name matters.
struct TagCase {
    const char* name;
    std::function<void(TEncodeSettings&, SourceTags&)> change;
    std::string tags; // the text after the quoted output path
    std::string wav = "C:\\Music\\Band - Song.flac";
};

void PrintTo(const TagCase& c, std::ostream* os) {
    PrintCaseName(c.name, os);
}

class SourceTagCommand : public ::testing::TestWithParam<TagCase> {};

} // namespace

// Typed field and "by filename" box first, then the source's tag, else none.
TEST_P(SourceTagCommand, FillsOnlyWhatTheUserLeftOpen) {
    TEncodeSettings s = WindowsDefaults();
    // The flags start off, so a case has to turn on the file name boxes it wants to test.
    s.ID3TitleByFileName = s.ID3ArtistByFileName = false;
    SourceTags tags = FullSourceTags();
    GetParam().change(s, tags);
    const std::string& wav = GetParam().wav;
    // The expected output path comes from OutputPathFor, so these cases test the tags and not the
    // path rules.
    EXPECT_EQ(BuildFileCommand(BuildBaseCommand(s), wav, s, tags, '\\').Text(),
              "C:\\Lame\\lame.exe -h -m j -b 128 \"" + wav + "\" \"" + OutputPathFor(wav, "", '\\') + "\"" +
                  GetParam().tags);
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, SourceTagCommand,
    ::testing::Values(
        TagCase{
            "source fills every empty field", [](TEncodeSettings&, SourceTags&) {},
            " --tt \"Src Title\" --ta \"Src Artist\" --tl \"Src Album\" --ty \"1999\" --tc \"Src Comment\""
            " --tg \"8\" --tn \"7\""},
        TagCase{"typed fields win",
                [](TEncodeSettings& s, SourceTags&) {
                    // Each typed field displaces the source's tag. No typed track is set here, so
                    // the source's 7 still goes out, and genre row 0 counts as a choice.
                    s.ID3Title = "T";
                    s.ID3Artist = "A";
                    s.ID3Album = "Al";
                    s.ID3Year = "2000";
                    s.ID3Comment = "C";
                    s.ID3Genre = 0;
                },
                " --tt \"T\" --ta \"A\" --tl \"Al\" --ty \"2000\" --tc \"C\" --tg \"0\" --tn \"7\""},
        // With a box on its field is disabled: the source's tag comes before the file name.
        TagCase{
            "source wins over the file name and a disabled field",
            [](TEncodeSettings& s, SourceTags&) {
                // The typed title "T" is passed over because its box is on, and the source's title
                // then comes before "Song" from the file name.
                s.ID3TitleByFileName = s.ID3ArtistByFileName = true;
                s.ID3Title = "T";
            },
            " --tt \"Src Title\" --ta \"Src Artist\" --tl \"Src Album\" --ty \"1999\" --tc \"Src Comment\""
            " --tg \"8\" --tn \"7\""},
        TagCase{"file name fills what the source lacks",
                [](TEncodeSettings& s, SourceTags& t) {
                    // Only the title is missing, so only it falls back to the file name, giving
                    // "Song"; the artist still comes from the source. Each field is decided by
                    // itself.
                    s.ID3TitleByFileName = s.ID3ArtistByFileName = true;
                    t.Title.clear();
                },
                " --tt \"Song\" --ta \"Src Artist\" --tl \"Src Album\" --ty \"1999\" --tc \"Src Comment\""
                " --tg \"8\" --tn \"7\""},
        TagCase{"no genre row lets the source genre in",
                [](TEncodeSettings& s, SourceTags& t) {
                    // With no row chosen the source's genre is looked up in the table. "acoustic"
                    // is found in lower case, as "Jazz" is with its capital, and goes out as the
                    // number 99.
                    s.ID3Genre = kNoGenreRow;
                    t = SourceTags{};
                    t.Genre = "acoustic";
                },
                " --tg \"99\""},
        TagCase{"genre outside the table goes as text",
                [](TEncodeSettings&, SourceTags& t) {
                    // The tags are emptied first, so the genre is the only switch expected. Its
                    // text is no entry of the table and is passed on unchanged.
                    t = SourceTags{};
                    t.Genre = "Darkwave Folk";
                },
                " --tg \"Darkwave Folk\""},
        TagCase{"nothing anywhere", [](TEncodeSettings&, SourceTags& t) { t = SourceTags{}; }, ""},
        TagCase{"several artists and genres go as they were joined",
                [](TEncodeSettings& s, SourceTags& t) {
                    // The joined text is looked up as a whole and not taken apart at the slash, so
                    // "Rock/Pop" goes as text and not as a number.
                    s.ID3Genre = kNoGenreRow;
                    t = SourceTags{};
                    t.Artist = "Sigur R\xC3\xB3s/Amiina";
                    t.Genre = "Rock/Pop";
                },
                " --ta \"Sigur R\xC3\xB3s/Amiina\" --tg \"Rock/Pop\""},
        TagCase{"track with its total",
                [](TEncodeSettings&, SourceTags& t) {
                    t = SourceTags{};
                    t.Track = 3;
                    // A known total is joined to the track with a slash; without one, as in the
                    // cases above, the number stands alone.
                    t.TrackTotal = 12;
                },
                " --tn \"3/12\""},
        TagCase{"a total without a track goes nowhere",
                [](TEncodeSettings&, SourceTags& t) {
                    t = SourceTags{};
                    // The total is only ever an addition to a track number, so by itself it adds
                    // no switch.
                    t.TrackTotal = 12;
                },
                ""},
        // A name without " - " holds no title or artist: the source's stand in.
        TagCase{
            "name without a dash takes the source title and artist",
            [](TEncodeSettings& s, SourceTags&) { s.ID3TitleByFileName = s.ID3ArtistByFileName = true; },
            " --tt \"Src Title\" --ta \"Src Artist\" --tl \"Src Album\" --ty \"1999\" --tc \"Src Comment\""
            " --tg \"8\" --tn \"7\"",
            "C:\\Music\\Front_Center.flac"},
        TagCase{"name without a dash and a source without tags give the base name",
                [](TEncodeSettings& s, SourceTags& t) {
                    // With no tags to stand in, the whole base name becomes the title and the
                    // artist is written empty. The " - " in the folder "A - B" is not split,
                    // because only the file name counts.
                    s.ID3TitleByFileName = s.ID3ArtistByFileName = true;
                    t = SourceTags{};
                },
                " --tt \"Front_Center\" --ta \"\"", "C:\\A - B\\Front_Center.flac"},
        TagCase{"a typed title still wins over the source",
                [](TEncodeSettings& s, SourceTags&) {
                    // The title's box stays off, so the typed "T" counts. The artist's box is on,
                    // but this name has no dash, so the source's artist is used.
                    s.ID3ArtistByFileName = true;
                    s.ID3Title = "T";
                    s.ID3Album = "Al";
                },
                " --tt \"T\" --ta \"Src Artist\" --tl \"Al\" --ty \"1999\" --tc \"Src Comment\" --tg \"8\""
                " --tn \"7\"",
                "C:\\Music\\Front_Center.flac"}),
    CaseName);

TEST(CommandLine, EmptySourceTagsChangeNothing) {
    TEncodeSettings s = WindowsDefaults();
    s.ID3Comment = "C";
    s.ID3Genre = 5;
    // The call with empty source tags must match the one without tags in both forms, with the file
    // name boxes on and off.
    for (const bool byFileName : {true, false}) {
        s.ID3TitleByFileName = s.ID3ArtistByFileName = byFileName;
        const auto base = BuildBaseCommand(s);
        const auto withTags = BuildFileCommand(base, "C:\\Music\\Band - Song.aiff", s, SourceTags{}, '\\');
        const auto without = BuildFileCommand(base, "C:\\Music\\Band - Song.aiff", s, '\\');
        EXPECT_EQ(withTags.Text(), without.Text());
        EXPECT_EQ(withTags.Arguments(), without.Arguments());
    }
}

TEST(CommandArguments, SourceTagsAreOneArgumentEach) {
    TEncodeSettings s;
    s.Location = "/usr/bin/lame";
    s.ID3TitleByFileName = s.ID3ArtistByFileName = false;
    SourceTags tags;
    // A title that looks like a switch and a genre with a blank each stay one argument. The artist
    // is empty everywhere, so --ta is missing.
    tags.Title = "--tt \"x\"";
    tags.Genre = "Dark Folk";
    tags.Track = 12;
    const auto command = BuildFileCommand(BuildBaseCommand(s), "/m/x.opus", s, tags, '/');
    const std::vector<std::string> expected = {"/usr/bin/lame", "-h",        "-m",       "j",    "-b",
                                               "128",           "/m/x.opus", "/m/x.mp3", "--tt", "--tt \"x\"",
                                               "--tg",          "Dark Folk", "--tn",     "12"};
    EXPECT_EQ(command.Arguments(), expected);
}

// Where a queued source's MP3 goes and what the MP3 list shows for it: the
// structure is kept only for a file added through a folder, with the setting
// on and an output folder set.
TEST(CommandLine, FolderStructureDecidesTheOutputPathAndTheListName) {
    // The second member is the folder the file was added through; left empty, it marks a file
    // added by itself. Both have the same path, so only this member can make the results differ.
    const QueuedSource throughFolder{"C:\\Music\\A\\B\\Band - Song.wav", "C:\\Music\\A"};
    const QueuedSource byItself{"C:\\Music\\A\\B\\Band - Song.wav", ""};
    // In the kept case the added folder's own name is part of the result: "C:\Music\A" gives
    // "D:\Out\A\B". In the others the MP3 lands directly in the output folder or beside the
    // source, and the list shows the source's path with the new extension.
    const struct {
        const char* name;
        bool keep;
        const char* mp3Dir;
        QueuedSource source;
        const char* mp3Path;
        const char* listName;
    } cases[] = {
        {"kept", true, "D:\\Out", throughFolder, "D:\\Out\\A\\B\\Band - Song.mp3",
         "D:\\Out\\A\\B\\Band - Song.mp3"},
        {"setting off", false, "D:\\Out", throughFolder, "D:\\Out\\Band - Song.mp3",
         "C:\\Music\\A\\B\\Band - Song.mp3"},
        {"added by itself", true, "D:\\Out", byItself, "D:\\Out\\Band - Song.mp3",
         "C:\\Music\\A\\B\\Band - Song.mp3"},
        {"no output folder", true, "", throughFolder, "C:\\Music\\A\\B\\Band - Song.mp3",
         "C:\\Music\\A\\B\\Band - Song.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEncodeSettings s = WindowsDefaults();
        s.KeepFolderStructure = c.keep;
        s.MP3Dir = c.mp3Dir;
        EXPECT_EQ(Mp3PathOf(c.source, s, '\\'), c.mp3Path);
        EXPECT_EQ(ListNameOf(c.source, s, '\\'), c.listName);
        // The command works out its output path by itself, so it is compared with the same
        // expectation as Mp3PathOf; the two must not drift apart.
        const EncoderCommand command = BuildFileCommand(BuildBaseCommand(s), c.source, s, SourceTags{}, '\\');
        const std::vector<std::string>& arguments = command.Arguments();
        ASSERT_GE(arguments.size(), 2u);
        // The output path is the argument right after the source. Both positions are checked
        // before they are read, as reading past the end would be undefined.
        const auto source = std::find(arguments.begin(), arguments.end(), c.source.Path);
        ASSERT_NE(source, arguments.end());
        ASSERT_NE(source + 1, arguments.end());
        EXPECT_EQ(*(source + 1), c.mp3Path);
        // Tags still come from the file name alone.
        EXPECT_NE(command.Text().find("--tt \"Song\" --ta \"Band\""), std::string::npos) << command.Text();
    }
}
