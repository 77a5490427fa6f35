#include "OutputClaims.h"

#include "TextHelpers.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>
#endif

namespace vellomar {
namespace {

std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::u8path(text);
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
    text = FoldCase(text); // Windows' own folders are case-blind
#endif
    return text;
}

std::string IdentityOf(const std::filesystem::path& folder) {
#ifdef _WIN32
    const HANDLE handle =
        ::CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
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
    return "path:" + NormalisedText(folder);
}

} // namespace

std::string FoldCase(const std::string& utf8) {
#ifdef _WIN32
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0)
        return LowerCaseAscii(utf8);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string folded(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, folded.data(), length, nullptr, nullptr);
    return folded;
#else
    // The program's own locale may be "C"; case folding must not depend on it.
    static const locale_t utf8Locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8Locale == static_cast<locale_t>(0))
        return LowerCaseAscii(utf8);
    std::string folded;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t at = i;
        const char32_t c = NextCodePoint(utf8, i);
        // Bytes that are no UTF-8: the name is folded as ASCII.
        if (c == 0xFFFD && i == at + 1)
            return LowerCaseAscii(utf8);
        AppendUtf8(folded, static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), utf8Locale)));
    }
    return folded;
#endif
}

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
    m_claims.emplace(identity, byWav); // the first claim stands
}

void OutputClaims::Release(const std::string& identity) {
    m_claims.erase(identity);
}

} // namespace vellomar
