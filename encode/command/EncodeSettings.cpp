/*
 * Holds the fixed texts behind the bitrate, channel-mode, VBR quality and genre lists and turns a
 * row number into the shown text or the encoder's value. The text lookups go through one
 * bounds-checked helper, so a row of -1 gives empty text instead of a read outside the table.
 * Genre numbers are computed from the row rather than stored. The last two functions work on no
 * table: they keep the count of parallel encoders between 1 and a fixed ceiling, whatever the
 * machine reports or the caller passes.
 */
#include "EncodeSettings.h"

#include <algorithm>
#include <array>
#include <thread>

namespace vellomar {
namespace {

// Shares its row order with kBitrateValue: row 8 is "128 kbit/s" here and "128" there. A change to
// one table needs the same change in the other, or the list would show one bitrate and pass
// another.
constexpr std::array<std::string_view, kBitrateRows> kBitrateShown = {
    "32 kbit/s",  "40 kbit/s",  "48 kbit/s",  "56 kbit/s",  "64 kbit/s",  "80 kbit/s",  "96 kbit/s",
    "112 kbit/s", "128 kbit/s", "160 kbit/s", "192 kbit/s", "224 kbit/s", "256 kbit/s", "320 kbit/s",
};
constexpr std::array<std::string_view, kBitrateRows> kBitrateValue = {
    "32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320",
};
constexpr std::array<std::string_view, kOutputRows> kOutputShown = {"Mono", "Stereo", "Joint Stereo",
                                                                    "Mid/Side Stereo"};
// Row for row the letters of kOutputShown, so the default row 2 shows "Joint Stereo" and gives
// "j".
constexpr std::array<std::string_view, kOutputRows> kOutputLetter = {"m", "s", "j", "f"};
constexpr std::array<std::string_view, kVBRQualityRows> kVBRQuality = {"0", "1", "2", "3", "4",
                                                                       "5", "6", "7", "8", "9"};
// Two names end in a blank on purpose; they are the list's own texts.
constexpr std::array<std::string_view, kGenreRows> kGenreNames = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "HipHop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "EuroTechno",
    "Ambient",
    "TripHop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "Alternative Rock",
    "Bass",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "TechnoIndustrial",
    "Electronic",
    "PopFolk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top ",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native US",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "LoFi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "FolkRock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic ",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhytmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "Acapella",
    "EuroHouse",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "ClubHouse",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary C",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "SynthPop",
    "---",
};

// The array size comes from the row-count constant. Too many texts fail to compile, but too few
// leave empty rows at the end, so constant and list must change together. The returned view points
// at a string literal and stays valid for the whole run.
template <std::size_t N> std::string_view Row(const std::array<std::string_view, N>& table, int row) {
    if (row < 0 || row >= static_cast<int>(N))
        return {};
    // The cast is sound only after the test above: -1 would turn into a huge index.
    return table[static_cast<std::size_t>(row)];
}

} // namespace

std::string_view BitrateShown(int row) {
    return Row(kBitrateShown, row);
}
std::string_view BitrateValue(int row) {
    return Row(kBitrateValue, row);
}
std::string_view OutputShown(int row) {
    return Row(kOutputShown, row);
}
std::string_view OutputLetter(int row) {
    return Row(kOutputLetter, row);
}
std::string_view VBRQualityDigit(int row) {
    return Row(kVBRQuality, row);
}
std::string_view GenreName(int row) {
    return Row(kGenreNames, row);
}

// Row 41 ("Bass") gives 41, row 42 ("Punk") gives 43 and row 146 ("SynthPop") gives 147. The
// numbers depend on position alone, so inserting or sorting genre names would write wrong genres.
std::optional<int> GenreNumber(int row) {
    // The "---" row is a real row with a text, yet it has no number, so the test stops one row
    // before the table's end.
    if (row < 0 || row >= kNoGenreRow)
        return std::nullopt;
    // The list has no entry for genre number 42, so later rows are one short.
    return row <= 41 ? row : row + 1;
}

int MaxEncodesAtOnce() {
    // hardware_concurrency may not know (0): one encoder then.
    const unsigned processors = std::thread::hardware_concurrency();
    // Clamped as unsigned, the type of the processor count: 0 becomes 1, 8 stays 8 and 64 becomes
    // 16.
    return static_cast<int>(std::clamp(processors, 1u, static_cast<unsigned>(kMostEncodesAtOnce)));
}

int NearestEncodesAtOnce(int value, int most) {
    // The inner clamp comes first because std::clamp is undefined when its upper bound is below
    // its lower one. With `most` 0 the bound becomes 1, so a value of 3 gives 1; with `most` 8 a
    // value of 20 gives 8.
    return std::clamp(value, 1, std::clamp(most, 1, kMostEncodesAtOnce));
}

} // namespace vellomar
