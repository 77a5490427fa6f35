#include "EncoderProcess.h"

namespace vellomar {

EncoderOutcome RunEncoderProcess(const std::vector<std::string>&, const EncoderProcessOptions&) {
    EncoderOutcome outcome;
    outcome.StartError = "not built yet";
    return outcome;
}

} // namespace vellomar
