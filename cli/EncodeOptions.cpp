#include "EncodeOptions.h"

#include "QualityPresets.h"

#include <charconv>
#include <string_view>

namespace vellomar::cli {

namespace {

enum class Takes { Nothing, Value };

struct OptionName {
    std::string_view Name;
    Takes Argument;
};

constexpr OptionName kOptions[] = {
    {"--encode", Takes::Nothing},
    {"--settings", Takes::Value},
    {"--jobs", Takes::Value},
    {"--preset", Takes::Value},
    {"--output-folder", Takes::Value},
    {"--keep-structure", Takes::Nothing},
    {"--skip-encoded", Takes::Nothing},
    {"--delete-wav", Takes::Nothing},
    {"--keep-wav", Takes::Nothing},
    {"--show-commands", Takes::Nothing},
    {"--report", Takes::Value},
    {"--help", Takes::Nothing},
    {"-h", Takes::Nothing},
};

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
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// "Default, Small, Standard, High or Highest": every preset but "Custom".
std::string PresetWords() {
    std::string words;
    for (int row = 0; row < kCustomPreset; ++row) {
        if (row > 0)
            words += row + 1 == kCustomPreset ? " or " : ", ";
        words += QualityPresetWord(row);
    }
    return words;
}

} // namespace

bool AsksForEncode(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == kEncodeOption)
            return true;
    }
    return false;
}

EncodeOptionsParse ParseEncodeOptions(const std::vector<std::string>& arguments) {
    EncodeOptionsParse parse;
    EncodeOptions& options = parse.Options;
    const auto wrong = [&parse](std::string error) {
        parse.Ok = false;
        parse.Error = std::move(error);
        return parse;
    };
    bool deleteGiven = false;
    bool keepGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.Paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--jobs=2" as well as "--jobs 2".
        const std::size_t equals = argument.find('=');
        const std::string_view name = std::string_view(argument).substr(0, equals);
        const OptionName* option = Find(name);
        if (!option)
            return wrong("Unknown option " + Quoted(name) + ".");
        std::string value;
        if (option->Argument == Takes::Value) {
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return wrong("Missing value after " + Quoted(name) + ".");
        } else if (equals != std::string::npos) {
            return wrong("The option " + Quoted(name) + " takes no value.");
        }

        if (name == "--settings") {
            if (value.empty())
                return wrong("--settings needs the name of a settings file.");
            options.SettingsFile = value;
        } else if (name == "--jobs") {
            const std::optional<int> jobs = JobsFrom(value);
            if (!jobs)
                return wrong("--jobs takes a whole number from 1 up, not " + Quoted(value) + ".");
            options.Jobs = jobs;
        } else if (name == "--preset") {
            const std::optional<int> preset = QualityPresetByWord(value);
            if (!preset || *preset == kCustomPreset)
                return wrong("--preset takes " + PresetWords() + ", not " + Quoted(value) + ".");
            options.Preset = preset;
        } else if (name == "--output-folder") {
            options.OutputFolder = value;
        } else if (name == "--keep-structure") {
            options.KeepStructure = true;
        } else if (name == "--skip-encoded") {
            options.SkipEncoded = true;
        } else if (name == "--delete-wav") {
            deleteGiven = true;
            options.DeleteWav = true;
        } else if (name == "--keep-wav") {
            keepGiven = true;
            options.DeleteWav = false;
        } else if (name == "--report") {
            if (value.empty())
                return wrong("--report needs the name of the report file to write.");
            options.ReportFile = value;
        } else if (name == "--show-commands") {
            options.ShowCommands = true;
        } else if (name == "--help" || name == "-h") {
            options.Help = true;
        }
    }
    if (options.Help)
        return parse;
    if (deleteGiven && keepGiven)
        return wrong("--delete-wav and --keep-wav contradict each other.");
    if (options.Paths.empty())
        return wrong("--encode needs at least one file or folder to encode.");
    return parse;
}

std::string EncodeHelpText() {
    return R"(Usage: vellomar --encode [options] PATH...
Encodes the recordings named, and those in the folders named, without a
window: with the settings the window uses (its SETTINGS.INI), the same checks
of every MP3 and the same rules for deleting a WAV file. Needs no display.

Options (each overrides its setting for this run only; nothing is saved):
  --settings FILE       Take the settings from FILE instead of the window's
                        SETTINGS.INI; FILE must exist and be readable.
  --jobs N              Encodes at once: N encoders side by side (at most the
                        number of processors, and 16).
  --preset NAME         Quality as the window's "Quality" list sets it:
                        default (CBR 128 kbit/s), small (VBR V5), standard
                        (VBR V2), high (VBR V0) or highest (CBR 320 kbit/s).
  --output-folder DIR   Write the MP3 files to DIR, an existing folder; an
                        empty DIR writes each beside its recording.
  --keep-structure      Keep folder structure: the MP3s of a folder named go
                        below DIR in that folder's own structure.
  --skip-encoded        Skip files already encoded: a recording whose MP3 is
                        already there and whole is not encoded again.
  --delete-wav          Delete each WAV file once its MP3 is proved whole.
  --keep-wav            Keep every WAV file.
  --report FILE         Write a report to FILE (JSON Lines): one line per file
                        as it ends, with its source, MP3, result, reason,
                        seconds of audio, seconds taken, MP3 bytes and bitrate.
  --show-commands       Print each file's encoder command line as "Switch
                        LAME/Parameters" shows it; encode nothing.
  -h, --help            Show this help and exit.
  --                    End the options: every argument after it names a file
                        or folder, also one that begins with "-".

Exit status: 0 when every file went through (skipped ones included); 1 when a
file failed or a WAV file could not be deleted; 2 for a wrong option, a
missing path or a settings file that cannot be read; 130 when stopped by
Ctrl+C or SIGTERM (the running encoders are ended, their unfinished MP3 files
removed and their recordings kept). See vellomar(1).
)";
}

} // namespace vellomar::cli
