/*
 * Holds an MP3 name on Windows by keeping a hidden file beside it open with no sharing. Take opens
 * that file and hands the handle to the returned NameClaim, and Release closes it, which also
 * deletes the file. The handle itself is the claim; the process text written into the file is
 * extra.
 */
#include "NameClaim.h"

#include "OutputPublication.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include <windows.h>

namespace vellomar {

// The claim file is opened unshared and removed when its handle closes, as
// it does when the process ends however it ends.
NameClaim NameClaim::Take(const std::string& mp3Path) {
    NameClaim claim;
    const std::filesystem::path mp3 = std::filesystem::u8path(mp3Path);
    // ClaimNameFor works on std::string, so the UTF-8 bytes are copied across unchanged and read
    // back as UTF-8.
    const std::u8string mp3Name = mp3.filename().u8string();
    const std::filesystem::path path =
        mp3.parent_path() / std::filesystem::u8path(ClaimNameFor(std::string(mp3Name.begin(), mp3Name.end())));
    const std::u8string text = path.u8string();
    claim.m_path.assign(text.begin(), text.end());
    // Share mode 0 makes a second open fail while this handle lives. OPEN_ALWAYS takes over a file
    // left behind, and FILE_FLAG_DELETE_ON_CLOSE needs the DELETE access asked for.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Windows can answer access denied for a file that is about to be deleted. HeldBy stays
        // empty, as the holder's file cannot be opened for reading.
        if (::GetLastError() == ERROR_SHARING_VIOLATION || ::GetLastError() == ERROR_ACCESS_DENIED) {
            claim.m_heldElsewhere = true;
            return claim;
        }
        claim.m_error = std::error_code(static_cast<int>(::GetLastError()), std::system_category()).message();
        return claim;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // If this fails the claim is still held, with its identity left unset.
    if (::GetFileInformationByHandle(handle, &info))
        claim.m_identity = FileIdentity::OfNumbers(
            info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    const std::string holder = std::to_string(::GetCurrentProcessId()) + "@" + ThisHost() + "\n";
    DWORD written = 0;
    ::WriteFile(handle, holder.data(), static_cast<DWORD>(holder.size()), &written, nullptr);
    claim.m_handle = reinterpret_cast<long long>(handle);
    return claim;
}

void NameClaim::Release() {
    if (m_handle == kNone)
        return;
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    // Makes a second Release do nothing, as when the destructor runs after an explicit call.
    m_handle = kNone;
}

} // namespace vellomar
