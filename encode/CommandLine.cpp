/*
 * Builds an encoder's command line in two parallel forms: one text to show and one list of
 * separate arguments, which the Add methods extend together so that both describe the same call.
 * BuildBaseCommand turns the settings shared by a run into switches, and BuildFileCommand copies
 * that result and appends one file's paths and tags.
 */
#include "CommandLine.h"

#include "TextHelpers.h"

namespace vellomar {

EncoderCommand::EncoderCommand(std::string_view program)
    : m_text(program), m_arguments{std::string(program)} {}

// The literal carries its own blanks because it goes into the text unchanged.
void EncoderCommand::AddSwitch(std::string_view literal) {
    m_text += literal;
    // " -m " -> "-m": the literal's blanks separate it in the text only.
    m_arguments.emplace_back(TrimmedOf(literal, " "));
}

// " -b " with "192" adds " -b 192" to the text, and "-b" and "192" as two arguments.
void EncoderCommand::AddSwitchWithValue(std::string_view literal, std::string_view value) {
    AddSwitch(literal);
    m_text += value;
    // A missing table value shows as a bare switch; passing "" would hand the
    // encoder an argument that was never there.
    if (!value.empty())
        m_arguments.emplace_back(value);
}

// The quotes exist in the text only; the argument is the bare value, blanks included.
void EncoderCommand::AddQuoted(std::string_view value) {
    m_text.append(" \"").append(value).append("\"");
    m_arguments.emplace_back(value);
}

// Unlike AddSwitch, this takes the option without blanks: "--tt" and "My Song" show as --tt "My
// Song" and become two arguments.
void EncoderCommand::AddOptionQuoted(std::string_view option, std::string_view value) {
    m_text.append(" ").append(option);
    m_arguments.emplace_back(option);
    AddQuoted(value);
}

// ASCII case is ignored and the name may stand anywhere in the location; the disk is not
// consulted.
bool IsEncoderLocation(std::string_view location) {
    return LowerCaseAscii(location).find(kEncoderFileName) != std::string::npos;
}

EncoderCommand BuildBaseCommand(const TEncodeSettings& s) {
    EncoderCommand command(s.Location);
    const auto addIf = [&](bool condition, std::string_view literal) {
        if (condition)
            command.AddSwitch(literal);
    };
    addIf(s.ImprovedQuality, " -h");
    // Some settings are inverted: this switch is added when the setting is off.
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
        // Here -b is the one bitrate; in the MinMax branch above it is the lower bound.
        command.AddSwitchWithValue(" -b ", BitrateValue(s.Bitrate));
    }
    return command;
}

EncoderCommand BuildFileCommand(const EncoderCommand& base, std::string_view wavPath,
                                const TEncodeSettings& s, char separator) {
    // A copy, so one base serves many files without collecting their paths.
    EncoderCommand command = base;
    command.AddQuoted(wavPath);
    command.AddQuoted(OutputPathFor(wavPath, s.MP3Dir, separator));
    // A title taken from the file name wins over the fixed one, and an empty fixed title adds no
    // option.
    if (s.ID3TitleByFileName)
        command.AddOptionQuoted("--tt", TitleFromFileName(wavPath));
    else if (!s.ID3Title.empty())
        command.AddOptionQuoted("--tt", s.ID3Title);
    if (s.ID3ArtistByFileName)
        command.AddOptionQuoted("--ta", ArtistFromFileName(wavPath, separator));
    else if (!s.ID3Artist.empty())
        command.AddOptionQuoted("--ta", s.ID3Artist);
    if (!s.ID3Album.empty())
        command.AddOptionQuoted("--tl", s.ID3Album);
    if (!s.ID3Year.empty())
        command.AddOptionQuoted("--ty", s.ID3Year);
    if (!s.ID3Comment.empty())
        command.AddOptionQuoted("--tc", s.ID3Comment);
    if (const auto genre = GenreNumber(s.ID3Genre))
        command.AddOptionQuoted("--tg", std::to_string(*genre));
    return command;
}

} // namespace vellomar
