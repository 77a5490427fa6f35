/*
 * Pins down how a TEncodeSettings record becomes INI text and how such text becomes a record
 * again. Round-trip tests store a record into an IniDocument, parse its text anew and load that,
 * so a value has to survive as text and not just in memory. Other tests feed hand-written text to
 * the load, or store over an existing document to see which lines are kept. Each test builds its
 * own documents in memory; the disk is looked at only where the path of the settings file is
 * checked.
 */
#include "ChangedSettings.h"
#include "QualityPresets.h"
#include "SettingsFile.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace vellomar {
using vellomar::testing::ChangedSettings;

namespace {

// Parses the text and loads it in one step. What is passed as current matters where the load keeps
// a value instead of reading it, as it does for a title or artist taken from the file name.
TEncodeSettings Load(const std::string& text, const TEncodeSettings& current = {}) {
    return LoadSettingsRecord(IniDocument::Parse(text), current);
}

TEST(SettingsMapping, EmptyDocumentGivesEveryDefault) {
    EXPECT_EQ(Load(""), TEncodeSettings{});
}

TEST(SettingsMapping, StoreThenLoadGivesTheRecordBack) {
    // The default record alone would prove little, because an empty document loads as the defaults
    // too. The changed record makes a key that is never written or never read show up.
    const TEncodeSettings records[] = {TEncodeSettings{}, ChangedSettings()};
    for (const TEncodeSettings& record : records) {
        IniDocument document;
        StoreSettingsRecord(document, record);
        EXPECT_TRUE(document.RefusedWrites().empty());
        EXPECT_EQ(LoadSettingsRecord(IniDocument::Parse(document.Text()), {}), record);
    }
}

TEST(SettingsMapping, SavedFileHasEveryKeyInOrder) {
    IniDocument document;
    TEncodeSettings s;
    // The title text is written only with this flag off. The artist flag stays on, so the expected
    // text has "Title=Intro" but no "Artist=" line before "Album=".
    s.ID3TitleByFileName = false;
    s.ID3Title = "Intro";
    StoreSettingsRecord(document, s);
    // Comparing the whole text fixes the order of sections and keys, the blank line between
    // sections and the plain "\n" of a new document. A key added to the store has to be added here
    // at its place. "Xing VBR Tag=1" is the record's NoVBRTag turned round.
    EXPECT_EQ(document.Text(), "[Primary Settings]\n"
                               "Bitrate=8\n"
                               "Output=2\n"
                               "Location of LAME.EXE=\n"
                               "Output Directory of MP3s=\n"
                               "Input Directory of WAVs=\n"
                               "Show LAME Window=0\n"
                               "Encodes At Once=1\n"
                               "Keep Folder Structure=0\n"
                               "Skip Encoded=0\n"
                                 "Output Pattern=\n"
                               "Quality Preset=Default\n"
                               "\n"
                               "[Secondary Settings]\n"
                               "Improved Quality=1\n"
                               "Psycho Acoustics=1\n"
                               "CRC Error Protection=0\n"
                               "Original MP3 File=1\n"
                               "Copyright=0\n"
                               "Delete WAV File=0\n"
                               "ATH Only=0\n"
                               "Voice Encoding Mode=0\n"
                               "Swap Bytes In WAV File=0\n"
                               "Disable All Filters=0\n"
                               "Disable Short Blocks=0\n"
                               "Block Type Control=1\n"
                               "Disable Bit Reservoir=0\n"
                               "\n"
                               "[Experimental Settings]\n"
                               "scalefac_select=0\n"
                               "subblock_gain=0\n"
                               "\n"
                               "[VBR Settings]\n"
                               "VBR=0\n"
                               "Method=0\n"
                               "VBR Quality=5\n"
                               "Min Bitrate=8\n"
                               "Max Bitrate=8\n"
                               "Xing VBR Tag=1\n"
                               "\n"
                               "[ID3 Tag Settings]\n"
                               "Title by Filename=0\n"
                               "Title=Intro\n"
                               "Artist by Filename=1\n"
                               "Album=\n"
                               "Year=\n"
                               "Comment=\n"
                               "Genre=-1\n");
}

// A second save of the same record must not touch the file, whatever the
// file looked like before the first: hand-written blanks around "=", values
// emptied, keys added.
TEST(SettingsMapping, SavingTwiceWithoutAChangeKeepsTheFile) {
    // The title flag is off in this record, so its empty title must replace the "Title = Intro" of
    // the second file; a skipped empty value would load back as "Intro".
    TEncodeSettings emptied = ChangedSettings();
    emptied.ID3Album.clear();
    emptied.ID3Title.clear();
    emptied.MP3Dir.clear();
    const std::string files[] = {
        "",
        "[Primary Settings]\r\nOutput Directory of MP3s = /out\r\n[ID3 Tag Settings]\r\nAlbum = Live\r\n"
        "Title = Intro\r\n",
        "[ID3 Tag Settings]\nAlbum =\t\nComment= x \n; Album = old\n",
    };
    for (const TEncodeSettings& record : {TEncodeSettings{}, ChangedSettings(), emptied}) {
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            IniDocument first = IniDocument::Parse(file);
            StoreSettingsRecord(first, record);
            // Starts from the text the first save produced, as a later run of the program would.
            IniDocument second = IniDocument::Parse(first.Text());
            StoreSettingsRecord(second, record);
            EXPECT_EQ(second.Text(), first.Text());
            // Equal texts alone would also pass if the store wrote nothing, so the values are
            // checked as well. For the default record this also shows that a leftover "Title =
            // Intro" is not loaded while the title comes from the file name.
            EXPECT_EQ(LoadSettingsRecord(second, {}), record);
        }
    }
}

TEST(SettingsMapping, StoredRows) {
    const struct {
        int row;
        // Row 147 is the last one accepted, and 148, one past it, is stored as "-1". No genre is
        // written out as "-1" too, unlike the lists in the next test, whose keys are left alone.
        const char* stored;
    } genres[] = {{0, "0"}, {-1, "-1"}, {147, "147"}, {148, "-1"}};
    for (const auto& c : genres) {
        SCOPED_TRACE(c.row);
        IniDocument document;
        TEncodeSettings s;
        s.ID3Genre = c.row;
        StoreSettingsRecord(document, s);
        EXPECT_EQ(document.Read("ID3 Tag Settings", "Genre"), c.stored);
    }
}

TEST(SettingsMapping, ListsWithoutSelectionLeaveTheirKeys) {
    const std::string before = "[Primary Settings]\r\nBitrate=abc\r\nOutput=3\r\n"
                               "[VBR Settings]\r\nVBR Quality=7\r\nMin Bitrate=1\r\nMax Bitrate=20\r\n";
    IniDocument document = IniDocument::Parse(before);
    TEncodeSettings s;
    // With -1 in these fields the store skips their keys, so even a word ("abc") or a row past the
    // end ("20") stays as it was.
    s.Bitrate = s.Output = s.VBRQuality = s.MinVBR = s.MaxVBR = -1;
    StoreSettingsRecord(document, s);
    EXPECT_EQ(document.Read("Primary Settings", "Bitrate"), "abc");
    EXPECT_EQ(document.Read("Primary Settings", "Output"), "3");
    EXPECT_EQ(document.Read("VBR Settings", "VBR Quality"), "7");
    EXPECT_EQ(document.Read("VBR Settings", "Min Bitrate"), "1");
    EXPECT_EQ(document.Read("VBR Settings", "Max Bitrate"), "20");
    // Only the start is compared, since the store adds the other keys of the section after these
    // lines.
    EXPECT_TRUE(document.Text().starts_with("[Primary Settings]\r\nBitrate=abc\r\nOutput=3\r\n"));
}

TEST(SettingsMapping, StoredValuesAreRead) {
    // Two kinds of bad value end differently. Text that is no number gives the field's default, so
    // "abc" loads as bitrate row 8, while a number outside the list gives -1, so 20 loads as no
    // selection. The last rows are 13 for the bitrates, 3 for the output, 9 for the quality and
    // 147 for the genre. Hex is read with either prefix: "0x0A" is 10 and "$D" is 13.
    const struct {
        const char* name;
        std::string text;
        int bitrate, output, quality, minVBR, maxVBR, genre;
    } cases[] = {
        {"hex row", "[Primary Settings]\nBitrate=0x0A\n", 10, 2, 5, 8, 8, -1},
        {"word gives default", "[Primary Settings]\nBitrate=abc\nOutput=x\n", 8, 2, 5, 8, 8, -1},
        {"rows past the end",
         "[Primary Settings]\nBitrate=20\nOutput=4\n[VBR Settings]\nVBR Quality=10\n"
         "Min Bitrate=14\nMax Bitrate=-2\n[ID3 Tag Settings]\nGenre=148\n",
         -1, -1, -1, -1, -1, -1},
        {"last rows",
         "[Primary Settings]\nBitrate=13\nOutput=3\n[VBR Settings]\nVBR Quality=9\n"
         "Min Bitrate=$D\nMax Bitrate=0\n[ID3 Tag Settings]\nGenre=147\n",
         13, 3, 9, 13, 0, 147},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TEncodeSettings s = Load(c.text);
        EXPECT_EQ(s.Bitrate, c.bitrate);
        EXPECT_EQ(s.Output, c.output);
        EXPECT_EQ(s.VBRQuality, c.quality);
        EXPECT_EQ(s.MinVBR, c.minVBR);
        EXPECT_EQ(s.MaxVBR, c.maxVBR);
        EXPECT_EQ(s.ID3Genre, c.genre);
    }
}

TEST(SettingsMapping, EncodesAtOnceReadsAsTheNearestAllowedValue) {
    // The upper limit depends on the machine, so the expected values are built from it. With a
    // limit of 1, even "0x2" must load as 1.
    const int most = MaxEncodesAtOnce();
    const struct {
        const char* stored;
        // Here a number out of range is moved to the nearest limit instead of becoming -1: "0" and
        // "-3" give 1, and "99" gives the maximum. "2x" gives the default 1 and not 2, because
        // trailing characters spoil the whole value.
        int expected;
    } cases[] = {
        {nullptr, 1}, {"1", 1},      {"0", 1},
        {"-3", 1},    {"abc", 1},    {"2x", 1},
        {"99", most}, {"$10", most}, {"0x2", std::min(2, most)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // The missing case still has its section with another key in it, so it is the key that is
        // absent and not the section. The null check must come first, as a std::string can't be
        // built from a null pointer.
        const std::string text = c.stored
                                     ? std::string("[Primary Settings]\nEncodes At Once=") + c.stored + "\n"
                                     : std::string("[Primary Settings]\nBitrate=3\n");
        EXPECT_EQ(Load(text).EncodesAtOnce, c.expected);
    }
}

TEST(SettingsMapping, MethodAndVBRTag) {
    EXPECT_EQ(Load("[VBR Settings]\nMethod=1\n").VBRMethod, VBRMethodKind::MinMax);
    EXPECT_EQ(Load("[VBR Settings]\nMethod=0\n").VBRMethod, VBRMethodKind::QualitySwitch);
    EXPECT_TRUE(Load("[VBR Settings]\nXing VBR Tag=0\n").NoVBRTag);
    EXPECT_FALSE(Load("[VBR Settings]\nXing VBR Tag=1\n").NoVBRTag);

    // Neither radio button checked is saved as Min/Max.
    IniDocument document;
    TEncodeSettings s;
    // This value does not survive a round trip: the "1" it is stored as loads as MinMax, as the
    // first check above shows.
    s.VBRMethod = VBRMethodKind::None;
    StoreSettingsRecord(document, s);
    EXPECT_EQ(document.Read("VBR Settings", "Method"), "1");
}

TEST(SettingsMapping, TitleAndArtistFollowTheirFlags) {
    TEncodeSettings current;
    current.ID3Title = "typed title";
    current.ID3Artist = "typed artist";

    // The odd capitals in the key names are deliberate: keys are found whatever their case. With
    // the flags at 0 the stored texts replace the typed ones.
    const TEncodeSettings off = Load("[ID3 Tag Settings]\nTitle By Filename=0\nTitle=Intro\n"
                                     "ARTIST BY FILENAME=0\nArtist=Band\n",
                                     current);
    EXPECT_FALSE(off.ID3TitleByFileName);
    EXPECT_EQ(off.ID3Title, "Intro");
    EXPECT_FALSE(off.ID3ArtistByFileName);
    EXPECT_EQ(off.ID3Artist, "Band");

    // With the flags at 1 the stored texts are passed over and those of the current record stay.
    const TEncodeSettings on = Load("[ID3 Tag Settings]\nTitle by Filename=1\nTitle=Intro\n"
                                    "Artist by Filename=1\nArtist=Band\n",
                                    current);
    EXPECT_TRUE(on.ID3TitleByFileName);
    EXPECT_EQ(on.ID3Title, "typed title");
    EXPECT_TRUE(on.ID3ArtistByFileName);
    EXPECT_EQ(on.ID3Artist, "typed artist");

    // With the flag on, the stored text is not written over.
    IniDocument document = IniDocument::Parse("[ID3 Tag Settings]\nTitle=Intro\n");
    // Both flags are on by default, so "other" must not reach the document.
    TEncodeSettings s;
    s.ID3Title = "other";
    StoreSettingsRecord(document, s);
    EXPECT_EQ(document.Read("ID3 Tag Settings", "Title"), "Intro");
    // No value at all, as opposed to an empty one: the store must not create the key either.
    EXPECT_EQ(document.Read("ID3 Tag Settings", "Artist"), std::nullopt);
}

TEST(SettingsMapping, SavingAWindowsFileKeepsItsForeignLines) {
    const std::string before = "; written by hand\r\n"
                               "[Primary Settings]\r\n"
                               "bitrate = 7\r\n"
                               "Unknown Key=keep\r\n"
                               "\r\n"
                               "[Other Program]\r\n"
                               "Setting=1\r\n";
    IniDocument document = IniDocument::Parse(before);
    // The store changes "bitrate = 7" in place, keeping the key's spelling and the blanks around
    // "=". Missing keys go after the last line of their section, here after "Unknown Key=keep",
    // and missing sections go after the last one in the file.
    StoreSettingsRecord(document, ChangedSettings());
    const std::string after = document.Text();
    EXPECT_TRUE(
        after.starts_with("; written by hand\r\n[Primary Settings]\r\nbitrate = 3\r\nUnknown Key=keep\r\n"
                          "Output=0\r\n"));
    EXPECT_NE(after.find("\r\n\r\n[Other Program]\r\nSetting=1\r\n\r\n[Secondary Settings]\r\n"),
              std::string::npos);
    // Added lines must take over the file's "\r\n". The increment steps past the line end just
    // found, or the search would stop at it forever. Reading the character before it is valid
    // because the text starts with ";", so no line end is at 0.
    for (std::size_t i = 0; (i = after.find('\n', i)) != std::string::npos; ++i)
        ASSERT_EQ(after[i - 1], '\r') << "bare line end at " << i;
    EXPECT_EQ(LoadSettingsRecord(IniDocument::Parse(after), {}), ChangedSettings());
}

// The preset is saved by its first word beside the keys it sets. A file
// that names a preset but lacks a key it sets (written by hand, or by a
// later version that saves fewer keys) gets the preset's value for it; a key
// that is there wins. A file without the key names the preset its keys give.
TEST(SettingsMapping, TheQualityPresetIsSavedByNameAndFillsTheKeysItSets) {
    TEncodeSettings standard;
    ApplyQualityPreset(standard, 2);
    // The record is compared as a whole after loading, so it needs the preset's row as well as the
    // fields the preset sets.
    standard.QualityPreset = 2;
    IniDocument saved;
    StoreSettingsRecord(saved, standard);
    EXPECT_EQ(saved.Read("Primary Settings", "Quality Preset"), "Standard");
    EXPECT_EQ(saved.Read("VBR Settings", "VBR"), "1");
    EXPECT_EQ(saved.Read("VBR Settings", "VBR Quality"), "2");
    EXPECT_EQ(LoadSettingsRecord(IniDocument::Parse(saved.Text()), {}), standard);

    // The name is matched whatever its case. The missing quality key gets the preset's 0 and not
    // the usual default of 5.
    const TEncodeSettings onlyPreset = Load("[Primary Settings]\nQuality Preset=high\n");
    EXPECT_EQ(onlyPreset.QualityPreset, 3);
    EXPECT_TRUE(onlyPreset.VBR);
    EXPECT_EQ(onlyPreset.VBRMethod, VBRMethodKind::QualitySwitch);
    EXPECT_EQ(onlyPreset.VBRQuality, 0);
    // "Highest" must not be taken for "High", which it begins with: it is a preset of its own,
    // with bitrate row 13.
    EXPECT_EQ(Load("[Primary Settings]\nQuality Preset=Highest\n").Bitrate, 13);

    const TEncodeSettings keyWins =
        Load("[Primary Settings]\nQuality Preset=High\n[VBR Settings]\nVBR Quality=4\n");
    EXPECT_EQ(keyWins.VBRQuality, 4);
    EXPECT_EQ(keyWins.QualityPreset, 3); // as stored; the window shows what the keys give
    EXPECT_EQ(MatchingQualityPreset(keyWins), kCustomPreset);

    // Without a preset key the row is worked out from the loaded fields: VBR at quality 2 is row
    // 2, and bitrate row 13 without VBR is row 4. Bitrate row 3 fits no preset and gives the
    // custom row.
    EXPECT_EQ(Load("[VBR Settings]\nVBR=1\nVBR Quality=2\n").QualityPreset, 2);
    EXPECT_EQ(Load("[Primary Settings]\nBitrate=13\n").QualityPreset, 4);
    EXPECT_EQ(Load("[Primary Settings]\nBitrate=3\n").QualityPreset, kCustomPreset);
    EXPECT_EQ(Load("[Primary Settings]\nQuality Preset=Custom\n").QualityPreset, kCustomPreset);
    // An unknown name counts as no name. It fills in nothing, so VBR stays off, and the row 4
    // comes from the bitrate.
    const TEncodeSettings unknown = Load("[Primary Settings]\nQuality Preset=Turbo\nBitrate=13\n");
    EXPECT_EQ(unknown.QualityPreset, 4);
    EXPECT_FALSE(unknown.VBR);
}

TEST(SettingsMapping, FilePathIsBesideTheExecutable) {
    const SettingsFiles files = SettingsFilePaths();
    EXPECT_EQ(files.Save, files.Load) << "a test build is no system folder";
    const auto path = files.Load;
    EXPECT_EQ(path.filename(), "SETTINGS.INI");
#ifdef _WIN32
    // Finding the test program itself in the same folder proves the place without knowing the
    // build path. Its name is spelled out in both branches, so renaming the program means changing
    // both.
    EXPECT_TRUE(std::filesystem::exists(path.parent_path() / "test_settings.exe"));
#else
    EXPECT_TRUE(std::filesystem::exists(path.parent_path() / "test_settings"));
#endif
}

} // namespace
} // namespace vellomar
