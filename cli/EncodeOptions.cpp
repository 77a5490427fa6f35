/*
 * Turns the words of an encode command line into an options value or into one translated error,
 * and supplies the help text. The parser goes through the words once from left to right, looks
 * each option up in a fixed table that also says whether it takes a value, and stores what was
 * asked for. Bitrates, VBR qualities, channel modes and presets are kept as table rows, not as the
 * text typed. Checks between options wait until every word is read. A new option needs a table
 * entry, a branch in the parser and a paragraph in the help text.
 */
#include "EncodeOptions.h"

#include "EncodeSettings.h"
#include "QualityPresets.h"
#include "Translation.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace vellomar::cli {

namespace {

enum class Takes { Nothing, Value };

// The names are views of string literals, so a copied Name stays valid as long as the program
// runs. The parser relies on that when it collects the options given.
struct OptionName {
    std::string_view Name;
    Takes Argument;
};

// A name must stand here before its branch in the parser can be reached, since unknown names are
// refused first. "--encode" has an entry and no branch: it is accepted and changes no option.
constexpr OptionName kOptions[] = {
    {"--encode", Takes::Nothing},
    {"--settings", Takes::Value},
    {"--encoder", Takes::Value},
    {"--bitrate", Takes::Value},
    {"--vbr", Takes::Value},
    {"--cbr", Takes::Nothing},
    {"--mode", Takes::Value},
    {"--jobs", Takes::Value},
    {"--preset", Takes::Value},
    {"--output-folder", Takes::Value},
    {"--pattern", Takes::Value},
    {"--keep-structure", Takes::Nothing},
    {"--no-keep-structure", Takes::Nothing},
    {"--skip-encoded", Takes::Nothing},
    {"--no-skip-encoded", Takes::Nothing},
    {"--delete-wav", Takes::Nothing},
    {"--keep-wav", Takes::Nothing},
    {"--quiet", Takes::Nothing},
    {"--show-commands", Takes::Nothing},
    {"--report", Takes::Value},
    {"--help", Takes::Nothing},
    {"-h", Takes::Nothing},
};

// Options that undo each other: both on one command line is a mistake.
constexpr std::pair<std::string_view, std::string_view> kOpposites[] = {
    {"--keep-structure", "--no-keep-structure"},
    {"--skip-encoded", "--no-skip-encoded"},
    {"--delete-wav", "--keep-wav"},
    {"--vbr", "--cbr"},
};

// What --mode takes, and the row of the channel-mode table each names.
constexpr std::pair<std::string_view, int> kModes[] = {{"stereo", 1}, {"joint", 2}, {"mono", 0}};

// The word that makes --settings take no file at all.
constexpr std::string_view kNoSettingsFile = "none";

// Only the exact spelling matches, capitals included, and nothing is abbreviated: "--job" is
// unknown, not short for "--jobs". Null means no such option.
const OptionName* Find(std::string_view name) {
    for (const OptionName& option : kOptions)
        if (option.Name == name)
            return &option;
    return nullptr;
}

// A whole number from 1 up, as typed: no sign, no blanks, nothing after it.
std::optional<int> JobsFrom(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "2x" parses as 2 and is caught
    // only by the test on end. "99999999999" sets the range error, and "0" and "-3" parse but fall
    // below 1.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

// The quotes make an empty value visible in a message, as ''.
std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// "Default, Small, Standard, High or Highest": every preset but "Custom".
std::string PresetWords() {
    std::string words;
    // The loop stops before the "Custom" row, which the command line cannot choose. With five rows
    // before it, row 4 gets " or " in front, rows 1 to 3 get a comma and row 0 gets nothing.
    for (int row = 0; row < kCustomPreset; ++row) {
        if (row > 0)
            words += row + 1 == kCustomPreset ? " or " : ", ";
        words += QualityPresetWord(row);
    }
    return words;
}

// The row of the bitrate table whose value is the text, as typed.
std::optional<int> BitrateRowOf(std::string_view text) {
    // Compared as text, not as a number, so "0128" does not find the row of "128". An empty value
    // finds no row, whatever the table holds.
    for (int row = 0; row < kBitrateRows; ++row)
        if (!text.empty() && BitrateValue(row) == text)
            return row;
    return std::nullopt;
}

std::string BitrateList() {
    std::string list;
    // Built from the table, so the error message follows any change to it; the bitrates in the
    // help text are typed by hand and do not.
    for (int row = 0; row < kBitrateRows; ++row)
        list += std::string(row == 0                  ? ""
                            : row + 1 == kBitrateRows ? " or "
                                                      : ", ") +
                std::string(BitrateValue(row));
    return list;
}

std::optional<int> VBRQualityRowOf(std::string_view text) {
    for (int row = 0; row < kVBRQualityRows; ++row)
        if (VBRQualityDigit(row) == text)
            return row;
    return std::nullopt;
}

// "mono" gives row 0, a valid answer: callers must ask whether the optional holds a value, not
// whether the row is non-zero.
std::optional<int> ModeRowOf(std::string_view text) {
    for (const auto& [name, row] : kModes)
        if (name == text)
            return row;
    return std::nullopt;
}

} // namespace

bool AsksForEncode(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Words after "--" are paths, so a file that is itself called "--encode" does not ask for
        // an encode.
        if (argument == "--")
            return false;
        if (argument == kEncodeOption)
            return true;
    }
    return false;
}

// The first mistake ends the parse, and Options then holds only what was read before it, so look
// at Ok first. Paths keep the order typed. A repeated option takes its last value: "--jobs 2
// --jobs 4" leaves 4.
EncodeOptionsParse ParseEncodeOptions(const std::vector<std::string>& arguments) {
    EncodeOptionsParse parse;
    EncodeOptions& options = parse.Options;
    // Marks the shared result as failed and returns a copy of it, so that each check can report
    // and leave in one statement.
    const auto wrong = [&parse](std::string error) {
        parse.Ok = false;
        parse.Error = std::move(error);
        return parse;
    };
    std::vector<std::string_view> given; // the options named, for the opposites
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty word and a lone "-" count as paths. Options may stand between paths: "a.wav
        // --cbr b.wav" gives two paths and the option.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.Paths.push_back(argument);
            continue;
        }
        // Only the first "--" is dropped. A second one is caught by the test above and becomes a
        // path.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--jobs=2" as well as "--jobs 2".
        const std::size_t equals = argument.find('=');
        // Without "=" the position is npos and substr takes the whole word. The first "=" splits,
        // so "--pattern=a=b" has the value "a=b".
        const std::string_view name = std::string_view(argument).substr(0, equals);
        const OptionName* option = Find(name);
        if (!option)
            return wrong(Format(Tr("Unknown option %1."), {Quoted(name)}));
        std::string value;
        // The next word is taken as the value whatever it looks like: "--output-folder --quiet"
        // names a folder "--quiet". Stepping i past it keeps it from being read again as a path or
        // option. "--pattern=" gives an empty value, which is not a missing one.
        if (option->Argument == Takes::Value) {
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return wrong(Format(Tr("Missing value after %1."), {Quoted(name)}));
        } else if (equals != std::string::npos) {
            // "--quiet=no" is refused here; otherwise it would switch quiet on.
            return wrong(Format(Tr("The option %1 takes no value."), {Quoted(name)}));
        }
        given.push_back(option->Name);

        if (name == "--settings") {
            if (value.empty())
                return wrong(Tr("--settings needs the name of a settings file, or none."));
            // Both fields are set each time, so the last --settings wins over an earlier file or
            // "none". A file really called "none" can be given as "./none".
            options.BuiltInSettings = value == kNoSettingsFile;
            if (options.BuiltInSettings)
                options.SettingsFile.reset();
            else
                options.SettingsFile = value;
        } else if (name == "--encoder") {
            if (value.empty())
                return wrong(Tr("--encoder needs the path of the encoder."));
            options.Encoder = value;
        } else if (name == "--bitrate") {
            options.Bitrate = BitrateRowOf(value);
            // Tests whether a row was found; row 0 passes.
            if (!options.Bitrate)
                return wrong(Format(Tr("--bitrate takes one of %1 (kbit/s), not %2."),
                                    {BitrateList(), Quoted(value)}));
        } else if (name == "--vbr") {
            options.VBRQuality = VBRQualityRowOf(value);
            if (!options.VBRQuality)
                return wrong(Format(Tr("--vbr takes a quality from 0 (best) to 9 (smallest file), not %1."),
                                    {Quoted(value)}));
        } else if (name == "--cbr") {
            options.CBR = true;
        } else if (name == "--mode") {
            options.Output = ModeRowOf(value);
            if (!options.Output)
                return wrong(
                    Format(Tr("--mode takes one of stereo, joint or mono, not %1."), {Quoted(value)}));
        } else if (name == "--jobs") {
            // Only the lower bound is checked here: "--jobs 500" is accepted and stored as 500.
            const std::optional<int> jobs = JobsFrom(value);
            if (!jobs)
                return wrong(Format(Tr("--jobs takes a whole number from 1 up, not %1."), {Quoted(value)}));
            options.Jobs = jobs;
        } else if (name == "--preset") {
            const std::optional<int> preset = QualityPresetByWord(value);
            // The word for the "Custom" row is refused as well, so what is accepted agrees with
            // the list in the message. The empty test must come first, since the second one reads
            // the value.
            if (!preset || *preset == kCustomPreset)
                // TRANSLATORS: %1 the preset words ("voice, radio, ..."), %2 the word given.
                return wrong(Format(Tr("--preset takes %1, not %2."), {PresetWords(), Quoted(value)}));
            options.Preset = preset;
        } else if (name == "--output-folder") {
            // Empty is allowed here and for --pattern, unlike --encoder: it asks for the MP3
            // beside its recording, or for the usual names.
            options.OutputFolder = value;
        } else if (name == "--pattern") {
            options.Pattern = value;
        } else if (name == "--keep-structure" || name == "--no-keep-structure") {
            // One branch serves both spellings, and the name itself gives the value. Naming both
            // is caught after the loop.
            options.KeepStructure = name == "--keep-structure";
        } else if (name == "--skip-encoded" || name == "--no-skip-encoded") {
            options.SkipEncoded = name == "--skip-encoded";
        } else if (name == "--delete-wav" || name == "--keep-wav") {
            options.DeleteWav = name == "--delete-wav";
        } else if (name == "--quiet") {
            options.Quiet = true;
        } else if (name == "--report") {
            if (value.empty())
                return wrong(Tr("--report needs the name of the report file to write."));
            options.ReportFile = value;
        } else if (name == "--show-commands") {
            options.ShowCommands = true;
        } else if (name == "--help" || name == "-h") {
            options.Help = true;
        }
    }
    // Help comes before the checks below, so "--encode --help" needs no path. An unknown option or
    // a bad value still fails, even after --help.
    if (options.Help)
        return parse;
    const auto named = [&given](std::string_view name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    // Goes by the names given, not the stored values, because a later option may have overwritten
    // an earlier one. The message names the pair in table order, however it was typed.
    for (const auto& [one, other] : kOpposites)
        if (named(one) && named(other))
            // TRANSLATORS: two options ("--delete-wav", "--keep-wav").
            return wrong(Format(Tr("%1 and %2 contradict each other."), {one, other}));
    if (options.Paths.empty())
        return wrong(Tr("--encode needs at least one file or folder to encode."));
    return parse;
}

std::string EncodeHelpText() {
    // The whole text is one message for translation. As a raw string it prints its line breaks and
    // quotes as they stand, and a closing parenthesis directly followed by a double quote would
    // end it early.
    return Tr(R"(Usage: vellomar --encode [options] PATH...
Encodes the recordings named, and those in the folders named, without a
window: with the settings the window uses (its SETTINGS.INI; where there is
none, the built-in settings and the lame found on the PATH), the same checks
of every MP3 and the same rules for deleting a WAV file. Needs no display.

Settings (each overrides its setting for this run only; nothing is saved):
  --settings FILE       Take the settings from FILE instead of the window's
                        SETTINGS.INI; FILE must exist and be readable.
  --settings none       Take the built-in settings, whatever file exists.
  --encoder PATH        Run the encoder at PATH (otherwise the settings'
                        location, or where that is empty the lame on the PATH).
  --bitrate KBPS        Constant bitrate in kbit/s: 32, 40, 48, 56, 64, 80,
                        96, 112, 128, 160, 192, 224, 256 or 320.
  --vbr QUALITY         Variable bitrate of quality 0 (best) to 9 (smallest).
  --cbr                 Constant bitrate: variable bitrate off.
  --mode MODE           Channel mode: stereo, joint or mono.
  --jobs N              Encodes at once: N encoders side by side (at most the
                        number of processors, and 16).
  --preset NAME         Quality as the window's "Quality" list sets it:
                        default (CBR 128 kbit/s), small (VBR V5), standard
                        (VBR V2), high (VBR V0) or highest (CBR 320 kbit/s).
  --output-folder DIR   Write the MP3 files to DIR, which must exist (checked
                        before anything is encoded); an empty DIR writes each
                        beside its recording.
  --pattern PATTERN     Name each MP3 from its tags, "/" making folders, e.g.
                        "{albumartist}/{album}/{track} - {title}"; places:
                        {artist} {albumartist} {album} {year} {track} {title}
                        {genre} {folder} {name}. Empty: the usual names.
  --keep-structure, --no-keep-structure
                        Keep folder structure (or not): the MP3s of a folder
                        named go below DIR in that folder's own structure.
  --skip-encoded, --no-skip-encoded
                        Skip files already encoded (or not): a recording whose
                        MP3 is already there and whole is not encoded again.
  --delete-wav          Delete each WAV file once its MP3 is proved whole.
  --keep-wav            Keep every WAV file.

Output:
  --quiet               Print only the files that failed and the closing counts.
  --report FILE         Write a report to FILE (JSON Lines): one line per file
                        as it ends, with its source, MP3, result, reason,
                        seconds of audio, seconds taken, MP3 bytes and bitrate.
  --show-commands       Print each file's encoder command line as "Switch
                        LAME/Parameters" shows it; encode nothing.
  -h, --help            Show this help and exit.
  --                    End the options: every argument after it names a file
                        or folder, also one that begins with "-".

Each finished file gets a line with its time, MP3 size and average bitrate;
when standard output is no terminal, a progress line (files done, per cent,
time left) follows at least every 30 seconds while files are encoded.

Exit status: 0 when every file went through (skipped ones included); 1 when a
file failed or a WAV file could not be deleted; 2 for a wrong option or
value, a missing path or output folder, or a settings file that cannot be
read (nothing is encoded then); 130 when stopped by Ctrl+C or SIGTERM (the
running encoders are ended, their unfinished MP3 files removed and their
recordings kept). See vellomar(1).
)");
}

} // namespace vellomar::cli
