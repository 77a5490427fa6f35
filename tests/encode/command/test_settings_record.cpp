/*
 * These tests pin the values of a fresh settings record and the tables that turn its row numbers
 * into shown text, command text or tag numbers. Settings hold rows, not the values themselves, so
 * moving a table entry would change the meaning of a record. Rows outside a table must give empty
 * text or no number.
 */
#include "EncodeSettings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace vellomar;

TEST(SettingsRecord, DefaultsMatchTheFreshProgram) {
    const TEncodeSettings s;
    // Bitrate and Output are rows: 8 stands for 128 kbit/s and 2 for the letter "j", which is how
    // a fresh record comes to ask for -m j -b 128.
    EXPECT_EQ(s.Bitrate, 8);
    EXPECT_EQ(s.Output, 2);
    EXPECT_TRUE(s.Location.empty() && s.MP3Dir.empty() && s.WAVDir.empty());
    EXPECT_FALSE(s.ShowLAMEWindow);
    EXPECT_EQ(s.EncodesAtOnce, 1);
    EXPECT_TRUE(s.ImprovedQuality && s.PsychoAcoustics && s.Original && s.BlockTypeControl);
    EXPECT_FALSE(s.CRC || s.Copyright || s.DeleteWAVFile || s.Filters || s.ShortBlocks || s.ATHOnly);
    EXPECT_FALSE(s.Voice || s.SwapBytes || s.BitReservoir || s.Scalefac || s.SubBlock || s.VBR);
    EXPECT_EQ(s.VBRMethod, VBRMethodKind::QualitySwitch);
    EXPECT_EQ(s.VBRQuality, 5);
    EXPECT_EQ(s.MinVBR, 8);
    EXPECT_EQ(s.MaxVBR, 8);
    EXPECT_FALSE(s.NoVBRTag);
    EXPECT_TRUE(s.ID3TitleByFileName && s.ID3ArtistByFileName);
    EXPECT_TRUE(s.ID3Title.empty() && s.ID3Artist.empty() && s.ID3Album.empty());
    EXPECT_TRUE(s.ID3Year.empty() && s.ID3Comment.empty());
    // The genre starts at -1, a row outside the table, so a fresh record has neither a genre name
    // nor a genre number.
    EXPECT_EQ(s.ID3Genre, -1);
}

struct RowCase {
    const char* table;
    int row;
    std::string expected;
};

// Test lists name a case "bitrate_value_row_-1" rather than by its bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
    std::string table = c.table;
    std::replace(table.begin(), table.end(), ' ', '_');
    *os << table << "_row_" << c.row;
}

class RowLookup : public ::testing::TestWithParam<RowCase> {};

// The table is picked by its exact name, and whatever is not matched goes to the genres. A new
// table needs its own branch before that last return.
std::string Lookup(const std::string& table, int row) {
    if (table == "bitrate shown")
        return std::string(BitrateShown(row));
    if (table == "bitrate value")
        return std::string(BitrateValue(row));
    if (table == "output shown")
        return std::string(OutputShown(row));
    if (table == "output letter")
        return std::string(OutputLetter(row));
    if (table == "quality")
        return std::string(VBRQualityDigit(row));
    return std::string(GenreName(row));
}

TEST_P(RowLookup, GivesTheTableTextOrNothingOutsideIt) {
    EXPECT_EQ(Lookup(GetParam().table, GetParam().row), GetParam().expected);
}

// The cases sit mostly at the ends of each table and one step beyond. The trailing spaces in "Top
// " and "Acoustic " are part of the expected text, and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Tables, RowLookup,
    ::testing::Values(RowCase{"bitrate shown", 0, "32 kbit/s"}, RowCase{"bitrate shown", 13, "320 kbit/s"},
                      RowCase{"bitrate value", 8, "128"}, RowCase{"bitrate value", 7, "112"},
                      RowCase{"bitrate value", 14, ""}, RowCase{"bitrate value", -1, ""},
                      RowCase{"output shown", 3, "Mid/Side Stereo"}, RowCase{"output letter", 0, "m"},
                      RowCase{"output letter", 2, "j"}, RowCase{"output letter", 3, "f"},
                      RowCase{"output letter", -1, ""}, RowCase{"output letter", 4, ""},
                      RowCase{"quality", 0, "0"}, RowCase{"quality", 9, "9"}, RowCase{"quality", 10, ""},
                      RowCase{"genre", 0, "Blues"}, RowCase{"genre", 59, "Top "},
                      RowCase{"genre", 98, "Acoustic "}, RowCase{"genre", 41, "Bass"},
                      RowCase{"genre", 42, "Punk"}, RowCase{"genre", 146, "SynthPop"},
                      RowCase{"genre", 147, "---"}, RowCase{"genre", 148, ""}, RowCase{"genre", -1, ""}));

// Up to row 41 the number equals the row; from row 42 it is the row plus one, so 146 gives 147.
// Row 147 is the "---" entry and has no number, like the rows outside the table.
TEST(SettingsRecord, GenreNumbersSkipFortyTwoAndEndAtTheNoGenreRow) {
    const struct {
        int row;
        std::optional<int> number;
    } cases[] = {{0, 0},
                 {41, 41},
                 {42, 43},
                 {146, 147},
                 {147, std::nullopt},
                 {-1, std::nullopt},
                 {148, std::nullopt},
                 {-2, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(GenreNumber(c.row), c.number) << "row " << c.row;
}

// The value is held between 1 and the smaller of the machine's limit and 16. So 40 with a limit of
// 64 gives 16, and 3 with a limit of 0 still gives 1.
TEST(SettingsRecord, EncodesAtOnceTakesTheNearestAllowedValue) {
    const struct {
        int value, most, expected;
    } cases[] = {
        {1, 2, 1},  {2, 2, 2}, {3, 2, 2},    {0, 8, 1},
        {-5, 8, 1}, {8, 8, 8}, {40, 64, 16}, // never above 16, however many processors
        {3, 0, 1},                           // a machine that does not say how many: one at a time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.most));
        EXPECT_EQ(NearestEncodesAtOnce(c.value, c.most), c.expected);
    }
    // The real limit depends on the machine running the test, so just its bounds can be checked.
    EXPECT_GE(MaxEncodesAtOnce(), 1);
    EXPECT_LE(MaxEncodesAtOnce(), kMostEncodesAtOnce);
}
