/*
 * Builds the encoder's command line and decides where each MP3 goes. An EncoderCommand grows in
 * two forms at once, one line of text and a list of separate arguments. BuildBaseCommand turns the
 * settings into the switches that files share; BuildFileCommand copies that base and adds the
 * paths and tags of one source. Mp3PathOf picks the output path from the name pattern, the kept
 * folder structure or the plain output folder, in that order, and FoldersMadeBelow and ListNameOf
 * follow the same choice.
 */
#include "CommandLine.h"

#include "NamePattern.h"
#include "TagPrecedence.h"
#include "TextHelpers.h"

namespace vellomar {

EncoderCommand::EncoderCommand(std::string_view program)
    : m_text(program), m_arguments{std::string(program)} {}

void EncoderCommand::AddSwitch(std::string_view literal) {
    m_text += literal;
    // " -m " -> "-m": the literal's blanks separate it in the text only.
    m_arguments.emplace_back(TrimmedOf(literal, " "));
}

// " -b " with "128" adds " -b 128" to the text, and "-b" and "128" as two arguments.
void EncoderCommand::AddSwitchWithValue(std::string_view literal, std::string_view value) {
    AddSwitch(literal);
    m_text += value;
    // A missing table value shows as a bare switch; passing "" would hand the
    // encoder an argument that was never there.
    if (!value.empty())
        m_arguments.emplace_back(value);
}

// The quotes belong to the text only. The argument holds the bare value, so a path with blanks
// stays one argument, and an empty value still counts as one.
void EncoderCommand::AddQuoted(std::string_view value) {
    m_text.append(" \"").append(value).append("\"");
    m_arguments.emplace_back(value);
}

void EncoderCommand::AddOptionQuoted(std::string_view option, std::string_view value) {
    m_text.append(" ").append(option);
    m_arguments.emplace_back(option);
    AddQuoted(value);
}

// Goes into the arguments alone, so the text does not show the picture and cannot stand in for the
// argument list.
void EncoderCommand::AddPictureFile(std::string_view path) {
    m_arguments.emplace_back("--ti");
    m_arguments.emplace_back(path);
}

namespace {

// All three are needed: without an output folder there is nothing to rebuild the structure in, and
// without an added folder nothing to measure it from.
bool KeepsStructure(const QueuedSource& source, const TEncodeSettings& s) {
    return s.KeepFolderStructure && !s.MP3Dir.empty() && !source.AddedFolder.empty();
}

} // namespace

std::string Mp3PathOf(const QueuedSource& source, const TEncodeSettings& s, const SourceTags& tags,
                      char separator) {
    // A pattern overrules the kept structure; the source's subfolders then reach the path only
    // through values.Folder.
    if (!s.OutputPattern.empty()) {
        const std::string root = source.LibraryRoot.empty() ? source.AddedFolder : source.LibraryRoot;
        PatternValues values{ChosenTagsFor(source.Path, s, tags, separator), {}, BaseNameOf(source.Path, separator)};
        // The folders between the root and the file, "/" between them.
        const std::string folder = FolderOf(source.Path, separator);
        // FolderOf ends in a separator, hence the 2 taken off. Root "/m" and folder "/m/a/b/" give
        // substr(3, 3), "a/b"; a file directly in the root leaves Folder empty. Matching root plus
        // separator keeps "/music2" from passing as part of "/music".
        if (!root.empty() && folder.size() > root.size() + 1 && folder.starts_with(root + separator)) {
            values.Folder = folder.substr(root.size() + 1, folder.size() - root.size() - 2);
            for (char& c : values.Folder)
                if (c == separator)
                    c = '/';
        }
        return FoldersMadeBelow(source, s, separator) + separator +
               PatternedName(s.OutputPattern, values, separator);
    }
    if (KeepsStructure(source, s))
        return StructuredOutputPathFor(source.Path, s.MP3Dir,
                                       source.LibraryRoot.empty() ? source.AddedFolder : source.LibraryRoot,
                                       separator);
    return OutputPathFor(source.Path, s.MP3Dir, separator);
}

// Works without the source's own tags, so under a pattern that uses tags the path may differ from
// the one made with them.
std::string Mp3PathOf(const QueuedSource& source, const TEncodeSettings& s, char separator) {
    return Mp3PathOf(source, s, SourceTags{}, separator);
}

// Empty when neither a pattern nor the kept structure is in use. A pattern without an output
// folder builds beside the source: "/m/a/" is returned as "/m/a".
std::string FoldersMadeBelow(const QueuedSource& source, const TEncodeSettings& s, char separator) {
    if (!s.OutputPattern.empty()) {
        if (!s.MP3Dir.empty())
            return s.MP3Dir;
        std::string folder = FolderOf(source.Path, separator);
        if (folder.size() > 1) // a root keeps its separator
            folder.pop_back();
        return folder;
    }
    return KeepsStructure(source, s) ? s.MP3Dir : std::string();
}

std::string ListNameOf(const QueuedSource& source, const TEncodeSettings& s, char separator) {
    return ListNameOf(source, s, Mp3PathOf(source, s, separator), separator);
}

std::string ListNameOf(const QueuedSource& source, const TEncodeSettings& s, const std::string& mp3Path,
                       char separator) {
    if (KeepsStructure(source, s) || !s.OutputPattern.empty())
        return mp3Path;
    return ListNameFor(source.Path, separator);
}

// Only the location is lower-cased, so kEncoderFileName has to be lower case itself. A match
// anywhere in the location counts.
bool IsEncoderLocation(std::string_view location) {
    return LowerCaseAscii(location).find(kEncoderFileName) != std::string::npos;
}

// Each literal starts with a blank, which keeps the switches apart in the text. PsychoAcoustics,
// Original and BlockTypeControl work in reverse: their switch is added when the setting is off.
EncoderCommand BuildBaseCommand(const TEncodeSettings& s) {
    EncoderCommand command(s.Location);
    const auto addIf = [&](bool condition, std::string_view literal) {
        if (condition)
            command.AddSwitch(literal);
    };
    addIf(s.ImprovedQuality, " -h");
    addIf(!s.PsychoAcoustics, " -f");
    addIf(s.CRC, " -p");
    addIf(!s.Original, " -o");
    addIf(s.Copyright, " -c");
    addIf(s.ATHOnly, " --athonly");
    addIf(s.Voice, " --voice");
    addIf(s.SwapBytes, " -x");
    addIf(s.Filters, " -k");
    addIf(s.ShortBlocks, " --noshort");
    addIf(!s.BlockTypeControl, " -d");
    addIf(s.Scalefac, " -Y");
    addIf(s.SubBlock, " -Z");
    addIf(s.BitReservoir, " --nores");
    command.AddSwitchWithValue(" -m ", OutputLetter(s.Output));
    // -b has two meanings here: the lower bound beside -B in the MinMax method, the one bitrate
    // when VBR is off. Any other VBR method but QualitySwitch passes -v without a quality or
    // bounds.
    if (s.VBR) {
        command.AddSwitch(" -v");
        if (s.VBRMethod == VBRMethodKind::QualitySwitch) {
            command.AddSwitchWithValue(" -V ", VBRQualityDigit(s.VBRQuality));
        } else if (s.VBRMethod == VBRMethodKind::MinMax) {
            command.AddSwitchWithValue(" -b ", BitrateValue(s.MinVBR));
            command.AddSwitchWithValue(" -B ", BitrateValue(s.MaxVBR));
        }
        // LAME's switch that leaves the Xing VBR tag out of the file.
        addIf(s.NoVBRTag, " -t");
    } else {
        command.AddSwitchWithValue(" -b ", BitrateValue(s.Bitrate));
    }
    return command;
}

EncoderCommand BuildFileCommand(const EncoderCommand& base, std::string_view wavPath,
                                const TEncodeSettings& s, char separator) {
    return BuildFileCommand(base, wavPath, s, SourceTags{}, separator);
}

EncoderCommand BuildFileCommand(const EncoderCommand& base, std::string_view wavPath,
                                const TEncodeSettings& s, const SourceTags& tags, char separator) {
    // A bare path carries no added folder, so the folder structure is not kept for it.
    return BuildFileCommand(base, QueuedSource{std::string(wavPath), {}}, s, tags, separator);
}

EncoderCommand BuildFileCommand(const EncoderCommand& base, const QueuedSource& source,
                                const TEncodeSettings& s, const SourceTags& tags, char separator) {
    return BuildFileCommand(base, source, Mp3PathOf(source, s, tags, separator), s, tags, separator);
}

// The other overloads end here. The path is taken as given, so a caller can pass one it has
// already settled on. base is copied, not changed, and can serve the next file; the source must
// come before the MP3, as the encoder tells them apart by position.
EncoderCommand BuildFileCommand(const EncoderCommand& base, const QueuedSource& source,
                                const std::string& mp3Path, const TEncodeSettings& s, const SourceTags& tags,
                                char separator) {
    const std::string_view wavPath = source.Path;
    EncoderCommand command = base;
    command.AddQuoted(wavPath);
    command.AddQuoted(mp3Path);
    const auto addIfAny = [&command](std::string_view option, std::string_view value) {
        if (!value.empty())
            command.AddOptionQuoted(option, value);
    };
    // Title and Artist are passed whenever they are set, even to an empty text; the other texts
    // are left out when empty.
    const ChosenTags mp3 = ChosenTagsFor(wavPath, s, tags, separator);
    if (mp3.Title)
        command.AddOptionQuoted("--tt", *mp3.Title);
    if (mp3.Artist)
        command.AddOptionQuoted("--ta", *mp3.Artist);
    addIfAny("--tl", mp3.Album);
    addIfAny("--ty", mp3.Year);
    addIfAny("--tc", mp3.Comment);
    if (mp3.GenreNumber)
        command.AddOptionQuoted("--tg", std::to_string(*mp3.GenreNumber));
    else
        addIfAny("--tg", mp3.GenreText); // the encoder keeps a name of its own as text
    addIfAny("--tn", mp3.TrackText);
    // The album artist travels as a raw ID3v2 frame: "Various" is passed as --tv "TPE2=Various".
    if (!mp3.AlbumArtist.empty())
        command.AddOptionQuoted("--tv", "TPE2=" + mp3.AlbumArtist);
    return command;
}

} // namespace vellomar
