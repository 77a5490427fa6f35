#pragma once

// A file read through a buffer of our own, for readers that take a few
// bytes here and there (chunk headers, a tag at the end, a decoder's small
// reads): each refill is one read of the system, and a small file is read
// whole at the first refill. Reads as large as the buffer go straight to
// the caller. The C library's buffering does not do here: glibc's ignores
// the size asked for unless given the buffer, and drops it on every seek.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vellomar {

class BufferedFile {
public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;

    // path: UTF-8. Check IsOpen(); errno tells why not.
    explicit BufferedFile(const std::string& path, std::size_t capacity = kDefaultCapacity);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The size when opened.
    std::uint64_t Size() const { return m_size; }
    // True once a read of the system failed (not at the end of the file);
    // the errno of that failure.
    bool Failed() const { return m_failed; }
    int Error() const { return m_error; }

    // Copies up to `bytes` from `offset`; fewer only at the end of the file
    // or on a failed read.
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t bytes);

    // A position for readers that read as from a stream.
    std::uint64_t Position() const { return m_position; }
    // Reads at Position() and moves it on.
    std::size_t Read(void* into, std::size_t bytes);
    // whence: SEEK_SET, SEEK_CUR or SEEK_END. False (and no move) before the start.
    bool Seek(std::int64_t offset, int whence);

private:
    bool Fill(std::uint64_t offset);
    void Fail();
    std::size_t ReadFromSystem(std::uint64_t offset, void* into, std::size_t bytes);

    std::FILE* m_file = nullptr; // unbuffered: each read is the system's
    std::uint64_t m_size = 0;
    std::uint64_t m_systemPosition = 0; // where the system's next read starts
    std::vector<unsigned char> m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::size_t m_buffered = 0; // bytes of the buffer that hold the file's
    std::uint64_t m_position = 0;
    bool m_failed = false;
    int m_error = 0;
};

} // namespace vellomar
