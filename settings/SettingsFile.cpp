#include "SettingsFile.h"

#include "IniValues.h"
#include "SettingsLocation.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace vellomar {
namespace {

constexpr std::string_view kPrimary = "Primary Settings";
constexpr std::string_view kSecondary = "Secondary Settings";
constexpr std::string_view kExperimental = "Experimental Settings";
constexpr std::string_view kVBR = "VBR Settings";
constexpr std::string_view kID3 = "ID3 Tag Settings";

// The flags of "Secondary Settings" in file order.
struct FlagKey {
    std::string_view Key;
    bool TEncodeSettings::*Field;
};
constexpr FlagKey kSecondaryFlags[] = {
    {"Improved Quality", &TEncodeSettings::ImprovedQuality},
    {"Psycho Acoustics", &TEncodeSettings::PsychoAcoustics},
    {"CRC Error Protection", &TEncodeSettings::CRC},
    {"Original MP3 File", &TEncodeSettings::Original},
    {"Copyright", &TEncodeSettings::Copyright},
    {"Delete WAV File", &TEncodeSettings::DeleteWAVFile},
    {"ATH Only", &TEncodeSettings::ATHOnly},
    {"Voice Encoding Mode", &TEncodeSettings::Voice},
    {"Swap Bytes In WAV File", &TEncodeSettings::SwapBytes},
    {"Disable All Filters", &TEncodeSettings::Filters},
    {"Disable Short Blocks", &TEncodeSettings::ShortBlocks},
    {"Block Type Control", &TEncodeSettings::BlockTypeControl},
    {"Disable Bit Reservoir", &TEncodeSettings::BitReservoir},
};

int RowOrNone(int value, int rows) {
    return value >= 0 && value < rows ? value : -1;
}

int ReadRow(const IniDocument& document, std::string_view section, std::string_view key, int fallback,
            int rows) {
    return RowOrNone(ReadIniInteger(document, section, key, fallback), rows);
}

// A list with no selection leaves its stored row alone.
void WriteRow(IniDocument& document, std::string_view section, std::string_view key, int row, int rows) {
    if (RowOrNone(row, rows) >= 0)
        WriteIniInteger(document, section, key, row);
}

} // namespace

fs::path SettingsFilePath() {
    fs::path executable;
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            break;
        if (length < buffer.size()) {
            buffer.resize(length);
            executable = buffer;
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code error;
    executable = fs::read_symlink("/proc/self/exe", error);
#endif
    // Without the executable's path the file is looked for in the current folder.
    SettingsLocationInput input{executable.parent_path(), {}, FolderWritable};
#ifdef _WIN32
    if (const wchar_t* appData = ::_wgetenv(L"APPDATA"); appData && *appData)
        input.UserConfigFolder = fs::path(appData) / "Vellomar";
#else
    const char* xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    input.UserConfigFolder = XdgSettingsFolder(xdgConfigHome ? xdgConfigHome : "", home ? home : "");
#endif
    return ChooseSettingsFile(input);
}

TEncodeSettings LoadSettingsRecord(const IniDocument& document, const TEncodeSettings& current) {
    const TEncodeSettings defaults;
    TEncodeSettings s = current;

    s.Bitrate = ReadRow(document, kPrimary, "Bitrate", defaults.Bitrate, kBitrateRows);
    s.Output = ReadRow(document, kPrimary, "Output", defaults.Output, kOutputRows);
    s.Location = ReadIniText(document, kPrimary, "Location of LAME.EXE");
    s.MP3Dir = ReadIniText(document, kPrimary, "Output Directory of MP3s");
    s.WAVDir = ReadIniText(document, kPrimary, "Input Directory of WAVs");
    s.ShowLAMEWindow = ReadIniFlag(document, kPrimary, "Show LAME Window", defaults.ShowLAMEWindow);
    s.EncodesAtOnce =
        NearestEncodesAtOnce(ReadIniInteger(document, kPrimary, "Encodes At Once", defaults.EncodesAtOnce));

    for (const FlagKey& flag : kSecondaryFlags)
        s.*flag.Field = ReadIniFlag(document, kSecondary, flag.Key, defaults.*flag.Field);
    s.Scalefac = ReadIniFlag(document, kExperimental, "scalefac_select", defaults.Scalefac);
    s.SubBlock = ReadIniFlag(document, kExperimental, "subblock_gain", defaults.SubBlock);

    s.VBR = ReadIniFlag(document, kVBR, "VBR", defaults.VBR);
    s.VBRMethod =
        ReadIniFlag(document, kVBR, "Method", false) ? TVBRMethod::MinMax : TVBRMethod::QualitySwitch;
    s.MinVBR = ReadRow(document, kVBR, "Min Bitrate", defaults.MinVBR, kBitrateRows);
    s.MaxVBR = ReadRow(document, kVBR, "Max Bitrate", defaults.MaxVBR, kBitrateRows);
    s.VBRQuality = ReadRow(document, kVBR, "VBR Quality", defaults.VBRQuality, kVBRQualityRows);
    s.NoVBRTag = !ReadIniFlag(document, kVBR, "Xing VBR Tag", !defaults.NoVBRTag);

    s.ID3TitleByFileName = ReadIniFlag(document, kID3, "Title By Filename", defaults.ID3TitleByFileName);
    if (!s.ID3TitleByFileName)
        s.ID3Title = ReadIniText(document, kID3, "Title");
    s.ID3ArtistByFileName = ReadIniFlag(document, kID3, "Artist By Filename", defaults.ID3ArtistByFileName);
    if (!s.ID3ArtistByFileName)
        s.ID3Artist = ReadIniText(document, kID3, "Artist");
    s.ID3Album = ReadIniText(document, kID3, "Album");
    s.ID3Year = ReadIniText(document, kID3, "Year");
    s.ID3Comment = ReadIniText(document, kID3, "Comment");
    s.ID3Genre = ReadRow(document, kID3, "Genre", defaults.ID3Genre, kGenreRows);
    return s;
}

void StoreSettingsRecord(IniDocument& document, const TEncodeSettings& s) {
    WriteRow(document, kPrimary, "Bitrate", s.Bitrate, kBitrateRows);
    WriteRow(document, kPrimary, "Output", s.Output, kOutputRows);
    WriteIniText(document, kPrimary, "Location of LAME.EXE", s.Location);
    WriteIniText(document, kPrimary, "Output Directory of MP3s", s.MP3Dir);
    WriteIniText(document, kPrimary, "Input Directory of WAVs", s.WAVDir);
    WriteIniFlag(document, kPrimary, "Show LAME Window", s.ShowLAMEWindow);
    WriteIniInteger(document, kPrimary, "Encodes At Once", s.EncodesAtOnce);

    for (const FlagKey& flag : kSecondaryFlags)
        WriteIniFlag(document, kSecondary, flag.Key, s.*flag.Field);
    WriteIniFlag(document, kExperimental, "scalefac_select", s.Scalefac);
    WriteIniFlag(document, kExperimental, "subblock_gain", s.SubBlock);

    WriteIniFlag(document, kVBR, "VBR", s.VBR);
    WriteIniFlag(document, kVBR, "Method", s.VBRMethod != TVBRMethod::QualitySwitch);
    WriteRow(document, kVBR, "VBR Quality", s.VBRQuality, kVBRQualityRows);
    WriteRow(document, kVBR, "Min Bitrate", s.MinVBR, kBitrateRows);
    WriteRow(document, kVBR, "Max Bitrate", s.MaxVBR, kBitrateRows);
    WriteIniFlag(document, kVBR, "Xing VBR Tag", !s.NoVBRTag);

    WriteIniFlag(document, kID3, "Title by Filename", s.ID3TitleByFileName);
    if (!s.ID3TitleByFileName)
        WriteIniText(document, kID3, "Title", s.ID3Title);
    WriteIniFlag(document, kID3, "Artist by Filename", s.ID3ArtistByFileName);
    if (!s.ID3ArtistByFileName)
        WriteIniText(document, kID3, "Artist", s.ID3Artist);
    WriteIniText(document, kID3, "Album", s.ID3Album);
    WriteIniText(document, kID3, "Year", s.ID3Year);
    WriteIniText(document, kID3, "Comment", s.ID3Comment);
    WriteIniInteger(document, kID3, "Genre", RowOrNone(s.ID3Genre, kGenreRows));
}

SettingsLoad LoadSettingsFile(const fs::path& path, const TEncodeSettings& current) {
    IniFileRead read = ReadIniFile(path);
    if (!read.Ok)
        return {false, read.Message, current};
    return {true, {}, LoadSettingsRecord(read.Document, current)};
}

IniFileResult SaveSettingsFile(const fs::path& path, const TEncodeSettings& settings) {
    // The user's configuration folder may not exist before the first save.
    if (const fs::path folder = path.parent_path(); !folder.empty()) {
        std::error_code error;
        if (!fs::is_directory(folder, error) && !fs::create_directories(folder, error) && error)
            return {false, "Cannot write to " + path.string() + ": " + error.message()};
    }
    // A file we cannot read is not overwritten: its other lines would be lost.
    IniFileRead read = ReadIniFile(path);
    if (!read.Ok)
        return {false, read.Message};
    StoreSettingsRecord(read.Document, settings);
    return WriteIniFile(path, read.Document);
}

} // namespace vellomar
