#pragma once

// Where this program's executable is, for what lies beside it (the settings
// file of a portable copy, the catalogues).

#include <filesystem>

namespace vellomar {

// The running executable's full path; empty when the system does not tell.
std::filesystem::path ExecutablePath();

} // namespace vellomar
