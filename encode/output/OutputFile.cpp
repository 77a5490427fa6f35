/*
 * Opens, stamps, inspects and removes encoder output files. StampOf and OpenOutput both fill a
 * FileStamp through the same platform helper, so the stamp from opening can be compared with one
 * taken after the encoder has run. IdentityOf reduces a stamp to the file's identity, and
 * WrittenBetween compares two whole stamps. The MP3 checks stand apart from this and look at no
 * more than the first ten bytes.
 */
#include "OutputFile.h"

#include <chrono>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vellomar {
namespace {

std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::u8path(text);
}

// ID3v2: "ID3", a major version 2 to 4, a revision byte, flags, and a size of
// four bytes of seven bits each.
bool Id3v2Header(const unsigned char* b, std::size_t size) {
    // The full header is ten bytes, so a shorter read fails before any index goes past its end.
    if (size < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3')
        return false;
    if (b[3] < 2 || b[3] > 4 || b[4] == 0xFF)
        return false;
    // Bytes 6 to 9 hold the size, and seven-bit bytes keep the top bit clear. A value of 0x80 or
    // more therefore rules the header out.
    for (int i = 6; i < 10; ++i)
        if (b[i] & 0x80)
            return false;
    return true;
}

// MPEG audio: eleven sync bits, then no reserved version, layer, bitrate or
// sampling rate.
bool FrameHeader(const unsigned char* b, std::size_t size) {
    // 0xFF gives eight sync bits and the mask 0xE0 the other three.
    if (size < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    const int version = (b[1] >> 3) & 0x03;
    const int layer = (b[1] >> 1) & 0x03;
    const int bitrate = (b[2] >> 4) & 0x0F;
    const int sampling = (b[2] >> 2) & 0x03;
    // For FF FB 90 the fields are version 3, layer 1, bitrate 9 and sampling 0, which pass.
    // Bitrate index 0 is let through, and only 15 is refused.
    return version != 1 && layer != 0 && bitrate != 0x0F && sampling != 3;
}

} // namespace

#ifdef _WIN32
namespace {

// Size and identity from an open handle; the time as the standard library
// reads it, so stamps taken either way compare.
bool FillFromHandle(HANDLE handle, const std::filesystem::path& file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info{};
    // The callers' FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so folders are turned away
    // here.
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    stamp.Exists = true;
    // Windows gives the size in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
    stamp.Size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.Device = info.dwVolumeSerialNumber;
    stamp.Inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    std::error_code error;
    stamp.Modified = std::filesystem::last_write_time(file, error);
    return true;
}

std::string LastErrorText() {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category()).message();
}

} // namespace
#else
namespace {

void FillFromStat(const struct stat& info, FileStamp& stamp) {
    stamp.Exists = true;
    stamp.Size = static_cast<std::uintmax_t>(info.st_size);
    // The nanoseconds are kept so that two writes within one second can still give different
    // stamps.
    const std::chrono::nanoseconds sinceEpoch =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    stamp.Modified =
        std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(sinceEpoch));
    stamp.Device = static_cast<std::uint64_t>(info.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(info.st_ino);
}

} // namespace
#endif

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
#ifdef _WIN32
    const std::filesystem::path file = PathOf(path);
    // Access 0 asks for attributes without the data, so the stamp can be taken while another
    // program has the file open.
    const HANDLE handle =
        ::CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return stamp;
    if (!FillFromHandle(handle, file, stamp))
        stamp = FileStamp{};
    ::CloseHandle(handle);
#else
    // One stat for all of it: a run takes two stamps of every MP3.
    struct stat info {};
    // stat follows links, so the stamp is the target's. A folder, device or missing path gives the
    // empty stamp.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    FillFromStat(info, stamp);
#endif
    return stamp;
}

FileIdentity IdentityOf(const FileStamp& stamp) {
    // Without this, missing files would be given an identity made from two zeros.
    if (!stamp.Exists)
        return {};
    return FileIdentity::OfNumbers(stamp.Device, stamp.Inode);
}

OpenedOutput OpenOutput(const std::string& path) {
    OpenedOutput opened;
#ifdef _WIN32
    const std::filesystem::path file = PathOf(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // CREATE_NEW tests and creates in one step, so Created is true just for a file this call made.
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    opened.Created = handle != INVALID_HANDLE_VALUE;
    // The existing file is opened with no data access, which leaves its content untouched until
    // the encoder writes.
    if (!opened.Created && ::GetLastError() == ERROR_FILE_EXISTS)
        handle = ::CreateFileW(file.c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        opened.Error = LastErrorText();
        return opened;
    }
    const bool isFile = FillFromHandle(handle, file, opened.Stamp);
    ::CloseHandle(handle);
    if (!isFile)
        opened.Error = std::make_error_code(std::errc::is_a_directory).message();
#else
    // Created only where nothing is; an existing file is only looked at. A
    // dangling link at the path is followed and its target created, as the
    // encoder would.
    struct stat info {};
    // O_EXCL refuses any existing name, a dangling link included, so nothing is truncated and a
    // valid descriptor means a new file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool known = false;
    if (fd >= 0) {
        opened.Created = true;
        known = ::fstat(fd, &info) == 0;
        ::close(fd);
    } else if (errno == EEXIST) {
        known = ::stat(path.c_str(), &info) == 0;
        // The name exists but stat finds nothing behind it, which is how a dangling link looks.
        // O_EXCL is dropped for the second open because it would refuse the link again.
        if (!known && errno == ENOENT) {
            const int target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            if (target >= 0) {
                opened.Created = true;
                known = ::fstat(target, &info) == 0;
                ::close(target);
            }
        }
    }
    if (!known)
        opened.Error = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        opened.Error = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    else
        FillFromStat(info, opened.Stamp);
#endif
    return opened;
}

bool WrittenBetween(const FileStamp& before, const FileStamp& after) {
    // A file that has vanished counts as not written, though its stamp differs. One that grew from
    // 0 to 4096 bytes counts as written.
    return after.Exists && !(before == after);
}

bool BeginsLikeMp3Bytes(const unsigned char* bytes, std::size_t size) {
    return Id3v2Header(bytes, size) || FrameHeader(bytes, size);
}

bool BeginsLikeMp3(const std::string& path) {
    std::ifstream file;
    // This comes before open, since a stream may ignore the request once its file is open.
    file.rdbuf()->pubsetbuf(nullptr, 0); // ten bytes are read, not a buffer's worth
    file.open(PathOf(path), std::ios::binary);
    unsigned char head[10] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    // gcount is 0 for a file that could not be opened, and both checks then fail on size. A file
    // of four to nine bytes can still pass as a frame header.
    return BeginsLikeMp3Bytes(head, static_cast<std::size_t>(file.gcount()));
}

bool SameFile(const std::string& a, const std::string& b) {
    return FileIdentity::Of(a) == FileIdentity::Of(b);
}

bool RemoveFile(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(PathOf(path), error);
    // remove reports no error for a path that was not there, so that case also gives true.
    return !error && !std::filesystem::exists(PathOf(path), error);
}

} // namespace vellomar
