/*
 * The Windows side of temporaries and publication: a hidden file is created exclusively, flushed
 * through a handle of its own and then moved to its final name without replacing anything. Since
 * the move carries the attributes along, the hidden one is cleared afterwards. Nothing goes to a
 * trash here, so a taken name stays taken. Texts are UTF-8 outside and become wide paths at each
 * system call.
 */
#include "OutputPublication.h"

#include "Translation.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include <windows.h>

namespace vellomar {
namespace {

namespace fs = std::filesystem;

std::string LastErrorText() {
    // Reads the thread's last error, so it must run before another system call can overwrite it.
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category()).message();
}

fs::path PathOf(const std::string& text) {
    return fs::u8path(text);
}

std::string TextOf(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool FolderGone(const std::string& path) {
    std::error_code error;
    return !fs::is_directory(PathOf(path).parent_path(), error);
}

} // namespace

std::string ThisHost() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // On entry the size of the buffer with its terminator, on return the length of the name
    // without it.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size) || size == 0)
        return "localhost";
    return TextOf(fs::path(std::wstring(name, size)));
}

TemporaryOutput CreateTemporaryOutput(const std::string& mp3Path) {
    static std::atomic<int> counter{0};
    TemporaryOutput output;
    const fs::path mp3 = PathOf(mp3Path);
    const std::string host = ThisHost();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = mp3.parent_path() / fs::u8path(TemporaryNameFor(
                                                      TextOf(mp3.filename()),
                                                      static_cast<long>(::GetCurrentProcessId()), ++counter, host));
        // CREATE_NEW fails on an existing file instead of opening it. The handle just claims the
        // name and is closed at once, so the encoder can open the path itself.
        const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            output.Path = TextOf(path);
            return output;
        }
        // A taken name leads to the next number; other errors end the attempts, since a new number
        // would not cure them.
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            output.Error = LastErrorText();
            output.FolderMissing = ::GetLastError() == ERROR_PATH_NOT_FOUND;
            return output;
        }
    }
    output.Error = std::make_error_code(std::errc::file_exists).message();
    return output;
}

Publication PublishWithoutReplacing(const std::string& temporaryPath, const std::string& mp3Path) {
    Publication publication;
    // FlushFileBuffers needs a handle with write access. As writing is not shared, the open fails
    // while another handle can still write to the file, and a file still being written is not
    // published.
    const HANDLE handle = ::CreateFileW(PathOf(temporaryPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        publication.Error = LastErrorText();
        publication.FolderMissing = FolderGone(temporaryPath);
        return publication;
    }
    const bool flushed = ::FlushFileBuffers(handle) != 0;
    // The text is taken before CloseHandle, which may change the last error.
    const std::string flushError = flushed ? std::string() : LastErrorText();
    ::CloseHandle(handle);
    if (!flushed) {
        publication.Error = flushError;
        return publication;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
    if (!::MoveFileExW(PathOf(temporaryPath).c_str(), PathOf(mp3Path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        // A taken name is an expected outcome and is reported without an error text; the caller
        // tells the two apart by that.
        publication.NameTaken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
        if (!publication.NameTaken) {
            publication.Error = LastErrorText();
            publication.FolderMissing = FolderGone(mp3Path);
        }
        return publication;
    }
    ::SetFileAttributesW(PathOf(mp3Path).c_str(), FILE_ATTRIBUTE_NORMAL);
    // The file has its name by now, so the result of clearing the attributes is not looked at.
    publication.Published = true;
    return publication;
}

std::string MoveToTrash(const std::string&) {
    // With a reason returned for each path, PublishOverTrashing stops after its first try and
    // leaves the existing MP3 in place.
    return Tr("an MP3 is never replaced here, and the Recycle Bin is not used");
}

bool DiskIsFull(const std::string& folder) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(PathOf(folder).c_str(), &available, nullptr, nullptr))
        return false;
    // The figure is what this user may still use, quotas included. A failed query counts as "not
    // full".
    return available.QuadPart < 64 * 1024;
}

int RemoveDeadTemporaries(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator listing(PathOf(folder), error);
    if (error)
        return 0;
    const std::string host = ThisHost();
    const long self = static_cast<long>(::GetCurrentProcessId());
    int removed = 0;
    for (const fs::directory_entry& entry : listing) {
        TemporaryName parts;
        if (!ParseTemporaryName(TextOf(entry.path().filename()), parts) || parts.Host != host || parts.Pid == self)
            continue;
        // A process that can be opened keeps its temporary. When opening fails, just
        // ERROR_INVALID_PARAMETER says that no process has this number; a refusal of access means
        // that one exists.
        const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(parts.Pid));
        if (process) {
            ::CloseHandle(process);
            continue;
        }
        if (::GetLastError() != ERROR_INVALID_PARAMETER)
            continue; // there, but not ours to look at
        if (::DeleteFileW(entry.path().c_str()))
            ++removed;
    }
    return removed;
}

} // namespace vellomar
