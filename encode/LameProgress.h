#pragma once

// Reads the encoder's progress line, as the console screen shows it, e.g.
// "   100/116    (86%)|    0:00/    0:00|    0:00/    0:00|   83.544x|    0:00".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// The percentage done (0 to 100) when the line is a progress line of lame.
std::optional<int> LameProgressPercent(std::string_view line);

// The first of the encoder's output lines that names a problem ("Unsupported
// number of channels: 6" before lame's closing "Can't init infile ..."), or
// "" when none does.
std::string TellingLine(const std::vector<std::string>& lines);

} // namespace vellomar
