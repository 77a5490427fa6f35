#pragma once

// How long a recording says it is, from its header alone: what the run's
// progress weighs a file by before its encoder starts. Never a proof: the
// proof reads every sample.

#include <optional>
#include <string>

namespace vellomar {

// Seconds by the header (UTF-8 path), or nothing where the file cannot be
// read or gives no believable length (a FLAC written from a pipe).
std::optional<double> EstimatedSeconds(const std::string& path);

} // namespace vellomar
