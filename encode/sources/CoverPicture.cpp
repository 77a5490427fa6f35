#include "CoverPicture.h"

#include "EncodeMessages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace vellomar {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Creates the file only where none of that name exists, so no file or link
// someone else put in the shared temporary folder is written through.
// Returns a descriptor or -1 with errno set.
int CreateNew(const std::filesystem::path& path) {
#ifdef _WIN32
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
#endif
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1U << 20));
#ifdef _WIN32
        const int written = ::_write(fd, bytes.data(), chunk);
#else
        const ssize_t written = ::write(fd, bytes.data(), chunk);
#endif
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int Close(int fd) {
#ifdef _WIN32
    return ::_close(fd);
#else
    return ::close(fd);
#endif
}

// A name no other pass or program is likely to hold; a clash only costs another try.
std::filesystem::path CandidateIn(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    std::mt19937 mix(seed + counter++);
    return folder / ("vellomar-cover-" + std::to_string(mix()) + ".img");
}

} // namespace

std::optional<std::string> PictureRefusal(std::string_view bytes, std::size_t mostBytes) {
    // The encoder's own test: the signature and at least one byte after it.
    const bool jpeg = bytes.size() > 2 && StartsWith(bytes, "\xFF\xD8");
    const bool png = bytes.size() > 4 && StartsWith(bytes, "\x89PNG");
    const bool gif = bytes.size() > 4 && StartsWith(bytes, "GIF8");
    if (!jpeg && !png && !gif)
        return Tr(kPictureFormatReason);
    if (bytes.size() > mostBytes)
        return Tr(kPictureSizeReason);
    return std::nullopt;
}

std::unique_ptr<TemporaryPicture> TemporaryPicture::Write(std::string_view bytes, std::string& error) {
    std::error_code code;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(code);
    if (code) {
        error = PictureNotWrittenReason(code.message());
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path = CandidateIn(folder);
        const int fd = CreateNew(path);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = PictureNotWrittenReason(std::strerror(errno));
            return nullptr;
        }
        // Held from here on, so a failed write leaves nothing behind either.
        std::unique_ptr<TemporaryPicture> picture(new TemporaryPicture(path));
        const bool written = WriteAll(fd, bytes);
        const int writeError = errno;
        if (Close(fd) != 0 || !written) {
            error = PictureNotWrittenReason(std::strerror(written ? errno : writeError));
            return nullptr;
        }
        return picture;
    }
    error = PictureNotWrittenReason(std::strerror(EEXIST));
    return nullptr;
}

namespace {

// Every temporary picture of the process, for the exit handler. Never
// destroyed: an exit handler may run after static objects are gone.
struct LivePictures {
    std::mutex Lock;
    std::set<std::filesystem::path> Paths;
};

LivePictures& AllPictures() {
    static LivePictures* pictures = new LivePictures;
    return *pictures;
}

} // namespace

TemporaryPicture::TemporaryPicture(std::filesystem::path path) : m_path(std::move(path)) {
    const std::u8string utf8 = m_path.u8string();
    m_utf8.assign(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    const std::lock_guard lock(AllPictures().Lock);
    AllPictures().Paths.insert(m_path);
}

TemporaryPicture::~TemporaryPicture() {
    {
        const std::lock_guard lock(AllPictures().Lock);
        AllPictures().Paths.erase(m_path);
    }
    std::error_code ignored; // a temporary file someone removed already is no failure
    std::filesystem::remove(m_path, ignored);
}

void RemoveEveryTemporaryPicture() {
    const std::lock_guard lock(AllPictures().Lock);
    for (const std::filesystem::path& path : AllPictures().Paths) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

} // namespace vellomar
