#include "TerminalText.h"

#include "EncodeMessages.h"
#include "JsonLinesReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vellomar::cli {

namespace {

constexpr const char* kGreen = "\x1b[32m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kYellow = "\x1b[33m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kPlain = "\x1b[0m";

std::string Escape(unsigned char byte) {
    switch (byte) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default: {
        char text[8];
        // Byte 0x1b becomes the four characters \x1b; with the closing zero that takes five of the
        // eight bytes.
        std::snprintf(text, sizeof text, "\\x%02x", byte);
        return text;
    }
    }
}

// Columns a UTF-8 text takes, one per character; good enough for cutting a
// status line to the terminal's width.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, two bytes but
    // one column.
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

// The last `columns` characters of `text`, behind "...", when it is wider.
std::string KeepEnd(std::string_view text, std::size_t columns) {
    if (Columns(text) <= columns)
        return std::string(text);
    if (columns <= 3)
        return std::string(columns, '.');
    // Walks back from the end and counts a character when its first byte is reached, so the cut
    // never splits a UTF-8 sequence. "recording.wav" in 10 columns keeps 7 characters:
    // "...ing.wav".
    std::size_t keep = columns - 3;
    std::size_t at = text.size();
    while (at > 0 && keep > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            --keep;
    }
    return "..." + std::string(text.substr(at));
}

} // namespace

std::string Printable(std::string_view text) {
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed, bytes from 0x80 up would compare as below 0x20
        // and every accented letter would be escaped.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            printable += Escape(byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls, in UTF-8.
            printable += Escape(static_cast<unsigned char>(text[++i]));
        } else if (byte >= 0x80 && byte <= 0x9F &&
                   (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80)) {
            // A lone C1 byte outside UTF-8, which some terminals obey.
            printable += Escape(byte);
        } else {
            // Ordinary UTF-8 comes through whole: in a dash, E2 80 93, the bytes 80 and 93 follow
            // a byte of 0x80 or more and so are not taken for lone controls. C2 9B, in contrast,
            // becomes the text \x9b.
            printable += static_cast<char>(byte);
        }
    }
    return printable;
}

namespace {

// One decimal, with the language's decimal sign whatever the C locale.
std::string OneDecimal(double value) {
    return DecimalText(value, 1);
}

std::string TwoDigits(long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// " (4.2 s, 1.5 MB, 192 kbit/s)": the time its pass took (not for an MP3
// that was there already), the MP3's size and its average bitrate.
std::string Figures(const BookedFile& file, bool withTime) {
    std::string figures;
    const auto add = [&figures](const std::string& figure) {
        figures += (figures.empty() ? "" : ", ") + figure;
    };
    if (withTime)
        add(SecondsText(file.SecondsTaken));
    if (file.Mp3Bytes) {
        add(SizeText(*file.Mp3Bytes));
        if (file.AudioSeconds)
            if (const double kbps = AverageKbps(*file.Mp3Bytes, *file.AudioSeconds); kbps > 0)
                add(Format(Tr("%1 kbit/s"), {std::to_string(std::lround(kbps))}));
    }
    return figures.empty() ? figures : " (" + figures + ")";
}

} // namespace

std::string SecondsText(double seconds) {
    if (!(seconds >= 0))
        seconds = 0;
    if (seconds < 59.95)
        return Format(Tr("%1 s"), {OneDecimal(seconds)});
    const long whole = std::lround(seconds);
    if (whole < 3600)
        // TRANSLATORS: minutes and seconds, "4 min 05 s".
        return Format(Tr("%1 min %2 s"), {std::to_string(whole / 60), TwoDigits(whole % 60)});
    const long minutes = std::lround(seconds / 60);
    // TRANSLATORS: hours and minutes, "1 h 05 min".
    return Format(Tr("%1 h %2 min"), {std::to_string(minutes / 60), TwoDigits(minutes % 60)});
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes < 999'500)
        return Format(Tr("%1 kB"), {std::to_string((bytes + 500) / 1000)});
    return Format(Tr("%1 MB"), {OneDecimal(static_cast<double>(bytes) / 1e6)});
}

std::string ShownSource(const QueuedSource& source, std::string_view named) {
    if (source.AddedFolder.empty())
        return std::string(named);
    const std::filesystem::path within =
        std::filesystem::u8path(source.Path).lexically_relative(std::filesystem::u8path(source.AddedFolder));
    if (within.empty() || *within.begin() == "..")
        return source.Path;
    const std::u8string text = within.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string FileLine(const BookedFile& file, std::string_view source, bool colour) {
    std::string status;
    const char* paint = kGreen;
    std::string rest = Printable(source);
    switch (file.Outcome) {
    case BookedFile::Result::Encoded:
        status = file.Deleted ? Tr("encoded, deleted") : Tr("encoded, kept");
        rest += " -> " + Printable(file.Mp3Path) + Figures(file, true);
        if (!file.Reason.empty()) {
            paint = kYellow; // its MP3 is whole, but its WAV could not go
            rest += ": " + Printable(file.Reason);
        }
        break;
    case BookedFile::Result::Failed:
        // Another run may delete the WAV it was left to: "kept" is not promised then.
        switch (file.SourceAfterFailure()) {
        case BookedFile::FailedSource::Kept:
            status = Tr(kFailedKeptStatus);
            break;
        case BookedFile::FailedSource::LeftToAnotherRun:
            status = Tr(kFailedLeftStatus);
            break;
        case BookedFile::FailedSource::Gone:
            status = Tr(kFailedGoneStatus);
            break;
        }
        paint = kRed;
        rest += ": " + Printable(file.Reason);
        break;
    case BookedFile::Result::AlreadyEncoded:
        status = Tr("already encoded, kept");
        paint = kDim;
        rest += " -> " + Printable(file.Mp3Path) + Figures(file, false);
        break;
    case BookedFile::Result::QueuedTwice:
        status = Tr("queued twice");
        paint = kDim;
        rest += Tr(": went through with its first entry");
        break;
    }
    if (colour)
        status = paint + status + kPlain;
    return status + ": " + rest;
}

std::string BuiltInSettingsLine(bool asked, const std::string& encoder) {
    if (encoder.empty())
        return asked ? Tr("--settings none; built-in settings, no encoder on the PATH")
                     : Tr("no settings file; built-in settings, no encoder on the PATH");
    // TRANSLATORS: %1 the encoder's path.
    return Format(asked ? Tr("--settings none; built-in settings, encoder %1")
                        : Tr("no settings file; built-in settings, encoder %1"),
                  {encoder});
}

std::string ReportNotCreated(const std::string& path, const std::string& reason) {
    // TRANSLATORS: %1 the report file, %2 the system's reason.
    return Format(Tr("The report %1 cannot be written: %2."), {path, reason});
}

std::string ReportNotWritten(const std::string& path, const std::string& reason) {
    // TRANSLATORS: %1 the report file, %2 the system's reason.
    return Format(
        Tr("The report %1 takes no more lines: %2. It holds the files before this one; the run goes "
           "on."),
        {path, reason});
}

std::string ProgressLine(const RunStatus& status) {
    // TRANSLATORS: %1 files gone through of the %n of the run; English says "files" also for 1.
    std::string line = Format(TrN("progress: %1 of %n files", "progress: %1 of %n files", status.Total),
                              {std::to_string(status.Done)});
    if (status.Percent >= 0)
        line += Format(Tr(", %1%"), {std::to_string(status.Percent)});
    if (status.SecondsLeft)
        line += ", " + TimeLeftNotice(*status.SecondsLeft);
    if (!status.Current.empty()) {
        if (status.AlsoRunning > 0)
            // TRANSLATORS: %1 the file being encoded, %2 how many more are.
            line += Format(Tr("; encoding %1 and %2 more"),
                           {Printable(status.Current), std::to_string(status.AlsoRunning)});
        else
            line += Format(Tr("; encoding %1"), {Printable(status.Current)});
    }
    return line;
}

std::string StatusLine(const RunStatus& status, int width) {
    // TRANSLATORS: %1 files gone through of the %n of the run; English says "files" also for 1.
    std::string line =
        Format(TrN("%1 of %n files", "%1 of %n files", status.Total), {std::to_string(status.Done)});
    if (status.Percent >= 0)
        line += Format(Tr(", %1%"), {std::to_string(status.Percent)});
    if (status.SecondsLeft)
        line += ", " + TimeLeftNotice(*status.SecondsLeft);
    if (status.Current.empty())
        return KeepEnd(line, static_cast<std::size_t>(width > 0 ? width : 1));
    const std::string also = status.AlsoRunning > 0 ? " (+" + std::to_string(status.AlsoRunning) + ")" : "";
    line += ": ";
    const std::size_t used = Columns(line) + Columns(also);
    const std::size_t room =
        width > 0 && static_cast<std::size_t>(width) > used + 4 ? static_cast<std::size_t>(width) - used : 4;
    line += KeepEnd(Printable(status.Current), room) + also;
    return line;
}

} // namespace vellomar::cli
