#pragma once

// What the POSIX and the Windows process layers both need: the checks made
// before any attempt to start, and the wording of a start failure.

#include <string>
#include <vector>

namespace vellomar::process_detail {

std::string CannotStart(const std::string& program, const std::string& reason);

// Why no program can be started from these arguments at all, or "" when one can.
std::string UnstartableReason(const std::vector<std::string>& arguments);

} // namespace vellomar::process_detail
