/*
 * Reads an INI file whole into an IniDocument and saves one so that a failed save normally leaves
 * the old file intact. The new text goes to a temporary file in the same folder, is flushed and
 * closed, and only then renamed over the target. Where the folder takes no new file but the target
 * exists, the text is written into the target itself. The small wrappers at the top give both
 * platforms the same calls, with a negative or nonzero result and errno on failure, which the code
 * below turns into messages.
 */
#include "IniFile.h"

#include "SettingsMessages.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vellomar {
namespace {

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

#ifdef _WIN32
int OpenNew(const fs::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int Flush(int fd) {
    return _commit(fd);
}
int Close(int fd) {
    return _close(fd);
}
int ProcessId() {
    return _getpid();
}
int OpenExisting(const fs::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_BINARY);
}
// _chsize_s returns an error number rather than -1, so its result is brought into the form
// ftruncate uses.
int Truncate(int fd, std::size_t size) {
    return _chsize_s(fd, static_cast<__int64>(size)) == 0 ? 0 : -1;
}
#else
// O_EXCL makes the call fail with EEXIST when the name is taken, so a file already there is never
// opened or emptied; CreateTemporary relies on that to try another name.
int OpenNew(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int Flush(int fd) {
    return ::fsync(fd);
}
int Close(int fd) {
    return ::close(fd);
}
int ProcessId() {
    return static_cast<int>(::getpid());
}
int OpenExisting(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}
int Truncate(int fd, std::size_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size));
}
#endif

// A write may take only part of the data, so the loop goes on from what is done. A call
// interrupted by a signal (EINTR) is repeated; on any other error errno is left for the caller's
// message.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const auto written = WriteSome(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Open a new, not yet existing file beside the target.
int CreateTemporary(const fs::path& target, fs::path& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        // The process number keeps two running programs apart, the counter two saves of one
        // program: DIALOGS.INI in process 812 gives ".DIALOGS.INI.tmp-812-0". Staying in the
        // target's folder keeps the later rename within one file system.
        temporary.replace_filename("." + target.filename().string() + ".tmp-" + std::to_string(ProcessId()) +
                                   "-" + std::to_string(counter++));
        const int fd = OpenNew(temporary);
        // Only a name already taken is worth another try; other errors would come back each time,
        // so they go to the caller at once with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void SyncFolder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
    // Makes the rename itself durable; a failure here does not undo the save.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// A writable file in a folder that is not: no temporary file can be made
// beside it, so the file is rewritten where it stands. Not atomic, which is
// why only this case takes this way.
IniFileResult WriteInPlace(const fs::path& path, const std::string& text) {
    const int fd = OpenExisting(path);
    if (fd < 0)
        return {false, CannotWrite(path, ErrnoText(errno))};
    // Truncating after the write cuts off the rest of a longer old file: 80 new bytes over 100 old
    // ones would otherwise leave the last 20 standing.
    if (!WriteAll(fd, text) || Truncate(fd, text.size()) != 0 || Flush(fd) != 0) {
        // Close may change errno, so the error that matters is kept first.
        const int saved = errno;
        Close(fd);
        return {false, CannotWrite(path, ErrnoText(saved))};
    }
    if (Close(fd) != 0)
        return {false, CannotWrite(path, ErrnoText(errno))};
    return {};
}

} // namespace

IniFileRead ReadIniFile(const fs::path& path) {
    IniFileRead result;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing file is not an error: the caller gets an empty document, which a first save can
    // fill. This is tested before the error code, which may be set for a missing file as well.
    if (status.type() == fs::file_type::not_found)
        return result;
    if (error) {
        result.Ok = false;
        result.Message = CannotRead(path, error.message());
        return result;
    }
    if (status.type() != fs::file_type::regular) {
        result.Ok = false;
        result.Message = CannotRead(path, Tr(kNotAFileReason));
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the fail bit on the string stream, not on the file stream tested below,
    // so it reads as an empty document.
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        result.Ok = false;
        result.Message = CannotRead(path, ErrnoText(errno));
        return result;
    }
    result.Document = IniDocument::Parse(text.str());
    return result;
}

// A settings file that is a symbolic link stays a link: the save replaces the
// file it names, not the link itself.
static fs::path WriteTarget(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link itself; plain status would follow it and never report a
    // link.
    if (!fs::is_symlink(fs::symlink_status(path, error)))
        return path;
    // The weak form also resolves a link whose target does not exist yet, so the save can create
    // that file.
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved;
}

IniFileResult WriteIniFile(const fs::path& requested, const IniDocument& document) {
    const fs::path path = WriteTarget(requested);
    // One refused value stops the whole save before the disk is touched; the message names the
    // first one.
    if (!document.RefusedWrites().empty())
        return {false, CannotWrite(path, UnwritableValueReason(document.RefusedWrites().front()))};

    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool exists = status.type() != fs::file_type::not_found;
    if (error && exists)
        return {false, CannotWrite(path, error.message())};
    if (exists) {
        if (status.type() != fs::file_type::regular)
            return {false, CannotWrite(path, Tr(kNotAFileReason))};
        // Checked by hand as well: for root, access() ignores the mode bits.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
            return {false, CannotWrite(path, Tr(kReadOnlyReason))};
#ifndef _WIN32
        if (::access(path.c_str(), W_OK) != 0)
            return {false, CannotWrite(path, ErrnoText(errno))};
#endif
    }

    fs::path temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0) {
        const int saved = errno;
        // Only a refused permission leads here. After an error such as a full disk, rewriting in
        // place could destroy the old contents without room for the new ones.
        if (exists && (saved == EACCES || saved == EPERM))
            return WriteInPlace(path, document.Text());
        return {false, CannotWrite(path, ErrnoText(saved))};
    }

    // For failures while the temporary file is still open: it is closed and removed, and the
    // target stays as it was. The errno comes in as an argument, so it is read before Close can
    // change it.
    auto fail = [&](int savedErrno) {
        Close(fd);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return IniFileResult{false, CannotWrite(path, ErrnoText(savedErrno))};
    };

#ifndef _WIN32
    if (exists) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            // Ownership matters when root saves someone else's file; keep it when we can.
            [[maybe_unused]] const int owned = ::fchown(fd, info.st_uid, info.st_gid);
            // The mode is set after the owner because changing the owner can clear the set-user
            // and set-group bits. It also replaces the mode the temporary file was created with,
            // so the saved file keeps its permissions.
            if (::fchmod(fd, info.st_mode & 07777) != 0)
                return fail(errno);
        }
    }
#endif
    if (!WriteAll(fd, document.Text()))
        return fail(errno);
    // The contents must be on the disk before the rename; otherwise a crash could leave the new
    // name on a file whose data never arrived.
    if (Flush(fd) != 0)
        return fail(errno);
    // fail() is not used from here on, as it would close the descriptor a second time.
    if (Close(fd) != 0) {
        const int saved = errno;
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {false, CannotWrite(path, ErrnoText(saved))};
    }
    // The rename puts the new file in the old one's place in one step, so a reader finds either
    // the old text or the new.
    fs::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return {false, CannotWrite(path, error.message())};
    }
    SyncFolder(path.parent_path());
    return {};
}

} // namespace vellomar
