/*
 * Turns the parsed options of a terminal run into the settings it encodes with and the recordings
 * it queues. One TEncodeSettings value passes through the steps: it is loaded, overridden, then
 * given its encoder. The checks for an ineffective override and for the output folder judge that
 * final value, so they must come after ApplyOverrides. Problems go back to the caller as text, and
 * nothing is printed here. Collecting the sources depends on the paths alone, not on the settings.
 */
#include "RunInputs.h"

#include "AudioFiles.h"
#include "FolderWalk.h"
#include "IniFile.h"
#include "QualityPresets.h"
#include "SettingsFile.h"
#include "SettingsMessages.h"
#include "TerminalText.h"

#include <exception>
#include <system_error>

namespace fs = std::filesystem;

namespace vellomar::cli {

namespace {

// Absolute, with "." and ".." taken out as the window's queue does.
fs::path CleanAbsolute(const fs::path& path) {
    // The error code form doesn't throw when the system can't resolve the path; the path as given
    // is then used.
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        absolute = path;
    fs::path clean = absolute.lexically_normal();
    // After normalising, "/music/in/" still ends in a separator and has no filename, so its parent
    // "/music/in" is taken. A bare root "/" has no relative part and stays as it is.
    if (clean.has_relative_path() && !clean.has_filename())
        clean = clean.parent_path(); // "dir/" names the folder "dir"
    return clean;
}

} // namespace

std::string Utf8Of(const fs::path& path) {
    // u8string gives char8_t text, which doesn't convert to std::string, so the bytes are copied
    // over one by one, unchanged.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

RunSettings LoadRunSettings(const std::optional<std::string>& namedFile, const fs::path& windowFile,
                            bool builtIn) {
    RunSettings result;
    if (builtIn) {
        result.BuiltIn = true;
        return result;
    }
    result.File = namedFile ? CleanAbsolute(fs::u8path(*namedFile)) : windowFile;
    if (!namedFile) {
        // symlink_status doesn't follow links, so a link whose target is gone counts as present
        // and goes on to be loaded rather than falling back to the defaults.
        std::error_code error;
        // Not there at all; a file that cannot be looked at is read, and its error told.
        if (fs::symlink_status(result.File, error).type() == fs::file_type::not_found) {
            result.BuiltIn = true;
            return result;
        }
    }
    if (namedFile) {
        // A missing file would read as the defaults: never for a file asked for by name.
        std::error_code error;
        // Unlike the check above, this follows links, so a named link to a missing target is
        // refused. A status that can't be determined also fails the exists test, and the system's
        // own message is then shown.
        const fs::file_status status = fs::status(result.File, error);
        if (!fs::exists(status)) {
            result.Ok = false;
            result.Message =
                CannotRead(result.File, error ? error.message() : Tr("No such file or directory"));
            return result;
        }
        if (!fs::is_regular_file(status)) {
            result.Ok = false;
            result.Message = CannotRead(result.File, Tr(kNotAFileReason));
            return result;
        }
    }
    // An exception while loading becomes the same kind of result as a reported failure, so the
    // caller has just Ok and Message to look at.
    try {
        const SettingsLoad load = LoadSettingsFile(result.File, TEncodeSettings());
        result.Ok = load.Ok;
        result.Message = load.Message;
        result.Settings = load.Settings;
    } catch (const std::exception& failure) {
        result.Ok = false;
        result.Message = CannotRead(result.File, failure.what());
    }
    return result;
}

void ApplyOverrides(const EncodeOptions& options, TEncodeSettings& settings) {
    // First: an option that sets one of the preset's controls goes over it.
    if (options.Preset) {
        ApplyQualityPreset(settings, *options.Preset);
        settings.QualityPreset = *options.Preset;
    }
    if (options.Jobs)
        settings.EncodesAtOnce = NearestEncodesAtOnce(*options.Jobs);
    // An empty name has to stay empty instead of being resolved as a path: OutputFolderProblem
    // takes an empty MP3Dir as nothing to check.
    if (options.OutputFolder)
        settings.MP3Dir = options.OutputFolder->empty()
                              ? std::string()
                              : Utf8Of(CleanAbsolute(fs::u8path(*options.OutputFolder)));
    if (options.DeleteWav)
        settings.DeleteWAVFile = *options.DeleteWav;
    if (options.Pattern)
        settings.OutputPattern = *options.Pattern;
    if (options.KeepStructure)
        settings.KeepFolderStructure = *options.KeepStructure;
    if (options.SkipEncoded)
        settings.SkipEncoded = *options.SkipEncoded;
    if (options.Bitrate)
        settings.Bitrate = *options.Bitrate;
    if (options.VBRQuality) {
        // A quality is the quality switch's: the method of bounds has none.
        settings.VBR = true;
        settings.VBRMethod = VBRMethodKind::QualitySwitch;
        settings.VBRQuality = *options.VBRQuality;
    }
    // Comes after the preset and --vbr, so it wins over both: VBR ends false, while the method and
    // quality they set stay in place.
    if (options.CBR)
        settings.VBR = false;
    if (options.Output)
        settings.Output = *options.Output;
}

// The encoder chosen is written to settings.Location; the returned text is empty on success. A
// location from the settings isn't checked here, and an empty answer from onPath isn't reported as
// a problem either.
std::string ChooseEncoder(const EncodeOptions& options, TEncodeSettings& settings,
                          const std::function<std::string()>& onPath) {
    if (options.Encoder) {
        const fs::path encoder = CleanAbsolute(fs::u8path(*options.Encoder));
        std::error_code error;
        const fs::file_status status = fs::status(encoder, error);
        if (!fs::exists(status))
            return Format(Tr("The encoder %1 does not exist."), {Utf8Of(encoder)});
        if (!fs::is_regular_file(status))
            return Format(Tr("The encoder %1 is not a file."), {Utf8Of(encoder)});
        settings.Location = Utf8Of(encoder);
    } else if (settings.Location.empty()) {
        settings.Location = onPath();
    }
    return {};
}

std::string IneffectiveOverride(const EncodeOptions& options, const TEncodeSettings& settings) {
    if (options.Bitrate && options.VBRQuality)
        return Tr("--bitrate sets a constant bitrate and --vbr a variable one: give one of them.");
    // settings must already hold the overrides: with --bitrate and --cbr, VBR is false by now and
    // nothing is reported. Where VBR is still on, the message blames the preset if one was given,
    // otherwise the settings.
    if (options.Bitrate && settings.VBR) {
        const std::string bitrate(BitrateValue(*options.Bitrate));
        if (options.Preset)
            // TRANSLATORS: %1 the preset's word ("standard"), %2 the bitrate.
            return Format(
                Tr("--bitrate sets the constant bitrate, but variable bitrate is on (by --preset %1): add "
                   "--cbr to encode at %2 kbit/s."),
                {QualityPresetWord(*options.Preset), bitrate});
        return Format(
            Tr("--bitrate sets the constant bitrate, but variable bitrate is on (in the settings): add "
               "--cbr to encode at %1 kbit/s."),
            {bitrate});
    }
    return {};
}

std::string OutputFolderProblem(const TEncodeSettings& settings, bool named) {
    if (settings.MP3Dir.empty())
        return {};
    std::error_code error;
    if (fs::is_directory(fs::u8path(settings.MP3Dir), error))
        return {};
    // A folder that simply doesn't exist may also set the error code, so that one code is kept
    // apart from real failures such as denied access.
    const bool unreachable = error && error != std::errc::no_such_file_or_directory;
    const std::string why = unreachable ? error.message() : "";
    // This call reuses error, so the reason has to be taken out before it. For an MP3Dir that
    // names a regular file, unreachable is false and exists is true, which picks the "is not a
    // folder" text.
    const bool exists = !unreachable && fs::exists(fs::u8path(settings.MP3Dir), error);
    if (named)
        return Format(unreachable ? Tr("The output folder %1, cannot be reached: %2.")
                      : exists    ? Tr("The output folder %1, is not a folder.")
                                  : Tr("The output folder %1, does not exist."),
                      {settings.MP3Dir, why});
    return Format(unreachable ? Tr("The output folder of the settings, %1, cannot be reached: %2.")
                  : exists    ? Tr("The output folder of the settings, %1, is not a folder.")
                              : Tr("The output folder of the settings, %1, does not exist."),
                  {settings.MP3Dir, why});
}

// Files and Shown run in parallel: entry i of one belongs to entry i of the other, so each branch
// that adds to one must add to the other. A bad path doesn't end the loop, so the caller can
// report all of them at once.
RunSources CollectSources(const std::vector<std::string>& paths) {
    RunSources sources;
    for (const std::string& given : paths) {
        const fs::path path = fs::u8path(given);
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (given.empty() || !fs::exists(status)) {
            sources.Problems.push_back(given + ": " +
                                       (error ? error.message() : Tr("No such file or directory")));
        } else if (fs::is_directory(status)) {
            // A folder named that cannot be read is a wrong request; one
            // below it is named and the rest taken, as the window does.
            if (fs::directory_iterator(path, error); error) {
                sources.Problems.push_back(given + ": " + error.message());
                // Skips the walk, so the folder isn't also listed as an empty one.
                continue;
            }
            FolderContents contents = SourcesInFolder(given);
            sources.Unreadable.insert(sources.Unreadable.end(), contents.Unreadable.begin(),
                                      contents.Unreadable.end());
            // A folder can be listed here and also have entries in Unreadable, when its readable
            // part holds no recording.
            if (contents.Sources.empty())
                sources.EmptyFolders.push_back(given);
            sources.Files.insert(sources.Files.end(), contents.Sources.begin(), contents.Sources.end());
            for (const QueuedSource& source : contents.Sources)
                sources.Shown.push_back(ShownSource(source, source.Path));
        } else if (!fs::is_regular_file(status) || !IsSourceFile(Utf8Of(path.filename()))) {
            sources.Problems.push_back(Format(Tr("%1: not a WAV, FLAC, AIFF, Ogg or Opus file"), {given}));
        } else {
            // The queue gets the absolute path and the output lines keep what was typed: "a.wav"
            // named in /music is queued as "/music/a.wav" and shown as "a.wav".
            sources.Files.push_back({Utf8Of(CleanAbsolute(path)), {}});
            sources.Shown.push_back(given);
        }
    }
    return sources;
}

} // namespace vellomar::cli
