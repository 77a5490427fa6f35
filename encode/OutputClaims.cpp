/*
 * Gives a file or folder a text that stands for it however it is reached, and keeps a map from
 * such texts to the WAV that claimed them. What exists is named by volume and file number, what
 * doesn't by its normalised path. A caller asks for the holder first and claims only if there is
 * none.
 */
#include "OutputClaims.h"

#include "TextHelpers.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vellomar {
namespace {

std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::u8path(text);
}

std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Links of the folders that exist are followed, so a missing folder below a
// linked one still names one place.
std::string NormalisedText(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    if (error)
        full = std::filesystem::absolute(path, error).lexically_normal();
    std::string text = TextOf(full.lexically_normal());
#ifdef _WIN32
    text = LowerCaseAscii(text); // Windows' own folders are case-blind
#endif
    return text;
}

std::string IdentityOf(const std::filesystem::path& folder) {
#ifdef _WIN32
    // Access 0 asks for no read or write right, only for the file's information; without
    // FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
    const HANDLE handle =
        ::CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
        // Both index halves join into one number: high 1, low 5 gives 4294967301.
        if (known)
            return "id:" + std::to_string(info.dwVolumeSerialNumber) + ":" +
                   std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                                  info.nFileIndexLow);
    }
#else
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return "id:" + std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
               std::to_string(static_cast<unsigned long long>(info.st_ino));
#endif
    // The prefix keeps a path from matching an id. Once a missing file is created its text changes
    // from path to id, so texts from before and after don't match.
    return "path:" + NormalisedText(folder);
}

} // namespace

std::string FileIdentity(const std::string& path) {
    return IdentityOf(PathOf(path));
}

std::optional<std::string> OutputClaims::Holder(const std::string& identity) const {
    const auto held = m_claims.find(identity);
    if (held == m_claims.end())
        return std::nullopt;
    return held->second;
}

void OutputClaims::Claim(const std::string& identity, const std::string& byWav) {
    // A second claim is dropped without a sign, so the caller must ask Holder beforehand.
    m_claims.emplace(identity, byWav); // the first claim stands
}

void OutputClaims::Release(const std::string& identity) {
    m_claims.erase(identity);
}

} // namespace vellomar
