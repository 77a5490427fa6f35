#pragma once

// The complete set of values that decide the encoder's command line and the
// bookkeeping of a run, with the value tables behind the four drop-down lists.
// While the program runs these values live in the window's controls; the
// record is a snapshot of them taken when a handler runs.

#include <optional>
#include <string>
#include <string_view>

namespace vellomar {

enum class VBRMethodKind { QualitySwitch, MinMax, None };

struct TEncodeSettings {
    // Row of the quality presets (QualityPresets.h) the window shows: 0 is
    // "Default", the last "Custom". The command follows the other fields alone.
    int QualityPreset = 0;
    int Bitrate = 8; // row of the bitrate table, -1 for no selection
    int Output = 2;  // row of the channel-mode table
    std::string Location;
    std::string MP3Dir;
    std::string WAVDir;
    bool ShowLAMEWindow = false;
    int EncodesAtOnce = 1; // encoders running side by side; 1 encodes one file after another
    // With an output folder set, a file queued through a folder keeps its path
    // below that folder's parent there (see StructuredOutputPathFor).
    bool KeepFolderStructure = false;
    // A source whose MP3 path already holds an MP3 proved whole for it is not
    // encoded again, and its source is left alone.
    bool SkipEncoded = false;
    // Output names from the MP3's tags ("{artist}/{album}/{track} - {title}",
    // see NamePattern.h); empty: the names the rules above give.
    std::string OutputPattern;
    bool ImprovedQuality = true;
    bool PsychoAcoustics = true;
    bool CRC = false;
    bool Original = true;
    bool Copyright = false;
    bool DeleteWAVFile = false;
    bool Filters = false;
    bool ShortBlocks = false;
    bool ATHOnly = false;
    bool BlockTypeControl = true;
    bool Voice = false;
    bool SwapBytes = false;
    bool BitReservoir = false;
    bool Scalefac = false;
    bool SubBlock = false;
    bool VBR = false;
    // None: neither radio button is checked, which the window can show.
    VBRMethodKind VBRMethod = VBRMethodKind::QualitySwitch;
    int VBRQuality = 5;
    int MinVBR = 8;
    int MaxVBR = 8;
    bool NoVBRTag = false;
    bool ID3TitleByFileName = true;
    std::string ID3Title;
    bool ID3ArtistByFileName = true;
    std::string ID3Artist;
    std::string ID3Album;
    std::string ID3Year;
    std::string ID3Comment;
    int ID3Genre = -1; // row of the genre table, -1 for none

    bool operator==(const TEncodeSettings&) const = default;
};

// Value tables. Row counts and texts are fixed; a lookup with -1 or any row
// outside its table gives empty text (genre: no number).
inline constexpr int kBitrateRows = 14;
inline constexpr int kOutputRows = 4;
inline constexpr int kVBRQualityRows = 10;
inline constexpr int kGenreRows = 148;
inline constexpr int kNoGenreRow = 147; // "---"

std::string_view BitrateShown(int row);
std::string_view BitrateValue(int row);
std::string_view OutputShown(int row);
std::string_view OutputLetter(int row);
std::string_view VBRQualityDigit(int row); // shown and given alike
std::string_view GenreName(int row);
std::optional<int> GenreNumber(int row); // the ID3 version 1 genre number

// "Encodes at once" goes from 1 to the number of processors, never above 16:
// more encoders than processors only share them.
inline constexpr int kMostEncodesAtOnce = 16;
int MaxEncodesAtOnce(); // on this machine
// The allowed value nearest to `value` when at most `most` are allowed.
int NearestEncodesAtOnce(int value, int most = MaxEncodesAtOnce());

} // namespace vellomar
