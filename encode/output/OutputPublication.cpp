/*
 * Builds and reads the names of temporaries, finds the real place an MP3 path leads to, and
 * publishes with the trash as the way out when a name is taken. TemporaryNameFor and
 * ParseTemporaryName mirror each other, so a change to the pattern must be made in both. The steps
 * that depend on the system, PublishWithoutReplacing and MoveToTrash, are called from here.
 */
#include "OutputPublication.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace vellomar {
namespace {

constexpr const char* kMarker = ".vellomar-";
constexpr const char* kEnding = ".part";

} // namespace

std::string TemporaryNameFor(const std::string& mp3FileName, long pid, int number, const std::string& host) {
    return "." + mp3FileName + kMarker + std::to_string(pid) + "-" + std::to_string(number) + "@" + host +
           kEnding;
}

bool ParseTemporaryName(const std::string& fileName, TemporaryName& parts) {
    const std::string ending = kEnding;
    if (fileName.size() < 2 + ending.size() || fileName[0] != '.' ||
        fileName.compare(fileName.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    const std::size_t marker = fileName.rfind(kMarker);
    if (marker == std::string::npos || marker < 2)
        return false;
    const std::size_t at = fileName.find('@', marker);
    if (at == std::string::npos || at + 1 >= fileName.size() - ending.size())
        return false;
    const std::string numbers = fileName.substr(marker + std::string(kMarker).size(),
                                                at - marker - std::string(kMarker).size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == numbers.size() || numbers.size() > 40)
        return false;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(numbers[i])))
            return false;
    parts.Mp3FileName = fileName.substr(1, marker - 1);
    parts.Pid = std::stol(numbers.substr(0, dash));
    parts.Host = fileName.substr(at + 1, fileName.size() - ending.size() - at - 1);
    // Zero is refused because kill() takes it for the caller's process group, not for one process.
    return parts.Pid > 0;
}

std::string WhereOutputGoes(const std::string& mp3Path) {
    namespace fs = std::filesystem;
    fs::path path = fs::u8path(mp3Path);
    std::error_code error;
    // The limit of 40 hops ends a ring of links. A relative target counts from the folder of the
    // link that holds it.
    for (int hop = 0; hop < 40 && fs::is_symlink(path, error); ++hop) {
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    // The folder need not exist: its existing part is resolved and the rest is kept as text.
    const fs::path folder = fs::weakly_canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
    if (error)
        return mp3Path;
    const std::u8string text = (folder / path.filename()).u8string();
    return std::string(text.begin(), text.end());
}

Publication PublishOverTrashing(const std::string& temporaryPath, const std::string& mp3Path) {
    // Another run may put a file under the name between the move and the
    // link; it goes the same way, into the trash, never away.
    for (int attempt = 0;; ++attempt) {
        Publication publication = PublishWithoutReplacing(temporaryPath, mp3Path);
        // Four tries to publish, with at most three moves to the trash between them.
        if (!publication.NameTaken || attempt == 3)
            return publication;
        if (std::string error = MoveToTrash(mp3Path); !error.empty()) {
            publication.Error = error;
            return publication;
        }
    }
}

} // namespace vellomar
