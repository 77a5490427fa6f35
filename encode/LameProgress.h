#pragma once

// Reads the encoder's progress line, as the console screen shows it, e.g.
// "   100/116    (86%)|    0:00/    0:00|    0:00/    0:00|   83.544x|    0:00".

#include <optional>
#include <string_view>

namespace vellomar {

// The percentage done (0 to 100) when the line is a progress line of lame.
std::optional<int> LameProgressPercent(std::string_view line);

} // namespace vellomar
