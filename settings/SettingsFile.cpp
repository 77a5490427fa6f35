#include "SettingsFile.h"

#include "IniValues.h"
#include "ProgramPath.h"
#include "QualityPresets.h"
#include "SettingsLocation.h"
#include "SettingsMessages.h"
#include "SettingsTable.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace vellomar {
namespace {

// Valid rows run from 0 to rows - 1: with 16 rows, 15 stays 15, while 16 and -5 both become -1.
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

// The preset a document names, if it names a known one.
std::optional<int> StoredPreset(const IniDocument& document) {
    for (const SettingBinding& row : SettingsTable())
        if (row.Kind == SettingKind::Preset)
            return QualityPresetByWord(ReadIniText(document, row.Section, row.Key, ""));
    return std::nullopt;
}

} // namespace

SettingsFiles SettingsFilePaths() {
    const fs::path executable = ExecutablePath();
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
    return ChooseSettingsFiles(input);
}

TEncodeSettings LoadSettingsRecord(const IniDocument& document, const TEncodeSettings& current) {
    // A key the file lacks takes the stored preset's value, else its default.
    TEncodeSettings defaults;
    const std::optional<int> preset = StoredPreset(document);
    if (preset)
        ApplyQualityPreset(defaults, *preset);
    TEncodeSettings s = current;
    for (const SettingBinding& row : SettingsTable()) {
        switch (row.Kind) {
        case SettingKind::Preset:
            break; // decided once every key is read
        case SettingKind::ListRow:
            s.*row.Number = ReadRow(document, row.Section, row.Key, defaults.*row.Number, row.Rows);
            break;
        case SettingKind::Number: {
            const int value = ReadIniInteger(document, row.Section, row.Key, defaults.*row.Number);
            s.*row.Number = row.Fit ? row.Fit(value) : value;
            break;
        }
        case SettingKind::Flag:
            s.*row.Flag = ReadIniFlag(document, row.Section, row.Key, defaults.*row.Flag != row.Inverted) !=
                          row.Inverted;
            break;
        case SettingKind::Method:
            s.VBRMethod = ReadIniFlag(document, row.Section, row.Key, false) ? VBRMethodKind::MinMax
                                                                             : VBRMethodKind::QualitySwitch;
            break;
        case SettingKind::Path:
        case SettingKind::Text:
            // A text taken from the file name keeps what the window holds.
            if (!row.OnlyWhenOff || !(s.*row.OnlyWhenOff))
                s.*row.Text = ReadIniText(document, row.Section, row.Key, defaults.*row.Text);
            break;
        }
    }
    // A file without the key (an older one) names the preset its keys give.
    // The window shows what the keys give in any case (see TFormMain).
    s.QualityPreset = preset ? *preset : MatchingQualityPreset(s);
    return s;
}

void StoreSettingsRecord(IniDocument& document, const TEncodeSettings& s) {
    for (const SettingBinding& row : SettingsTable()) {
        switch (row.Kind) {
        case SettingKind::Preset:
            WriteIniText(document, row.Section, row.Key, std::string(QualityPresetWord(s.*row.Number)));
            break;
        case SettingKind::ListRow:
            if (row.WriteNoSelection)
                WriteIniInteger(document, row.Section, row.Key, RowOrNone(s.*row.Number, row.Rows));
            else
                WriteRow(document, row.Section, row.Key, s.*row.Number, row.Rows);
            break;
        case SettingKind::Number:
            WriteIniInteger(document, row.Section, row.Key, s.*row.Number);
            break;
        case SettingKind::Flag:
            WriteIniFlag(document, row.Section, row.Key, s.*row.Flag != row.Inverted);
            break;
        case SettingKind::Method:
            WriteIniFlag(document, row.Section, row.Key, s.VBRMethod != VBRMethodKind::QualitySwitch);
            break;
        case SettingKind::Path:
        case SettingKind::Text:
            if (!row.OnlyWhenOff || !(s.*row.OnlyWhenOff))
                WriteIniText(document, row.Section, row.Key, s.*row.Text);
            break;
        }
    }
}

SettingsLoad LoadSettingsFile(const fs::path& path, const TEncodeSettings& current) {
    IniFileRead read = ReadIniFile(path);
    if (!read.Ok)
        return {false, read.Message, current};
    return {true, {}, LoadSettingsRecord(read.Document, current)};
}

IniFileResult SaveSettingsFile(const fs::path& path, const TEncodeSettings& settings) {
    if (path.empty())
        return {false, CannotWrite("SETTINGS.INI", Tr(kNoUserFolderReason))};
    // The user's configuration folder may not exist before the first save.
    if (const fs::path folder = path.parent_path(); !folder.empty()) {
        std::error_code error;
        if (!fs::is_directory(folder, error) && !fs::create_directories(folder, error) && error)
            return {false, CannotWrite(path, error.message())};
    }
    // A file we cannot read is not overwritten: its other lines would be lost.
    IniFileRead read = ReadIniFile(path);
    if (!read.Ok)
        return {false, read.Message};
    StoreSettingsRecord(read.Document, settings);
    return WriteIniFile(path, read.Document);
}

} // namespace vellomar
