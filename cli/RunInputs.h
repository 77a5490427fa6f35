#pragma once

// What a run from the terminal starts from: the settings the window would
// use (or the file named), with this run's overrides, and the queue made of
// the paths named. Anything that would make the run use other settings or
// other files than asked for is an error here, before anything is encoded.

#include "EncodeOptions.h"
#include "EncodeSettings.h"
#include "QueuedSource.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vellomar::cli {

// A path's text in UTF-8, as the core takes paths.
std::string Utf8Of(const std::filesystem::path& path);

struct RunSettings {
    bool Ok = true;
    std::string Message; // which file and why, when !Ok
    std::filesystem::path File;
    bool BuiltIn = false; // no file was read: the defaults
    TEncodeSettings Settings;
};

// The named file must exist and be read whole. Without one, the window's
// SETTINGS.INI by its location rules: missing, the built-in settings (the
// defaults, as the window starts with); there but unreadable, it is an error
// (the window would show a box and start with the defaults). `builtIn`
// (--settings none): the built-in settings, whatever file exists.
RunSettings LoadRunSettings(const std::optional<std::string>& namedFile,
                            const std::filesystem::path& windowFile, bool builtIn = false);

// This run's overrides; an output folder named is made absolute.
void ApplyOverrides(const EncodeOptions& options, TEncodeSettings& settings);

// The encoder this run starts: the one --encoder names (made absolute; it
// must be a file), else the settings' location, and where that is empty the
// one `onPath` finds. Why the one named cannot be, or empty.
std::string ChooseEncoder(const EncodeOptions& options, TEncodeSettings& settings,
                          const std::function<std::string()>& onPath);

// An override that would do nothing with these settings, said so rather
// than ignored; empty when there is none.
std::string IneffectiveOverride(const EncodeOptions& options, const TEncodeSettings& settings);

// Why the output folder cannot take MP3s, or empty. `named`: it came from
// --output-folder rather than from the settings file.
std::string OutputFolderProblem(const TEncodeSettings& settings, bool named);

struct RunSources {
    std::vector<QueuedSource> Files;       // absolute paths, in the order named
    std::vector<std::string> Shown;        // how the lines name each of Files (see ShownSource)
    std::vector<std::string> Problems;     // paths that name no recording, folders named that cannot be read
    std::vector<std::string> Unreadable;   // folders below a folder named that could not be read, and why
    std::vector<std::string> EmptyFolders; // folders named that hold no recording
};

// The files the queue takes from the paths named, as the window takes them
// from its command line: existing regular files of a kind the encoder reads,
// and every such file below a folder named, as the folder walk finds them.
RunSources CollectSources(const std::vector<std::string>& paths);

} // namespace vellomar::cli
