#pragma once

// What a run from the terminal prints: one line per file as it is bookkept,
// the live status line above them on a terminal, and the counts at the end.
// Plain functions of their input, so each look is tested as text.

#include "RunQueue.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellomar::cli {

// The text with every control character (C0, DEL, C1) written as an escape
// ("\n", "\x1b"), so no file name or encoder message can move the cursor,
// recolour the terminal or break a line of a log.
std::string Printable(std::string_view text);

// "encoded, deleted: /m/a.wav -> /m/a.mp3", "failed, kept: /m/b.wav: why".
// colour: the status is coloured with terminal escapes.
std::string FileLine(const BookedFile& file, bool colour);

// The one line a run on the built-in settings starts with: why there is no
// file (none was found, or --settings none asked for none) and the encoder.
std::string BuiltInSettingsLine(bool asked, const std::string& encoder);
inline constexpr const char* kNoEncoderOnPath =
    "No lame was found on the PATH: install lame or name the encoder with --encoder PATH.";

// Why the report file cannot be made, or why it takes no more lines.
std::string ReportNotCreated(const std::string& path, const std::string& reason);
std::string ReportNotWritten(const std::string& path, const std::string& reason);

struct RunStatus {
    int Done = 0; // files gone through, as the gauge counts them
    int Total = 0;
    int Percent = -1;                  // the run's, -1 while unknown
    std::optional<double> SecondsLeft; // once the run can tell
    std::string Current;               // the first running file, empty between files
    int AlsoRunning = 0;               // further encoders running beside it
};

// One line of at most `width` columns (the file name is shortened from the
// left): "3 of 12 files, 41%, about 4 min left: Artist - Song.wav (+1)".
std::string StatusLine(const RunStatus& status, int width);

} // namespace vellomar::cli
