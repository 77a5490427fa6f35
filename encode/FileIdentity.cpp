/*
 * Turns a path into a comparable key for the file it leads to. Of asks the system for the volume
 * and file numbers and hands them to OfNumbers; when it gets none, the key is the path's
 * normalised text instead. Text, the ordering and the stream output work on the stored fields
 * alone, without going back to the disk.
 */
#include "FileIdentity.h"

#include "TextHelpers.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vellomar {
namespace {

// Links of the folders that exist are followed, so a missing folder below a
// linked one still names one place.
std::string NormalisedText(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    if (error)
        full = std::filesystem::absolute(path, error).lexically_normal();
    std::string text = TextOf(full.lexically_normal());
#ifdef _WIN32
    text = FoldCase(text); // Windows' own folders are case-blind
#endif
    return text;
}

} // namespace

FileIdentity FileIdentity::Of(const std::string& path) {
    const std::filesystem::path file = std::filesystem::u8path(path);
#ifdef _WIN32
    // Access 0 asks for no right to read the content, and the backup flag lets a folder be opened
    // too. Full sharing keeps this brief handle out of the way of others who read, write or delete
    // the file.
    const HANDLE handle =
        ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
        if (known)
            return OfNumbers(info.dwVolumeSerialNumber,
                             (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    }
#else
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0)
        return OfNumbers(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino));
#endif
    // Reached on any failure above, not just for a missing file.
    FileIdentity identity;
    identity.m_kind = Kind::Path;
    identity.m_path = NormalisedText(file);
    return identity;
}

FileIdentity FileIdentity::OfNumbers(std::uint64_t volume, std::uint64_t number) {
    FileIdentity identity;
    identity.m_kind = Kind::File;
    identity.m_volume = volume;
    identity.m_number = number;
    return identity;
}

std::string FileIdentity::Text() const {
    switch (m_kind) {
    case Kind::File:
        return "id:" + std::to_string(m_volume) + ":" + std::to_string(m_number);
    case Kind::Path:
        return "path:" + m_path;
    case Kind::None:
        break;
    }
    return {};
}

// Compares the same four fields as ==, so ordered containers and equality agree; the kind comes
// first and sorts None, File, Path.
bool FileIdentity::operator<(const FileIdentity& other) const {
    return std::tie(m_kind, m_volume, m_number, m_path) <
           std::tie(other.m_kind, other.m_volume, other.m_number, other.m_path);
}

std::ostream& operator<<(std::ostream& out, const FileIdentity& identity) {
    return out << identity.Text();
}

} // namespace vellomar
