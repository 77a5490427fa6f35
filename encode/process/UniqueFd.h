#pragma once

// Descriptors of the POSIX encoder process: each closed by its owner, and
// none on 0, 1 or 2, where the child puts its own.

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace vellomar::process_detail {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// The child moves its descriptors onto 0, 1 and 2 with dup2. If one of ours
// already sat on such a number (the caller runs with a standard descriptor
// closed), dup2 would either be a no-op that keeps close-on-exec set or
// overwrite another one of ours first.
inline bool LiftAboveStandard(UniqueFd& fd) {
    if (fd.Get() > 2)
        return true;
    const int lifted = ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 3);
    if (lifted < 0)
        return false;
    fd.Reset(lifted);
    return true;
}

inline bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return LiftAboveStandard(readEnd) && LiftAboveStandard(writeEnd);
}

} // namespace vellomar::process_detail
