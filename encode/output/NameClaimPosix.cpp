#include "NameClaim.h"

#include "OutputPublication.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellomar {
namespace {

// An open-file-description lock: it conflicts within one process too, and
// closing another descriptor of the file never drops it. Classic record
// locks where the system has none.
int Lock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
#endif
    return ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : errno;
}

std::string HolderText(int fd) {
    char text[300] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return {};
    std::string holder(text, static_cast<std::size_t>(got));
    if (const std::size_t end = holder.find('\n'); end != std::string::npos)
        holder.resize(end);
    const std::size_t at = holder.find('@');
    if (at == std::string::npos || at == 0)
        return {};
    return "process " + holder.substr(0, at) + " on " + holder.substr(at + 1);
}

} // namespace

NameClaim NameClaim::Take(const std::string& mp3Path) {
    NameClaim claim;
    const std::filesystem::path mp3(mp3Path);
    claim.m_path = (mp3.parent_path() / ClaimNameFor(mp3.filename().string())).string();
    // A holder that gives the name back removes the file: a lock taken on
    // the file it removed holds nothing, so the path is looked at again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(claim.m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            claim.m_error = std::strerror(errno);
            return claim;
        }
        if (const int error = Lock(fd); error != 0) {
            if (error == EAGAIN || error == EACCES) {
                claim.m_heldElsewhere = true;
                claim.m_heldBy = HolderText(fd);
                struct stat info {};
                if (::fstat(fd, &info) == 0)
                    claim.m_identity = FileIdentity::OfNumbers(static_cast<std::uint64_t>(info.st_dev),
                                                               static_cast<std::uint64_t>(info.st_ino));
            } else {
                claim.m_error = std::strerror(error);
            }
            ::close(fd);
            return claim;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(claim.m_path.c_str(), &named) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        const std::string holder = std::to_string(::getpid()) + "@" + ThisHost() + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.data(), holder.size(), 0) < 0) {
            // The claim holds without the holder's name in it.
        }
        claim.m_handle = fd;
        claim.m_identity = FileIdentity::OfNumbers(static_cast<std::uint64_t>(opened.st_dev),
                                                   static_cast<std::uint64_t>(opened.st_ino));
        return claim;
    }
    claim.m_error = std::strerror(EAGAIN);
    return claim;
}

void NameClaim::Release() {
    if (m_handle == kNone)
        return;
    // Removed while still locked: nobody takes a lock on a file about to go.
    ::unlink(m_path.c_str());
    ::close(static_cast<int>(m_handle));
    m_handle = kNone;
}

} // namespace vellomar
