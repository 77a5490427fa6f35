#pragma once

// What a run from the terminal prints: one line per file as it is bookkept,
// the live status line above them on a terminal, and the counts at the end.
// Plain functions of their input, so each look is tested as text.

#include "QueuedSource.h"
#include "RunQueue.h"
#include "Translation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellomar::cli {

// The text with every control character (C0, DEL, C1) written as an escape
// ("\n", "\x1b"), so no file name or encoder message can move the cursor,
// recolour the terminal or break a line of a log.
std::string Printable(std::string_view text);

// "encoded, deleted: cd1/a.wav -> /m/cd1/a.mp3 (4.2 s, 1.5 MB, 192 kbit/s)",
// "failed, kept: cd1/b.wav: why". `source` is the source as the line names
// it (see ShownSource); colour: the status is coloured with terminal escapes.
std::string FileLine(const BookedFile& file, std::string_view source, bool colour);

// How a line names a source: below a folder named on the command line, its
// path within that folder ("t038/t038.wav" among t001 to t100); a file named
// by itself, as it was named.
std::string ShownSource(const QueuedSource& source, std::string_view named);

// "4.2 s", "3 min 05 s", "2 h 04 min"; "812 kB", "4.1 MB"; the same in every locale.
std::string SecondsText(double seconds);
std::string SizeText(std::uint64_t bytes);

// The one line a run on the built-in settings starts with: why there is no
// file (none was found, or --settings none asked for none) and the encoder.
std::string BuiltInSettingsLine(bool asked, const std::string& encoder);
inline constexpr const char* kNoEncoderOnPath =
    Translatable("No lame was found on the PATH: install lame or name the encoder with --encoder PATH.");

// Why the report file cannot be made, or why it takes no more lines.
std::string ReportNotCreated(const std::string& path, const std::string& reason);
std::string ReportNotWritten(const std::string& path, const std::string& reason);

struct RunStatus {
    int Done = 0; // files gone through, as the gauge counts them
    int Total = 0;
    int Percent = -1;                  // the run's, -1 while unknown
    std::optional<double> SecondsLeft; // once the run can tell
    std::string Current;               // the first running file as the lines name it, empty between files
    int AlsoRunning = 0;               // further encoders running beside it
};

// The line a log gets now and then while files encode, when the output is
// no terminal: "progress: 3 of 12 files, 41%, about 4 min left; encoding
// t038/t038.wav and 1 more".
std::string ProgressLine(const RunStatus& status);

// One line of at most `width` columns (the file is shortened from the left):
// "3 of 12 files, 41%, about 4 min left: cd1/Artist - Song.wav (+1)".
std::string StatusLine(const RunStatus& status, int width);

} // namespace vellomar::cli
