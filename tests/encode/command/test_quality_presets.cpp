/*
 * These tests tie the rows of the preset table to the lame command that each one yields. A preset
 * is applied to a settings record, the command is built from that record, and the text is compared
 * with a fixed expectation. The way back is tested too: from a record alone, the matching row is
 * worked out again, or the custom row when none fits. Both directions must agree on which settings
 * count, so a new coding setting has to be known to the applying code, the matching code and the
 * command builder together.
 */
#include "CommandLine.h"
#include "QualityPresets.h"

#include <gtest/gtest.h>
#include <string>

using namespace vellomar;

namespace {

std::string BaseText(const TEncodeSettings& s) {
    return BuildBaseCommand(s).Text();
}

// The settings come in by value, so a caller can apply several presets to one starting record
// without the runs affecting each other. Location is filled in because the expected commands begin
// with it.
TEncodeSettings WithPreset(int row, TEncodeSettings s = {}) {
    s.Location = "lame";
    ApplyQualityPreset(s, row);
    return s;
}

// Every switch that changes how the sound is coded set away from its default.
TEncodeSettings AllCodingSwitchesChanged() {
    TEncodeSettings s;
    // The three switches set to false here are on in a default record, the others are off. A
    // coding switch missing from this list would keep its default, and the tests could not tell
    // whether a preset resets it.
    s.ImprovedQuality = false;
    s.PsychoAcoustics = false;
    s.ATHOnly = true;
    s.Voice = true;
    s.Filters = true;
    s.ShortBlocks = true;
    s.BlockTypeControl = false;
    s.BitReservoir = true;
    s.Scalefac = true;
    s.SubBlock = true;
    return s;
}

} // namespace

TEST(QualityPresets, EachPresetShowsItsBitrateAndGivesItsCommand) {
    const struct {
        int Row;
        const char* Shown;
        const char* Word;
        const char* Command;
    } cases[] = {
        {0, "Default (CBR 128 kbit/s)", "Default", "lame -h -m j -b 128"},
        {1, "Small (VBR V5, about 130 kbit/s)", "Small", "lame -h -m j -v -V 5"},
        {2, "Standard (VBR V2, about 190 kbit/s)", "Standard", "lame -h -m j -v -V 2"},
        {3, "High (VBR V0, about 245 kbit/s)", "High", "lame -h -m j -v -V 0"},
        {4, "Highest (CBR 320 kbit/s)", "Highest", "lame -h -m j -b 320"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(QualityPresetShown(c.Row), c.Shown);
        EXPECT_EQ(QualityPresetWord(c.Row), c.Word);
        // From the defaults, and from settings whose coding switches and VBR
        // method were all elsewhere: the preset decides them alike.
        TEncodeSettings changed = AllCodingSwitchesChanged();
        // Rows 0 and 4 have " -b " in their command, so they start from VBR on; rows 1 to 3 start
        // from VBR off. Each preset must therefore flip the mode itself.
        changed.VBR = std::string(c.Command).find(" -b ") != std::string::npos; // the other kind
        changed.VBRMethod = VBRMethodKind::MinMax;
        // No preset uses bitrate row 3 or VBR quality 9, so a value left standing would show in
        // the command.
        changed.Bitrate = 3;
        changed.VBRQuality = 9;
        EXPECT_EQ(BaseText(WithPreset(c.Row)), c.Command);
        EXPECT_EQ(BaseText(WithPreset(c.Row, changed)), c.Command);
        EXPECT_EQ(MatchingQualityPreset(WithPreset(c.Row, changed)), c.Row);
    }
    EXPECT_EQ(QualityPresetShown(kCustomPreset), "Custom");
    // The count of rows is itself one past the last row, so it is outside the table just as -1 is.
    EXPECT_EQ(QualityPresetShown(kQualityPresetRows), "");
    EXPECT_EQ(QualityPresetShown(-1), "");
}

TEST(QualityPresets, DefaultIsTheDescribedSettings) {
    EXPECT_EQ(TEncodeSettings().QualityPreset, kDefaultPreset);
    EXPECT_EQ(MatchingQualityPreset(TEncodeSettings()), kDefaultPreset);
    TEncodeSettings s;
    // The whole record is compared, not just the command, so Default may not disturb a field that
    // the command leaves out.
    ApplyQualityPreset(s, kDefaultPreset);
    EXPECT_EQ(s, TEncodeSettings());
}

// The channel mode, the header flags, the tags, the paths and the run's own
// settings are the user's: no preset touches them, and they do not make a
// preset "Custom".
TEST(QualityPresets, APresetLeavesEverythingElseAlone) {
    TEncodeSettings s;
    s.Output = 0;
    s.CRC = true;
    s.Original = false;
    s.Copyright = true;
    s.SwapBytes = true;
    s.DeleteWAVFile = true;
    s.NoVBRTag = true;
    s.MP3Dir = "/out";
    s.EncodesAtOnce = 2;
    s.ID3Album = "Live";
    s.ID3Genre = 3;
    s.MinVBR = 2;
    s.MaxVBR = 11;
    for (int row = 0; row < kCustomPreset; ++row) {
        TEncodeSettings applied = s;
        ApplyQualityPreset(applied, row);
        // The four fields a preset may set here are put back by hand. If the records are then
        // equal, nothing else moved.
        TEncodeSettings back = applied;
        back.VBR = s.VBR;
        back.VBRMethod = s.VBRMethod;
        back.VBRQuality = s.VBRQuality;
        back.Bitrate = s.Bitrate;
        EXPECT_EQ(back, s) << row;
        EXPECT_EQ(MatchingQualityPreset(applied), row);
    }
}

TEST(QualityPresets, CustomAndRowsOutsideChangeNothing) {
    const TEncodeSettings s = AllCodingSwitchesChanged();
    for (int row : {kCustomPreset, -1, kQualityPresetRows}) {
        TEncodeSettings applied = s;
        ApplyQualityPreset(applied, row);
        EXPECT_EQ(applied, s) << row;
        // Default settings do match a real preset, so false here comes from the row and not from
        // the settings.
        EXPECT_FALSE(MatchesQualityPreset(TEncodeSettings(), row)) << row;
    }
}

// Only what the command uses counts: a VBR quality left over while VBR is
// off does not leave "Default", but any change to a switch, the bitrate in
// use, the VBR quality or the VBR method does.
TEST(QualityPresets, AnyChangeThatReachesTheCommandLeavesThePreset) {
    TEncodeSettings leftOver = WithPreset(kDefaultPreset);
    leftOver.VBRQuality = 2;
    leftOver.MinVBR = 0;
    leftOver.VBRMethod = VBRMethodKind::MinMax;
    EXPECT_EQ(MatchingQualityPreset(leftOver), kDefaultPreset);

    const TEncodeSettings standard = WithPreset(2);
    // In the other direction, a VBR preset ignores the bitrate: row 13 would mean 320 kbit/s, but
    // the command has -V 2 and no -b.
    TEncodeSettings bitrateUnused = standard;
    bitrateUnused.Bitrate = 13;
    EXPECT_EQ(MatchingQualityPreset(bitrateUnused), 2);

    // Each entry makes one departure from Standard on a fresh copy, so a failure points to a
    // single setting.
    const struct {
        const char* What;
        void (*Change)(TEncodeSettings&);
    } changes[] = {
        {"VBR quality", [](TEncodeSettings& s) { s.VBRQuality = 3; }},
        {"VBR off",
         [](TEncodeSettings& s) {
             s.VBR = false;
             // With VBR off the bitrate counts again. Row 8 would make this Default and row 13
             // Highest, so a row that no preset has is needed to reach Custom.
             s.Bitrate = 0;
         }},
        {"Min/Max", [](TEncodeSettings& s) { s.VBRMethod = VBRMethodKind::MinMax; }},
        {"no method", [](TEncodeSettings& s) { s.VBRMethod = VBRMethodKind::None; }},
        {"improved quality", [](TEncodeSettings& s) { s.ImprovedQuality = false; }},
        {"psycho acoustics", [](TEncodeSettings& s) { s.PsychoAcoustics = false; }},
        {"ATH only", [](TEncodeSettings& s) { s.ATHOnly = true; }},
        {"voice", [](TEncodeSettings& s) { s.Voice = true; }},
        {"filters", [](TEncodeSettings& s) { s.Filters = true; }},
        {"short blocks", [](TEncodeSettings& s) { s.ShortBlocks = true; }},
        {"block type", [](TEncodeSettings& s) { s.BlockTypeControl = false; }},
        {"bit reservoir", [](TEncodeSettings& s) { s.BitReservoir = true; }},
        {"scalefac", [](TEncodeSettings& s) { s.Scalefac = true; }},
        {"subblock", [](TEncodeSettings& s) { s.SubBlock = true; }},
    };
    for (const auto& c : changes) {
        TEncodeSettings s = standard;
        c.Change(s);
        EXPECT_EQ(MatchingQualityPreset(s), kCustomPreset) << c.What;
        // The command must differ as well, which shows that the matching code did not react to a
        // setting the encoder never sees.
        EXPECT_NE(BaseText(s), BaseText(standard)) << c.What;
    }
    TEncodeSettings cbr = WithPreset(kDefaultPreset);
    cbr.Bitrate = 9;
    EXPECT_EQ(MatchingQualityPreset(cbr), kCustomPreset);
    cbr.Bitrate = 13; // 320 kbit/s is a preset of its own
    EXPECT_EQ(MatchingQualityPreset(cbr), 4);
}

TEST(QualityPresets, TheFirstWordInAnyCaseNamesThePreset) {
    EXPECT_EQ(QualityPresetByWord("standard"), 2);
    EXPECT_EQ(QualityPresetByWord("STANDARD"), 2);
    EXPECT_EQ(QualityPresetByWord("Highest"), 4);
    EXPECT_EQ(QualityPresetByWord("high"), 3);
    EXPECT_EQ(QualityPresetByWord("default"), 0);
    EXPECT_EQ(QualityPresetByWord("custom"), kCustomPreset);
    // The word must match whole: a shortened word, the full label, a leading space or an empty
    // text gives no value. That differs from "custom", which is a known word with a row of its
    // own.
    for (const char* word : {"", "Std", "Standard (VBR V2, about 190 kbit/s)", " standard", "V2"})
        EXPECT_EQ(QualityPresetByWord(word), std::nullopt) << word;
}
