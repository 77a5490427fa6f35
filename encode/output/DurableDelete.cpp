/*
 * Removes a WAV once its MP3 and the folder entries leading to it have been flushed.
 * DeleteAfterFlushing drives an IDisk through the flushes and then the removal, and RealDisk
 * supplies the one that works on the real file system. Errors travel as text, where an empty
 * string means success, so the first text that is not empty ends the sequence.
 */
#include "DurableDelete.h"

#include "EncodeMessages.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellomar {
namespace {

#ifdef _WIN32
std::string LastErrorText() {
    // Call this straight after the failing call, since a later system call may replace the
    // thread's last error.
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category()).message();
}
#endif

class SystemDisk final : public IDisk {
public:
    std::string FlushFile(const std::string& path) override {
#ifdef _WIN32
        // FlushFileBuffers needs a handle with write access, though nothing is written here.
        // OPEN_EXISTING makes a missing MP3 an error instead of creating an empty one.
        const HANDLE file = ::CreateFileW(std::filesystem::u8path(path).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return LastErrorText();
        const bool flushed = ::FlushFileBuffers(file) != 0;
        // The text is taken before CloseHandle, which could change the last error.
        const std::string error = flushed ? std::string() : LastErrorText();
        ::CloseHandle(file);
        return error;
#else
        return Fsync(path, 0);
#endif
    }

    std::string FlushFolderOf(const std::string& path) override {
#ifdef _WIN32
        // NTFS journals the folder entry with the file; there is no folder handle to flush.
        (void)path;
        return {};
#else
        std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
        // A bare name such as "song.mp3" has no parent path, and its entry lies in the current
        // folder.
        if (folder.empty())
            folder = ".";
        return Fsync(folder.string(), O_DIRECTORY);
#endif
    }

    std::string Remove(const std::string& path) override {
        std::error_code error;
        // The library's remove returns false without an error when nothing was there. That case is
        // turned into an error, so "" means this call removed the file.
        if (!std::filesystem::remove(std::filesystem::u8path(path), error) && !error)
            return std::make_error_code(std::errc::no_such_file_or_directory).message();
        return error ? error.message() : std::string();
    }
};

} // namespace

#ifndef _WIN32
std::string Fsync(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return std::strerror(errno);
    const int result = ::fsync(fd);
    // Saved at once, because close may overwrite errno. The value has meaning only when result is
    // not 0.
    const int error = errno;
    ::close(fd);
    // A folder on a file system that cannot sync one (some network disks) is no fault.
    if (result != 0 && !(flags & O_DIRECTORY && (error == EINVAL || error == EROFS)))
        return std::strerror(error);
    return {};
}
#endif

IDisk& RealDisk() {
    static SystemDisk disk;
    return disk;
}

std::string DeleteAfterFlushing(IDisk& disk, const std::string& mp3Path, const std::string& wavPath,
                                const std::vector<std::string>& madeFolders) {
    // Each early return leaves the WAV in place. Remove must stay last: a failed flush after it
    // would leave no source to encode from again.
    if (std::string error = disk.FlushFile(mp3Path); !error.empty())
        return NotFlushedReason(error);
    if (std::string error = disk.FlushFolderOf(mp3Path); !error.empty())
        return NotFlushedReason(error);
    for (const std::string& folder : madeFolders)
        if (std::string error = disk.FlushFolderOf(folder); !error.empty())
            return NotFlushedReason(error);
    return disk.Remove(wavPath);
}

} // namespace vellomar
