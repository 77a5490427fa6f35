#include "EncoderProcessShared.h"

#include <algorithm>

// The platform halves live in EncoderProcessPosix.cpp and EncoderProcessWin.cpp.

namespace vellomar::process_detail {
namespace {

constexpr const char* kNoProgram = "No encoder program was given.";

bool HasZeroByte(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument.find('\0') != std::string::npos; });
}

} // namespace

std::string CannotStart(const std::string& program, const std::string& reason) {
    return "Cannot start \"" + program + "\": " + reason;
}

std::string UnstartableReason(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty())
        return kNoProgram;
    // exec would cut such an argument short without a word.
    if (HasZeroByte(arguments))
        return CannotStart(arguments[0], "an argument contains a zero byte.");
    return {};
}

} // namespace vellomar::process_detail
