/*
 * Builds the constant table that ties fields of TEncodeSettings to keys of SETTINGS.INI and to
 * window controls. Small constexpr builders make the rows of the common shapes, and rows that need
 * something else, such as a Fit function, are written out in full. LoadSettingsRecord and
 * StoreSettingsRecord walk the rows from first to last and switch on Kind, which decides the
 * member pointer they follow; the pointers a row doesn't set stay null. The Method row sets none,
 * as both functions reach VBRMethod directly.
 */
#include "SettingsTable.h"

namespace vellomar {
namespace {

// These names are part of the file format. After a rename, values under the old section are no
// longer found and load as defaults or as the stored preset's values.
constexpr std::string_view kPrimary = "Primary Settings";
constexpr std::string_view kSecondary = "Secondary Settings";
constexpr std::string_view kExperimental = "Experimental Settings";
constexpr std::string_view kVBR = "VBR Settings";
// Text() puts its rows in this section, which is why "Output Pattern", a text under kPrimary, is
// written out in full.
constexpr std::string_view kID3 = "ID3 Tag Settings";

using S = TEncodeSettings;
using K = SettingKind;

// Valid rows run from 0 to rows - 1: with rows 3, a stored 2 is kept and a stored 3 loads as -1.
// With writeNoSelection false, saving -1 leaves the old key in place, so the next load brings the
// earlier row back.
constexpr SettingBinding ListRow(std::string_view section, std::string_view key, const char* control,
                                 int S::*field, int rows, bool writeNoSelection = false) {
    // Designated initializers must follow the order in which SettingBinding declares its members,
    // so reordering them there stops these builders from compiling.
    return {.Kind = K::ListRow,
            .Section = section,
            .Key = key,
            .Control = control,
            .Number = field,
            .Rows = rows,
            .WriteNoSelection = writeNoSelection};
}

// Loaded and stored just as a Text row is; with no OnlyWhenOff, the path is read and written every
// time.
constexpr SettingBinding Path(std::string_view key, const char* control, std::string S::*field) {
    return {.Kind = K::Path, .Section = kPrimary, .Key = key, .Control = control, .Text = field};
}

// An inverted flag is flipped on load and on store, and so is its default before it serves as the
// fallback. NoVBRTag true is stored as "0" and reads back as true; a missing key still gives the
// field's own default.
constexpr SettingBinding Flag(std::string_view section, std::string_view key, const char* control,
                              bool S::*field, bool inverted = false) {
    return {.Kind = K::Flag,
            .Section = section,
            .Key = key,
            .Control = control,
            .Flag = field,
            .Inverted = inverted};
}

// The row of the onlyWhenOff flag must stand before the text's row. Loading tests the flag in the
// record being filled, so with "Title by Filename" at 1 the flag is set first and "Title" is then
// skipped; in the other order the test would see the caller's old flag.
constexpr SettingBinding Text(std::string_view key, const char* control, std::string S::*field,
                              bool S::*onlyWhenOff = nullptr) {
    return {.Kind = K::Text,
            .Section = kID3,
            .Key = key,
            .Control = control,
            .Text = field,
            .OnlyWhenOff = onlyWhenOff};
}

// The two "by Filename" keys are written with a small "b"; keys match
// without regard to case, so the file's "Title By Filename" is the same key.
constexpr SettingBinding kTable[] = {
    ListRow(kPrimary, "Bitrate", "ComboBox_Bitrate", &S::Bitrate, kBitrateRows),
    ListRow(kPrimary, "Output", "ComboBox_Output", &S::Output, kOutputRows),
    Path("Location of LAME.EXE", "Label_Location", &S::Location),
    Path("Output Directory of MP3s", "Label_MP3Dir", &S::MP3Dir),
    Path("Input Directory of WAVs", "Label_WAVDir", &S::WAVDir),
    Flag(kPrimary, "Show LAME Window", "CheckBox_ShowLAMEWindow", &S::ShowLAMEWindow),
    {.Kind = K::Number,
     .Section = kPrimary,
     .Key = "Encodes At Once",
     .Control = "SpinEdit_EncodesAtOnce",
     .Number = &S::EncodesAtOnce,
     .Fit = [](int value) { return NearestEncodesAtOnce(value); }},
    Flag(kPrimary, "Keep Folder Structure", "CheckBox_KeepFolderStructure", &S::KeepFolderStructure),
    Flag(kPrimary, "Skip Encoded", "CheckBox_SkipEncoded", &S::SkipEncoded),
    {.Kind = K::Text,
     .Section = kPrimary,
     .Key = "Output Pattern",
     .Control = "Edit_OutputPattern",
     .Text = &S::OutputPattern},
    // Wherever it stands, a load applies the preset before the keys it sets,
    // so a file that names only a preset gets that preset's settings.
    {.Kind = K::Preset,
     .Section = kPrimary,
     .Key = "Quality Preset",
     .Control = "ComboBox_QualityPreset",
     .Number = &S::QualityPreset},

    Flag(kSecondary, "Improved Quality", "CheckBox_ImprovedQuality", &S::ImprovedQuality),
    Flag(kSecondary, "Psycho Acoustics", "CheckBox_PsychoAcoustics", &S::PsychoAcoustics),
    Flag(kSecondary, "CRC Error Protection", "CheckBox_CRC", &S::CRC),
    Flag(kSecondary, "Original MP3 File", "CheckBox_Original", &S::Original),
    Flag(kSecondary, "Copyright", "CheckBox_Copyright", &S::Copyright),
    Flag(kSecondary, "Delete WAV File", "CheckBox_DeleteWAVFile", &S::DeleteWAVFile),
    Flag(kSecondary, "ATH Only", "CheckBox_ATHOnly", &S::ATHOnly),
    Flag(kSecondary, "Voice Encoding Mode", "CheckBox_Voice", &S::Voice),
    Flag(kSecondary, "Swap Bytes In WAV File", "CheckBox_SwapBytes", &S::SwapBytes),
    Flag(kSecondary, "Disable All Filters", "CheckBox_Filters", &S::Filters),
    Flag(kSecondary, "Disable Short Blocks", "CheckBox_ShortBlocks", &S::ShortBlocks),
    Flag(kSecondary, "Block Type Control", "CheckBox_BlockTypeControl", &S::BlockTypeControl),
    Flag(kSecondary, "Disable Bit Reservoir", "CheckBox_BitReservoir", &S::BitReservoir),

    Flag(kExperimental, "scalefac_select", "CheckBox_Scalefac", &S::Scalefac),
    Flag(kExperimental, "subblock_gain", "CheckBox_SubBlock", &S::SubBlock),

    Flag(kVBR, "VBR", "CheckBox_VBR", &S::VBR),
    {.Kind = K::Method, .Section = kVBR, .Key = "Method", .Control = "RadioButton_VBRMinMax"},
    ListRow(kVBR, "VBR Quality", "ComboBox_VBRQuality", &S::VBRQuality, kVBRQualityRows),
    ListRow(kVBR, "Min Bitrate", "ComboBox_MinVBR", &S::MinVBR, kBitrateRows),
    ListRow(kVBR, "Max Bitrate", "ComboBox_MaxVBR", &S::MaxVBR, kBitrateRows),
    Flag(kVBR, "Xing VBR Tag", "CheckBox_NoVBRTag", &S::NoVBRTag, true),

    Flag(kID3, "Title by Filename", "CheckBox_ID3TitleByFileName", &S::ID3TitleByFileName),
    Text("Title", "Edit_ID3Title", &S::ID3Title, &S::ID3TitleByFileName),
    Flag(kID3, "Artist by Filename", "CheckBox_ID3ArtistByFileName", &S::ID3ArtistByFileName),
    Text("Artist", "Edit_ID3Artist", &S::ID3Artist, &S::ID3ArtistByFileName),
    Text("Album", "Edit_ID3Album", &S::ID3Album),
    Text("Year", "Edit_ID3Year", &S::ID3Year),
    Text("Comment", "Edit_ID3Comment", &S::ID3Comment),
    ListRow(kID3, "Genre", "ComboBox_ID3Genre", &S::ID3Genre, kGenreRows, true),
};

} // namespace

// The table has static storage, so the span and the names in its rows stay valid while the program
// runs.
std::span<const SettingBinding> SettingsTable() {
    // The span takes its length from the array, so an added row needs no count changed.
    return kTable;
}

} // namespace vellomar
