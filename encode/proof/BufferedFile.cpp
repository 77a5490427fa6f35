/*
 * Serves reads at any offset from one in-memory window of the file. ReadAt copies what the window
 * holds, refills it through Fill for small misses and passes large requests straight on; both
 * routes end in ReadFromSystem, which keeps track of the stream's own position. Read and Seek work
 * on a separate logical position, so Seek touches neither the stream nor the window. The window
 * and the stream position are shared by each read.
 */
#include "BufferedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vellomar {
namespace {

std::FILE* OpenForReading(const std::string& utf8Path) {
#ifdef _WIN32
    return _wfopen(std::filesystem::u8path(utf8Path).wstring().c_str(), L"rb");
#else
    return std::fopen(utf8Path.c_str(), "rb");
#endif
}

bool SeekTo(std::FILE* file, std::uint64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

std::int64_t Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

} // namespace

BufferedFile::BufferedFile(const std::string& path, std::size_t capacity) {
    std::FILE* file = OpenForReading(path);
    if (!file)
        return;
    // Must come before the first seek or read: a stream's buffering can only be chosen while it is
    // untouched.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::int64_t size = SeekTo(file, 0, SEEK_END) ? Tell(file) : -1;
    if (size < 0) {
        // fclose may change errno, and the caller reads the reason for the failed open from it.
        const int error = errno;
        std::fclose(file);
        errno = error;
        return;
    }
    m_file = file;
    m_size = static_cast<std::uint64_t>(size);
    m_systemPosition = m_size;
    m_buffer.resize(std::max<std::size_t>(capacity, 1));
}

BufferedFile::~BufferedFile() {
    if (m_file)
        std::fclose(m_file);
}

void BufferedFile::Fail() {
    if (!m_failed)
        m_error = errno != 0 ? errno : EIO;
    m_failed = true;
}

std::size_t BufferedFile::ReadFromSystem(std::uint64_t offset, void* into, std::size_t bytes) {
    // Reads that follow on from each other need no seek.
    if (offset != m_systemPosition) {
        if (!SeekTo(m_file, offset, SEEK_SET)) {
            Fail();
            return 0;
        }
        m_systemPosition = offset;
    }
    const std::size_t got = std::fread(into, 1, bytes, m_file);
    m_systemPosition += got;
    if (got < bytes && std::ferror(m_file)) {
        Fail();
        // Clears the stream's flag so that a later short read is judged by itself; m_failed stays
        // set.
        std::clearerr(m_file);
    }
    return got;
}

// Brings the bytes at `offset` into the buffer. Near the end of the file
// the buffer takes the last bytes whole, so that a reader that looks at the
// end first (a tag there) and then reads from the start reads a small file
// once.
bool BufferedFile::Fill(std::uint64_t offset) {
    // With 100000 bytes in the file and a 65536 byte buffer, offset 99872 has only 128 bytes after
    // it, so the window starts at 34464.
    std::uint64_t start = offset;
    if (m_size > offset && m_size - offset < m_buffer.size())
        start = m_size > m_buffer.size() ? m_size - m_buffer.size() : 0;
    m_bufferStart = start;
    m_buffered = ReadFromSystem(start, m_buffer.data(), m_buffer.size());
    return offset < m_bufferStart + m_buffered;
}

std::size_t BufferedFile::ReadAt(std::uint64_t offset, void* into, std::size_t bytes) {
    if (!m_file)
        return 0;
    auto* out = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < bytes) {
        const std::uint64_t at = offset + done;
        if (at >= m_bufferStart && at < m_bufferStart + m_buffered) {
            const auto from = static_cast<std::size_t>(at - m_bufferStart);
            const std::size_t take = std::min(bytes - done, m_buffered - from);
            std::memcpy(out + done, m_buffer.data() + from, take);
            done += take;
            continue;
        }
        // What the buffer would not hold goes straight to the caller.
        if (bytes - done >= m_buffer.size()) {
            // With 10000 bytes left in the window, a request for 100000 copies those, then reads
            // 90000 here in one go; the window stays as it was.
            const std::size_t got = ReadFromSystem(at, out + done, bytes - done);
            done += got;
            break;
        }
        if (!Fill(at))
            break;
    }
    return done;
}

std::size_t BufferedFile::Read(void* into, std::size_t bytes) {
    const std::size_t got = ReadAt(m_position, into, bytes);
    m_position += got;
    return got;
}

bool BufferedFile::Seek(std::int64_t offset, int whence) {
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(m_position);
    else if (whence == SEEK_END)
        base = static_cast<std::int64_t>(m_size);
    else if (whence != SEEK_SET)
        return false;
    // From position 10, an offset of -10 reaches 0 and -11 is refused.
    if (offset < -base)
        return false;
    m_position = static_cast<std::uint64_t>(base + offset);
    return true;
}

} // namespace vellomar
