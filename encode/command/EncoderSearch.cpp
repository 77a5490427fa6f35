/*
 * Walks the PATH text folder by folder and returns the first encoder file that passes the run
 * test, so folder order decides between several installed copies.
 */
#include "EncoderSearch.h"

#include "CommandLine.h"
#include "TextHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

#ifdef _WIN32
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

bool MayRun(const fs::path& file) {
    // With the error_code form, a missing or unreadable file is just a "no" and the search goes on
    // instead of throwing.
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // Folders often carry execute bits too, so the type must be tested before the permissions.
    if (error || !fs::is_regular_file(status))
        return false;
    constexpr fs::perms anyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (status.permissions() & anyExec) != fs::perms::none;
}

} // namespace

std::string EncoderOnPath(std::string_view pathVariable) {
    while (!pathVariable.empty()) {
        const std::size_t end = pathVariable.find(kPathListSeparator);
        const std::string_view entry = pathVariable.substr(0, end);
        // The entry is taken off before any test, so `continue` cannot loop on it. The last entry
        // has no separator and leaves the text empty, which ends the loop.
        pathVariable = end == std::string_view::npos ? std::string_view() : pathVariable.substr(end + 1);
        const fs::path folder = fs::u8path(entry);
        if (entry.empty() || !folder.is_absolute())
            continue;
        const fs::path candidate = (folder / fs::u8path(kEncoderFileName)).lexically_normal();
        if (MayRun(candidate))
            return TextOf(candidate);
    }
    return {};
}

std::string EncoderOnSystemPath() {
    const char* path = std::getenv("PATH");
    return path ? EncoderOnPath(path) : std::string();
}

} // namespace vellomar
