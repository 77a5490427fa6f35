#pragma once

// The encoder command line, built in two stages: the base (program and
// option switches, once per run) and the file part (paths and tags). Each
// piece is added to the shown text and to the argument list at the same
// time, so the arguments never come from re-parsing the text: no tag or
// file name can add, drop or change an argument.

#include "EncodeSettings.h"
#include "NameRules.h"
#include "QueuedSource.h"
#include "SourceTags.h"
#include "TextHelpers.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

class EncoderCommand {
public:
    EncoderCommand() = default;
    explicit EncoderCommand(std::string_view program);

    // " -h": the text gets the literal, the arguments get "-h".
    void AddSwitch(std::string_view literal);
    // " -m " + "j": the arguments get "-m" and "j"; an empty value adds no argument.
    void AddSwitchWithValue(std::string_view literal, std::string_view value);
    // A blank and the quoted value; the value is exactly one argument as typed.
    void AddQuoted(std::string_view value);
    // " --tt" + quoted value.
    void AddOptionQuoted(std::string_view option, std::string_view value);
    // The encoder's album-art option with a picture file, in the arguments
    // only: the file is a temporary one that is gone once the pass ends, so
    // its name would mean nothing in the shown text.
    void AddPictureFile(std::string_view path);

    const std::string& Text() const { return m_text; }
    const std::vector<std::string>& Arguments() const { return m_arguments; }

private:
    std::string m_text;
    std::vector<std::string> m_arguments;
};

// The encoder's file name for the identity test.
#ifdef _WIN32
inline constexpr std::string_view kEncoderFileName = "lame.exe";
#else
inline constexpr std::string_view kEncoderFileName = "lame";
#endif

// A location names the encoder when its lower-cased copy (A to Z only)
// contains the encoder's file name.
bool IsEncoderLocation(std::string_view location);

// Where the MP3 of a queued source goes: the name the output pattern makes
// from its tags when there is one (below the output folder, else beside the
// source), else the structure-keeping rule for a file added through a folder
// while "Keep folder structure" is on, else OutputPathFor.
std::string Mp3PathOf(const QueuedSource& source, const TEncodeSettings& settings, const SourceTags& tags,
                      char separator = kPathSeparator);
// The same for a source whose tags are not read (or that has none).
std::string Mp3PathOf(const QueuedSource& source, const TEncodeSettings& settings,
                      char separator = kPathSeparator);
// The folder a source's MP3 path lies below where the run makes the folders
// between: the output folder (else the source's own folder) for a pattern,
// the output folder while the structure is kept, else none.
std::string FoldersMadeBelow(const QueuedSource& source, const TEncodeSettings& settings,
                             char separator = kPathSeparator);
// What the MP3 list shows for it: the path its MP3 got when the folder
// structure is kept or a pattern names it, else ListNameFor.
std::string ListNameOf(const QueuedSource& source, const TEncodeSettings& settings,
                       char separator = kPathSeparator);
std::string ListNameOf(const QueuedSource& source, const TEncodeSettings& settings, const std::string& mp3Path,
                       char separator = kPathSeparator);

EncoderCommand BuildBaseCommand(const TEncodeSettings& settings);
EncoderCommand BuildFileCommand(const EncoderCommand& base, std::string_view wavPath,
                                const TEncodeSettings& settings, char separator = kPathSeparator);
// Each tag comes from the first place that has it (ChosenTagsFor): the typed
// field, the source's own tag, the file-name rule, else none. The track
// number (with the total, "3/12") goes to "--tn", a genre name the genre
// table lacks goes as text. Empty tags give the command above. The picture
// is left to the run, which writes it to a file for the encoder.
EncoderCommand BuildFileCommand(const EncoderCommand& base, std::string_view wavPath,
                                const TEncodeSettings& settings, const SourceTags& tags,
                                char separator = kPathSeparator);
// The same for a queued source, whose MP3 goes where Mp3PathOf says.
EncoderCommand BuildFileCommand(const EncoderCommand& base, const QueuedSource& source,
                                const TEncodeSettings& settings, const SourceTags& tags,
                                char separator = kPathSeparator);
// The same with the MP3 path given: the one the run has claimed for it.
EncoderCommand BuildFileCommand(const EncoderCommand& base, const QueuedSource& source,
                                const std::string& mp3Path, const TEncodeSettings& settings,
                                const SourceTags& tags, char separator = kPathSeparator);

} // namespace vellomar
