#pragma once

// Reads the encoder's progress line, as the console screen shows it, e.g.
// "   100/116    (86%)|    0:00/    0:00|    0:00/    0:00|   83.544x|    0:00".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// One progress report of lame: frames encoded, frames in all (0 while lame
// does not know yet) and its percentage.
struct LameProgress {
    std::int64_t FramesDone = 0;
    std::int64_t FramesTotal = 0;
    int Percent = 0;

    // The share of the file encoded, 0 to 1: by frames where their total is
    // known, else by the percentage.
    double Share() const;
};

// The report when the line is a progress line of lame.
std::optional<LameProgress> ReadLameProgress(std::string_view line);

// The percentage done (0 to 100) when the line is a progress line of lame.
std::optional<int> LameProgressPercent(std::string_view line);

// Follows lame's output as it arrives, split anywhere, and keeps its latest
// whole progress report. Lame begins each report at the start of a line
// (after a carriage return, as it redraws it in place), so only the first
// few bytes after a line break are kept and looked at: no screen is needed.
class LameProgressReader {
public:
    void Feed(std::string_view chunk);
    const std::optional<LameProgress>& Latest() const { return m_latest; }

private:
    void Look();

    std::string m_line;       // the start of the line being written, while it may be a report
    bool m_collecting = true; // the output begins a line
    std::optional<LameProgress> m_latest;
};

// The first of the encoder's output lines that names a problem ("Unsupported
// number of channels: 6" before lame's closing "Can't init infile ..."), or
// "" when none does.
std::string TellingLine(const std::vector<std::string>& lines);

} // namespace vellomar
